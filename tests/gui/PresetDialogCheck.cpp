// Shows the preset bar's drop-down and save dialog on a real X display (a
// private Xvfb started by tests/gui/check-preset-dialog.sh), checks what they
// show and do, and leaves PNG snapshots of both in the folder given as the
// only argument. The unit tests cannot do this: they run without a display.

#include "CheckLog.h"
#include "MessagePump.h"
#include "ScopedTemporaryHome.h"
#include "WindowManagerAtoms.h"

#include "core/PluginProcessor.h"
#include "presets/PresetFiles.h"
#include "presets/PresetStore.h"
#include "ui/Palette.h"
#include "ui/PluginEditor.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <unistd.h>

namespace
{
// JUCE resolves the preset folder from HOME, once: a private folder before
// JUCE starts keeps the user's own presets untouched.
struct PrivateHome : ScopedTemporaryHome
{
    PrivateHome() : ScopedTemporaryHome ("lumivelle-gui-home") {}
};

// Runs the event loop (X events, timers, posted messages) for a while, as a
// host's would between user actions.
void runMessageLoop (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (2);
}

// Enough entries, and long enough names, that the drop-down has to be wider
// than the box and taller than the editor.
juce::StringArray longUserPresetNames()
{
    juce::StringArray names;
    const char* places[] { "Cathedral",        "Abandoned Station", "Marble Staircase",  "Empty Cistern",
                           "Observatory Dome", "Night Ferry Deck",  "Salt Mine Gallery", "Bell Tower" };
    const char* moods[] { "Long Winter Tail", "Soft Dark Bloom", "Bright Shimmer Wash" };

    for (const auto* mood : moods)
        for (const auto* place : places)
            names.add (juce::String (place) + " With " + mood);

    return names;
}

void writeUserPresets (LumivelleProcessor& processor, const juce::File& folder, const juce::StringArray& names)
{
    const auto xml = processor.parameters.copyState().createXml();
    folder.createDirectory();

    for (const auto& name : names)
        xml->writeTo (folder.getChildFile (name + ".xml"));
}

int countUserPresetFiles (const juce::File& folder)
{
    return static_cast<int> (PresetFiles::findUserFiles (folder).size());
}

//==============================================================================
// Pixel helpers: snapshots are what the components paint.
bool isNear (juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

int countPixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    area = area.getIntersection (image.getBounds());
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (isNear (image.getPixelAt (x, y), colour, tolerance))
                ++count;
    return count;
}

juce::Colour mostCommonColour (const juce::Image& image)
{
    std::map<juce::uint32, int> counts;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ++counts[image.getPixelAt (x, y).getARGB()];

    auto best = counts.begin();
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it->second > best->second)
            best = it;
    return juce::Colour (best->first);
}

juce::String describe (juce::Colour colour)
{
    return "0x" + colour.toDisplayString (true);
}

// What the screen shows: each window painted at its place, back to front.
juce::Image snapshotWindows (std::initializer_list<juce::Component*> backToFront)
{
    juce::Rectangle<int> area;
    for (auto* window : backToFront)
        area = area.getUnion (window->getScreenBounds());

    juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::black);

    for (auto* window : backToFront)
        g.drawImageAt (window->createComponentSnapshot (window->getLocalBounds()), window->getScreenX() - area.getX(),
                       window->getScreenY() - area.getY());

    return image;
}

void savePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

// A desktop's window manager gives a newly mapped window the input focus; a
// bare Xvfb has none, and JUCE only asks for the focus while the window is
// not yet mapped. Without focus JUCE treats the process as in the
// background, closes drop-downs at once and routes no keys.
void focusLikeAWindowManager (juce::Component& window)
{
    runMessageLoop (100);
    window.getPeer()->grabFocus();
    runMessageLoop (100);
}

//==============================================================================
// The drop-down opens in the editor's popup menu layer, in design units: the
// child that showing it added.
juce::Component* openDropDown (juce::ComboBox& box, juce::Component& panel)
{
    const auto before = panel.getChildren();
    box.showPopup();
    runMessageLoop (300);

    for (auto* child : panel.getChildren())
        if (! before.contains (child) && child->isShowing())
            return child;
    return nullptr;
}

// Rows are the drop-down's children that hold an entry (not its scroll arrows).
int tallestRow (juce::Component& dropDown)
{
    int tallest = 0;
    for (auto* row : dropDown.getChildren())
        tallest = std::max (tallest, row->getHeight());
    return tallest;
}

// The panel's visible area: its design height shrinks to the window's when
// the height was truncated.
juce::Rectangle<int> visibleArea (juce::Component& panel)
{
    return panel.getLocalArea (panel.getParentComponent(), panel.getParentComponent()->getLocalBounds());
}

template <typename ComponentType>
ComponentType* findChild (juce::Component& parent, std::function<bool (ComponentType&)> matches)
{
    for (auto* child : parent.getChildren())
        if (auto* typed = dynamic_cast<ComponentType*> (child); typed != nullptr && matches (*typed))
            return typed;
    return nullptr;
}

juce::Button* findButtonNamed (juce::Component& parent, const juce::String& name)
{
    return findChild<juce::Button> (parent, [&] (juce::Button& b) { return b.getName() == name; });
}

juce::TextButton* findDialogButton (juce::AlertWindow& dialog, const juce::String& text)
{
    return findChild<juce::TextButton> (dialog, [&] (juce::TextButton& b) { return b.getButtonText() == text; });
}

// Keys go to the window's peer, which hands them to whatever has the focus,
// as typing on the keyboard does.
void typeText (juce::Component& window, const juce::String& text)
{
    for (auto character : text)
        window.getPeer()->handleKeyPress (juce::KeyPress (static_cast<int> (character), {}, character));
}

// The pointer moves there, and the window hears of it as from the mouse:
// after dialogs have come and gone a bare Xvfb does not always report the
// move to the window under the pointer.
void movePointerTo (juce::Component& window, juce::Point<int> screenPosition)
{
    juce::Desktop::setMousePosition (screenPosition);
    auto* peer = window.getPeer();
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                            peer->globalToLocal (screenPosition.toFloat()), {}, juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
}

void pressKey (juce::Component& window, int keyCode)
{
    window.getPeer()->handleKeyPress (juce::KeyPress (keyCode));
}

//==============================================================================
struct Session
{
    LumivelleEditor& editor;
    PresetBar& bar;
    juce::File presetFolder;
    juce::File snapshotFolder;
    CheckLog& log;
};

void checkDropDown (Session& s, int numUserPresets)
{
    s.log.setContext ("drop-down");
    auto& box = s.bar.getPresetBox();

    // A user preset selected (nothing loaded) scrolls the list to where the
    // factory entries end and the long user names begin.
    const auto firstUserId = PresetStore::numBuiltInEntries + 1;
    box.setSelectedId (firstUserId + 2, juce::dontSendNotification);
    auto& panel = s.editor.getPopupMenuLayer();
    juce::Component::SafePointer<juce::Component> popup (openDropDown (box, panel));
    if (! s.log.expect (popup != nullptr, "no drop-down after showPopup"))
        return;

    s.log.expect (visibleArea (panel).contains (popup->getBounds()), "drop-down " + popup->getBounds().toString()
                                                                         + " runs past the editor "
                                                                         + visibleArea (panel).toString());
    s.log.expect (tallestRow (*popup) <= 30,
                  "rows are " + juce::String (tallestRow (*popup)) + " units tall, not sized to their text");

    // One child per entry, the separator included.
    const auto expectedRows = PresetStore::numBuiltInEntries + 1 + numUserPresets;
    s.log.expect (popup->getNumChildComponents() >= expectedRows,
                  "drop-down has " + juce::String (popup->getNumChildComponents()) + " children, expected at least "
                      + juce::String (expectedRows));

    const auto plain = popup->createComponentSnapshot (popup->getLocalBounds());
    s.log.expect (mostCommonColour (plain) == Palette::menuBackground,
                  "drop-down background is " + describe (mostCommonColour (plain)));
    s.log.expect (countPixelsNear (plain, plain.getBounds(), Palette::menuText, 6) > 50,
                  "no entry text in the menu text colour");
    s.log.expect (popup->getWidth() > box.getWidth(),
                  "drop-down (" + juce::String (popup->getWidth()) + " px) does not widen for long names");

    // Hover the entry in the middle: the pointer moves over it as the user's would.
    if (auto* row = popup->getComponentAt (popup->getLocalBounds().getCentre()); row != nullptr && row != popup)
    {
        juce::Desktop::setMousePosition (row->getScreenBounds().getCentre());
        runMessageLoop (300);
        const auto hovered = popup->createComponentSnapshot (popup->getLocalBounds());
        const auto rowArea = row->getBounds();
        s.log.expect (countPixelsNear (hovered, rowArea, Palette::menuHighlight, 2) > rowArea.getWidth(),
                      "hovered entry is not filled with the highlight colour");
        s.log.expect (countPixelsNear (hovered, rowArea, Palette::menuHighlightText, 6) > 10,
                      "hovered entry's text is not in the highlighted text colour");
        savePng (snapshotWindows ({ &s.editor }), s.snapshotFolder.getChildFile ("preset-menu.png"));
    }

    juce::PopupMenu::dismissAllActiveMenus();
    runMessageLoop (200);
    s.log.expect (popup == nullptr || ! popup->isShowing(), "drop-down still open after dismissing it");
    box.setSelectedId (PresetStore::defaultItemId, juce::dontSendNotification);
}

// The list works from the keyboard too: Return opens it on the focused box,
// the arrows move through it and Return picks an entry.
void checkDropDownFromTheKeyboard (Session& s)
{
    s.log.setContext ("drop-down from the keyboard");
    auto& box = s.bar.getPresetBox();
    box.setSelectedId (PresetStore::defaultItemId, juce::dontSendNotification);
    box.grabKeyboardFocus();

    const auto before = s.editor.getPopupMenuLayer().getNumChildComponents();
    pressKey (s.editor, juce::KeyPress::returnKey);
    runMessageLoop (300);
    s.log.expect (s.editor.getPopupMenuLayer().getNumChildComponents() > before, "Return on the box opened no list");

    pressKey (s.editor, juce::KeyPress::downKey);
    pressKey (s.editor, juce::KeyPress::downKey);
    pressKey (s.editor, juce::KeyPress::returnKey);
    runMessageLoop (300);

    s.log.expect (box.getSelectedId() == PresetStore::defaultItemId + 2,
                  "two steps down picked entry " + juce::String (box.getSelectedId()));
    s.log.expect (s.editor.getPopupMenuLayer().getNumChildComponents() == before, "the list stayed open");
    box.setSelectedId (PresetStore::defaultItemId, juce::dontSendNotification);
}

juce::AlertWindow* openSaveDialog (Session& s)
{
    auto* saveButton = findButtonNamed (s.bar, "Save");
    if (! s.log.expect (saveButton != nullptr, "preset bar has no button named Save"))
        return nullptr;

    saveButton->triggerClick();
    runMessageLoop (300);

    auto* dialog = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    if (! s.log.expect (dialog != nullptr && dialog->isShowing(), "save button opened no modal dialog on screen"))
        return nullptr;

    focusLikeAWindowManager (*dialog);
    return dialog;
}

void checkDialogLooks (Session& s, juce::AlertWindow& dialog)
{
    s.log.setContext ("save dialog");
    s.log.expect (dialog.getName() == "Save Preset", "title is \"" + dialog.getName() + "\"");
    s.log.expect (dialog.getDescription() == "Save Preset. Enter a name for this preset:",
                  "title and message read \"" + dialog.getDescription() + "\"");
    s.log.expect (dialog.getNumButtons() == 2, juce::String (dialog.getNumButtons()) + " buttons");
    s.log.expect (findDialogButton (dialog, "Save") != nullptr && findDialogButton (dialog, "Cancel") != nullptr,
                  "no Save and Cancel buttons");

    auto* nameField = dialog.getTextEditor ("name");
    if (! s.log.expect (nameField != nullptr, "no text editor named name"))
        return;
    s.log.expect (nameField->getText().isEmpty(), "name field starts with \"" + nameField->getText() + "\"");
    s.log.expect (nameField->getTitle() == "Preset name",
                  "the name field's accessible title is \"" + nameField->getTitle() + "\"");
    s.log.expect (juce::Component::getCurrentlyFocusedComponent() == nameField,
                  "the name field does not have the keyboard focus");

    const auto image = dialog.createComponentSnapshot (dialog.getLocalBounds());
    const auto middle = image.getHeight() / 2;
    s.log.expect (image.getPixelAt (0, middle) == juce::Colour (0xFF8C6C28u),
                  "outline is " + describe (image.getPixelAt (0, middle)));
    s.log.expect (image.getPixelAt (4, middle) == juce::Colour (0xFF16111Eu),
                  "background is " + describe (image.getPixelAt (4, middle)));

    // Title, message and the field's label sit above the field: all of it in
    // the dialog's gold text colour, none in the default white.
    const juce::Rectangle<int> textArea (0, 0, image.getWidth(), nameField->getY());
    s.log.expect (countPixelsNear (image, textArea, juce::Colour (0xFFB99641u), 6) > 100,
                  "title and message are not drawn in the text colour");
    s.log.expect (countPixelsNear (image, textArea, juce::Colours::white, 40) == 0,
                  juce::String (countPixelsNear (image, textArea, juce::Colours::white, 40))
                      + " near-white pixels in the title and message");

    // The buttons are the editor's: dark violet fill, gold serif text.
    for (const auto* text : { "Save", "Cancel" })
    {
        const auto* button = findDialogButton (dialog, text);
        if (button == nullptr)
            continue;
        const auto area = button->getBounds().reduced (4);
        const auto filled = countPixelsNear (image, area, Palette::buttonFill, 3)
                            + countPixelsNear (image, area, Palette::buttonFillHover, 3)
                            + countPixelsNear (image, area, Palette::buttonFillOn, 3);
        s.log.expect (filled > area.getWidth() * area.getHeight() / 2,
                      juce::String (text) + " button is not filled in the palette's button colours");
        s.log.expect (countPixelsNear (image, area, Palette::goldText, 40) > 10,
                      juce::String (text) + " button text is not gold");
    }
}

juce::AlertWindow* currentDialog()
{
    return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
}

// Return in the name field saves, as a click on Save does.
void checkSaving (Session& s)
{
    auto* dialog = openSaveDialog (s);
    if (dialog == nullptr)
        return;

    checkDialogLooks (s, *dialog);

    s.log.setContext ("saving with Return");
    const juce::String name ("Cathedral Night");
    typeText (*dialog, name);
    runMessageLoop (100);
    s.log.expect (dialog->getTextEditorContents ("name") == name,
                  "typed \"" + name + "\", the field holds \"" + dialog->getTextEditorContents ("name") + "\"");

    savePng (snapshotWindows ({ &s.editor, dialog }), s.snapshotFolder.getChildFile ("save-dialog.png"));

    pressKey (*dialog, juce::KeyPress::returnKey);
    runMessageLoop (300);

    const auto file = s.presetFolder.getChildFile (name + ".xml");
    s.log.expect (file.existsAsFile(), "no file " + file.getFullPathName());
    if (const auto xml = juce::XmlDocument::parse (file))
        s.log.expect (xml->hasTagName ("LUMIVELLE_STATE"), "saved file's root is " + xml->getTagName());
    s.log.expect (s.bar.getPresetBox().getText() == name.toUpperCase(),
                  "box shows \"" + s.bar.getPresetBox().getText() + "\" after saving");
    s.log.expect (currentDialog() == nullptr, "a dialog is still modal after Return");
}

// The same name in another case is the same preset: the bar asks before
// replacing it, and Return in that question replaces it.
void checkReplacing (Session& s)
{
    auto* dialog = openSaveDialog (s);
    if (dialog == nullptr)
        return;

    s.log.setContext ("replacing");
    const auto filesBefore = countUserPresetFiles (s.presetFolder);
    typeText (*dialog, "CATHEDRAL night");
    if (auto* save = findDialogButton (*dialog, "Save"))
        save->triggerClick();
    runMessageLoop (300);

    auto* question = currentDialog();
    if (! s.log.expect (question != nullptr && question->getName() == "Replace Preset",
                        "saving an existing name in another case asked nothing"))
        return;
    focusLikeAWindowManager (*question);
    savePng (snapshotWindows ({ &s.editor, question }), s.snapshotFolder.getChildFile ("replace-dialog.png"));

    pressKey (*question, juce::KeyPress::returnKey);
    runMessageLoop (300);
    s.log.expect (currentDialog() == nullptr, "a dialog is still modal after replacing");
    s.log.expect (countUserPresetFiles (s.presetFolder) == filesBefore, "replacing added a file");
    s.log.expect (s.bar.getPresetBox().getText() == "CATHEDRAL NIGHT",
                  "box shows \"" + s.bar.getPresetBox().getText() + "\" after replacing");
}

// A save that fails says so in a dialog of the editor's style, and the box
// selects nothing new.
void checkAFailedSave (Session& s)
{
    s.bar.getPresetBox().setSelectedId (PresetStore::defaultItemId + 1, juce::dontSendNotification);
    auto* dialog = openSaveDialog (s);
    if (dialog == nullptr)
        return;

    s.log.setContext ("a failed save");
    const auto filesBefore = countUserPresetFiles (s.presetFolder);
    // One byte more than a file name may hold, with the extension.
    typeText (*dialog, juce::String::repeatedString ("n", 252));
    pressKey (*dialog, juce::KeyPress::returnKey);
    runMessageLoop (300);

    auto* failure = currentDialog();
    if (! s.log.expect (failure != nullptr && failure->getName() == "Preset Not Saved",
                        "a failed save showed no dialog"))
        return;
    s.log.expect (failure->getDescription().contains ("could not be saved: File name too long"),
                  "the failure reads \"" + failure->getDescription() + "\"");
    const auto image = failure->createComponentSnapshot (failure->getLocalBounds());
    s.log.expect (image.getPixelAt (4, image.getHeight() / 2) == juce::Colour (0xFF16111Eu),
                  "the failure dialog's background is " + describe (image.getPixelAt (4, image.getHeight() / 2)));
    focusLikeAWindowManager (*failure);
    savePng (snapshotWindows ({ &s.editor, failure }), s.snapshotFolder.getChildFile ("save-failed.png"));

    pressKey (*failure, juce::KeyPress::escapeKey);
    runMessageLoop (300);
    s.log.expect (currentDialog() == nullptr, "the failure dialog is still open after Escape");
    s.log.expect (countUserPresetFiles (s.presetFolder) == filesBefore, "the preset folder changed");
    s.log.expect (s.bar.getPresetBox().getSelectedId() == PresetStore::defaultItemId + 1, "the selection changed");
    s.bar.getPresetBox().setSelectedId (PresetStore::defaultItemId, juce::dontSendNotification);
}

// The icon-only save button tells what it does when the pointer rests on it.
void checkSaveButtonTooltip (Session& s)
{
    s.log.setContext ("save button tooltip");
    auto* saveButton = findButtonNamed (s.bar, "Save");
    if (saveButton == nullptr)
        return;
    s.log.expect (saveButton->getTooltip().isNotEmpty(), "the save button has no tooltip");

    movePointerTo (s.editor, saveButton->getScreenBounds().getCentre());
    runMessageLoop (1500);
    bool shown = false;
    for (auto* child : s.editor.getChildren())
        if (auto* tooltips = dynamic_cast<juce::TooltipWindow*> (child))
            shown = shown || (tooltips->isVisible() && tooltips->getTipFor (*saveButton) == saveButton->getTooltip());
    s.log.expect (shown, "no tooltip shows while the pointer rests on the save button");
    movePointerTo (s.editor, s.editor.getScreenBounds().getTopLeft() + juce::Point<int> (5, 5));
    runMessageLoop (200);
}

// Leaving the dialog without saving writes nothing and keeps the selection.
void checkLeavingWithoutSaving (Session& s)
{
    struct Way
    {
        const char* what;
        std::function<void (juce::AlertWindow&)> leave;
    };
    const Way ways[] {
        { "Cancel button",
          [] (juce::AlertWindow& d)
          {
              if (auto* cancel = findDialogButton (d, "Cancel"))
                  cancel->triggerClick();
          } },
        { "Escape key",
          [] (juce::AlertWindow& d)
          {
              pressKey (d, juce::KeyPress::escapeKey);
          } },
    };

    for (const auto& way : ways)
    {
        auto* dialog = openSaveDialog (s);
        if (dialog == nullptr)
            return;

        s.log.setContext (way.what);
        const auto filesBefore = countUserPresetFiles (s.presetFolder);
        const auto selectedBefore = s.bar.getPresetBox().getSelectedId();

        typeText (*dialog, "Never Saved");
        way.leave (*dialog);
        runMessageLoop (300);

        s.log.expect (juce::Component::getCurrentlyModalComponent() == nullptr, "dialog still open");
        s.log.expect (! s.presetFolder.getChildFile ("Never Saved.xml").exists(), "a file was written");
        s.log.expect (countUserPresetFiles (s.presetFolder) == filesBefore, "the preset folder changed");
        s.log.expect (s.bar.getPresetBox().getSelectedId() == selectedBefore, "the selection changed");
    }
}

// 200 user presets with 100-character names, at the narrowest and widest
// windows: the drop-down stays inside the editor and scrolls.
void checkAVeryLongList (Session& s, LumivelleProcessor& processor)
{
    s.log.setContext ("200 long names");
    juce::StringArray names;
    for (int i = 0; i < 200; ++i)
        names.add ((juce::String (i).paddedLeft ('0', 3) + " Cathedral Of Endless Night ").paddedRight ('x', 100));
    writeUserPresets (processor, s.presetFolder, names);
    s.bar.refreshPresetList();

    auto& box = s.bar.getPresetBox();
    auto& panel = s.editor.getPopupMenuLayer();
    for (auto width : { LumivelleEditor::minimumWidth, LumivelleEditor::maximumWidth })
    {
        s.editor.setSize (width, static_cast<int> (width / LumivelleEditor::aspectRatio (false)));
        runMessageLoop (100);

        juce::Component::SafePointer<juce::Component> popup (openDropDown (box, panel));
        if (! s.log.expect (popup != nullptr, "no drop-down at width " + juce::String (width)))
            continue;

        const auto rowsHeight = tallestRow (*popup) * box.getNumItems();
        s.log.expect (visibleArea (panel).contains (popup->getBounds()),
                      "at width " + juce::String (width) + " the drop-down " + popup->getBounds().toString()
                          + " runs past the editor");
        s.log.expect (popup->getHeight() < rowsHeight, "the drop-down shows all rows at once instead of scrolling");

        juce::PopupMenu::dismissAllActiveMenus();
        runMessageLoop (200);
    }

    s.editor.setSize (LumivelleEditor::initialWidth, LumivelleEditor::initialHeight);
}

// The save dialog takes the focus into its name field by itself once the
// window system shows it, and it belongs to its editor: closing the editor
// closes it, saving nothing.
void checkTheDialogBelongsToItsEditor (CheckLog& log, std::unique_ptr<juce::AudioProcessorEditor>& editor,
                                       const juce::File& presetFolder)
{
    log.setContext ("dialog and editor");
    auto& bar = dynamic_cast<LumivelleEditor&> (*editor).getMainPanel().getPresetBar();
    auto* saveButton = findButtonNamed (bar, "Save");
    if (! log.expect (saveButton != nullptr, "preset bar has no button named Save"))
        return;

    saveButton->triggerClick();
    runMessageLoop (600); // no stand-in for a window manager this time
    juce::Component::SafePointer<juce::AlertWindow> dialog (
        dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()));
    if (! log.expect (dialog != nullptr, "save button opened no modal dialog"))
        return;

    auto* nameField = dialog->getTextEditor ("name");
    log.expect (dialog->getPeer() != nullptr && dialog->getPeer()->isFocused(), "the dialog's window has no focus");
    log.expect (juce::Component::getCurrentlyFocusedComponent() == nameField,
                "the name field does not have the keyboard focus when the dialog opens");
    typeText (*dialog, "Orphan");
    log.expect (nameField != nullptr && nameField->getText() == "Orphan",
                "typed text went elsewhere: \"" + (nameField != nullptr ? nameField->getText() : juce::String())
                    + "\"");

    editor.reset();
    runMessageLoop (200);
    log.expect (dialog == nullptr || ! dialog->isShowing(), "the dialog stayed on screen after its editor closed");
    log.expect (juce::Component::getCurrentlyModalComponent() == nullptr, "a modal window is left");
    log.expect (presetFolder.findChildFiles (juce::File::findFiles, false, "*rphan*").isEmpty(),
                "the orphaned dialog saved a preset");
}

int runChecks (const juce::File& snapshotFolder)
{
    CheckLog log;
    LumivelleProcessor processor;

    const auto presetFolder = PresetStore::getDefaultPresetFolder();
    const auto names = longUserPresetNames();
    writeUserPresets (processor, presetFolder, names);

    std::unique_ptr<juce::AudioProcessorEditor> created (processor.createEditor());
    auto* editor = dynamic_cast<LumivelleEditor*> (created.get());
    if (! log.expect (editor != nullptr, "the processor made no LumivelleEditor"))
        return 1;

    // Centred, as the save dialog is, so its snapshot shows it over the editor.
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
    editor->setCentrePosition (screen.getCentre());
    editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    editor->setVisible (true);
    focusLikeAWindowManager (*editor);

    Session session { *editor, editor->getMainPanel().getPresetBar(), presetFolder, snapshotFolder, log };
    log.expect (session.bar.getPresetBox().getNumItems() == PresetStore::numBuiltInEntries + names.size(),
                "the box lists " + juce::String (session.bar.getPresetBox().getNumItems()) + " entries");

    checkDropDown (session, names.size());
    checkDropDownFromTheKeyboard (session);
    checkSaving (session);
    checkReplacing (session);
    checkAFailedSave (session);
    checkLeavingWithoutSaving (session);
    checkSaveButtonTooltip (session);
    checkAVeryLongList (session, processor);
    checkTheDialogBelongsToItsEditor (log, created, presetFolder);

    created.reset();
    runMessageLoop (50);

    std::cout << "preset-dialog-check: " << log.checks() << " checks, " << log.failures() << " failed" << std::endl;
    return log.failures() == 0 ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: lumivelle-preset-dialog-check <folder for the PNG snapshots>" << std::endl;
        return 2;
    }

    const PrivateHome home;
    const WindowManagerAtoms atoms;

    if (! atoms.hasDisplay())
    {
        std::cerr << "lumivelle-preset-dialog-check: no X display (run it through tests/gui/check-preset-dialog.sh)"
                  << std::endl;
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    const juce::File snapshotFolder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    snapshotFolder.createDirectory();
    return runChecks (snapshotFolder);
}
