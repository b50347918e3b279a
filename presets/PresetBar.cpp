/*
 * Builds and runs the strip along the editor's bottom edge, wiring its buttons and preset list to
 * a PresetStore and the processor's parameters. Choosing an entry in the box reaches
 * comboBoxChanged, which loads it through the store as one history step and then records the live
 * values as the preset's reference. A timer keeps comparing the live values with that reference
 * and adds or removes a trailing " *" on the entry that is marked. Save, rename and delete each
 * open a dialog through showDialog, whose callback returns through a SafePointer to a finish
 * method; once the files change, that method rebuilds the list. The brand text is painted over the
 * children with a glow, and the save and "?" buttons draw their own icons.
 */
#include "presets/PresetBar.h"

#include "core/state/RegularFile.h"
#include "ui/CornerResizer.h"
#include "ui/EditorFonts.h"

#include <cmath>

namespace
{
namespace Colours
{
// Fixed ARGB colours, with alpha in the top byte, shared by the bar's painting, the button styling
// and the look-and-feel below.
const juce::Colour barFill { 0xE016111Eu };
const juce::Colour barTopLine { 0x4C8C6C28u };
const juce::Colour brandGlow { 0x26EBC35Au };
const juce::Colour goldText { 0xFFD7B248u };
const juce::Colour trademark { 0xB2D7B248u };
const juce::Colour labelGlow { 0x1FEBC35Au };
const juce::Colour iconActive { 0xFFF0C85Au };
const juce::Colour iconIdle { 0xB2B99641u };
const juce::Colour comboFill { 0xFF120E1Au };
const juce::Colour comboOutline { 0x598C6C28u };
const juce::Colour menuText { 0xFFB99641u };
const juce::Colour buttonFillOn { 0xFF2A203Au };
} // namespace Colours

// Drawn by paintOverChildren and measured by getBrandTextWidth; both use the same bold 22-point
// font as the label, so the "TM" lands just after the glyphs.
const juce::String brandText { "TOVRA SOUND" };


// Text with a soft halo: eight faint copies around it, then the text itself.
void drawGlowText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                   juce::Justification justification, juce::Colour glow, juce::Colour colour)
{
    // The eight one-pixel neighbours, leaving out the centre; where the faint copies overlap,
    // their alpha adds up into a halo around the glyphs.
    static constexpr int offsets[8][2] { { -1, -1 }, { -1, 0 }, { -1, 1 }, { 0, -1 },
                                         { 0, 1 },   { 1, -1 }, { 1, 0 },  { 1, 1 } };
    g.setColour (glow);
    for (const auto& offset : offsets)
        g.drawText (text, area.translated (static_cast<float> (offset[0]), static_cast<float> (offset[1])),
                    justification, false);

    g.setColour (colour);
    g.drawText (text, area, justification, false);
}
} // namespace

//==============================================================================
PresetBar::PresetBar (juce::AudioProcessorValueTreeState& tree) : parameters (tree), store (tree)
{
    // The destructor clears the look-and-feel on this same set of children, so the two lists must
    // stay in step.
    for (auto* child : std::initializer_list<juce::Component*> { &presetBox, &prevButton, &nextButton, &saveButton,
                                                                 &eqButton, &manualButton })
        child->setLookAndFeel (&barLookAndFeel);

    brandLabel.setText (brandText, juce::dontSendNotification);
    brandLabel.setFont (EditorFonts::georgia (22.0f, juce::Font::bold));
    // The label's own text is invisible and only gives the area and the accessible text;
    // paintOverChildren draws the visible glowing copy inside the label's bounds.
    brandLabel.setColour (juce::Label::textColourId, juce::Colours::transparentBlack);
    brandLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (brandLabel);

    presetBox.setColour (juce::ComboBox::backgroundColourId, Colours::comboFill);
    presetBox.setColour (juce::ComboBox::outlineColourId, Colours::comboOutline);
    presetBox.setColour (juce::ComboBox::textColourId, Colours::menuText);
    presetBox.setJustificationType (juce::Justification::centred);
    presetBox.addListener (this);
    addAndMakeVisible (presetBox);

    for (auto* button :
         std::initializer_list<juce::Button*> { &prevButton, &nextButton, &saveButton, &eqButton, &manualButton })
        styleButton (*button);

    describeControls();

    prevButton.onClick = [this]
    {
        selectPreviousPreset();
    };
    nextButton.onClick = [this]
    {
        selectNextPreset();
    };
    saveButton.onClick = [this]
    {
        savePreset();
    };

    eqButton.setClickingTogglesState (true);
    // Clicking flips the toggle before onClick runs, so the callback receives the new state.
    eqButton.onClick = [this]
    {
        if (onEQToggle)
            onEQToggle (eqButton.getToggleState());
    };

    saveButton.setTooltip ("Save the current settings as a preset");
    manualButton.setTooltip ("Lumivelle " JucePlugin_VersionString ": open the manual");
    manualButton.onClick = [this]
    {
        const auto url = getManualURL();
        // With no openURL set, nothing happens; when the opener fails, a notice shows where the
        // manual is, and its callback ignores the answer.
        if (openURL && ! openURL (url))
            showDialog (PresetDialog::notice ("Manual", ManualLink::whereTheManualIs (url)),
                        [] (int, const juce::String&) {});
    };

    // Asked each time the menu is built, so rename and delete appear only while a user preset is
    // selected.
    presetBox.offersActions = [this]
    {
        return canRenameOrDeleteSelected();
    };
    presetBox.onAction = [this] (int action)
    {
        // menuFinished forwards only the two action IDs, so anything other than rename means
        // delete.
        if (action == PresetBox::renameItemId)
            renameSelectedPreset();
        else
            deleteSelectedPreset();
    };

    // The folder is created before the list is read from it. DEFAULT is selected at this point, so
    // the parameter defaults become the reference before the first mark check and before the 200
    // ms polling starts.
    store.createPresetFolder();
    refreshPresetList();
    rememberPresetValues (true);
    updateModifiedMark();
    startTimer (modifiedCheckIntervalMs);
}

PresetBar::~PresetBar()
{
    // Stopped first, so no mark check runs while the bar is being torn down.
    stopTimer();
    for (auto* child : std::initializer_list<juce::Component*> { &presetBox, &prevButton, &nextButton, &saveButton,
                                                                 &eqButton, &manualButton })
        child->setLookAndFeel (nullptr);
}

// What screen readers announce; the box reads out the selected preset.
void PresetBar::describeControls()
{
    // Each control paired with its accessible title and description.
    const std::pair<juce::Component*, std::pair<const char*, const char*>> controls[] {
        { &eqButton, { "Equaliser", "show or hide the output equaliser" } },
        { &prevButton, { "Previous preset", "load the preset before this one" } },
        { &presetBox, { "Preset", "choose a preset to load" } },
        { &nextButton, { "Next preset", "load the preset after this one" } },
        { &saveButton, { "Save preset", "save the current settings as a preset" } },
        { &manualButton, { "Manual", "open the manual" } },
    };
    for (const auto& [control, text] : controls)
    {
        control->setTitle (text.first);
        control->setDescription (text.second);
    }
}

void PresetBar::styleButton (juce::Button& button)
{
    // The fill is transparent when off, and buttonOnColourId shows only while a toggle (the EQ
    // button) is on.
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    button.setColour (juce::TextButton::buttonOnColourId, Colours::buttonFillOn);
    button.setColour (juce::TextButton::textColourOffId, Colours::iconIdle);
    button.setColour (juce::TextButton::textColourOnId, Colours::iconActive);
    addAndMakeVisible (button);
}

juce::URL PresetBar::getManualURL()
{
    return ManualLink::manualURL();
}

//==============================================================================
void PresetBar::refreshPresetList()
{
    // Clearing the box drops any " *" text, so no entry stays marked.
    markedItemId = 0;
    presetBox.clear (juce::dontSendNotification);
    store.rebuild();

    const auto& names = store.getNames();

    // The item ID is the name's index plus one, so item N shows names[N-1]; the separator takes no
    // ID, which keeps that mapping true for user presets too.
    for (int i = 0; i < PresetStore::numBuiltInEntries; ++i)
        presetBox.addItem (names[i], i + 1);

    if (store.getNumUserPresets() > 0)
        presetBox.addSeparator();

    for (int i = PresetStore::numBuiltInEntries; i < names.size(); ++i)
        presetBox.addItem (names[i], i + 1);

    // Shows DEFAULT without a notification, so rebuilding the list never loads a preset.
    presetBox.setSelectedId (PresetStore::defaultItemId, juce::dontSendNotification);
}

void PresetBar::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &presetBox)
        return;

    const auto id = presetBox.getSelectedId();
    if (id == 0)
        return; // a mark changed the text; nothing was chosen

    // The old mark belongs to the preset being left, so it is removed before the new one loads.
    showMark (markedItemId, false);
    {
        // Every parameter the preset sets is undone together.
        const ParameterHistory::ScopedStep step (history);
        store.load (id);
    }
    // The freshly loaded values become the reference, which leaves the new entry unmarked.
    rememberPresetValues (false);
}

void PresetBar::rememberPresetValues (bool defaults)
{
    // Only ranged parameters are stored, in the processor's order; updateModifiedMark walks the
    // same list with the same filter, so the indices line up.
    presetValues.clear();
    for (auto* parameter : parameters.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            presetValues.push_back (
                ranged->convertFrom0to1 (defaults ? ranged->getDefaultValue() : ranged->getValue()));
    updateModifiedMark();
}

void PresetBar::updateModifiedMark()
{
    bool modified = false;
    size_t i = 0;
    for (auto* parameter : parameters.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            ranged != nullptr && i < presetValues.size())
        {
            // Far below any step of the ranges: only a real change counts, not
            // the rounding of a value's trip through 0…1.
            const auto& range = ranged->getNormalisableRange();
            // For example, a 20…20000 range gives a tolerance of 1e-5 × 19980 ≈ 0.2, so a
            // difference of 0.1 does not count.
            const auto tolerance = 1.0e-5f * (range.end - range.start);
            modified =
                modified || std::abs (ranged->convertFrom0to1 (ranged->getValue()) - presetValues[i]) > tolerance;
            // The index still advances once modified is true and the comparison is skipped, so
            // later parameters keep matching their stored values.
            ++i;
        }

    // When the values differ, the selected entry is the one to mark; when they match, the
    // currently marked entry is the one to clear.
    const auto selected = modified ? presetBox.getSelectedId() : markedItemId;
    // Acts only when the state flips: an unmarked bar with changed values gets a mark, and a
    // marked one whose values match again is cleared. With no selection (ID 0), nothing happens.
    if (modified != (markedItemId != 0) && selected != 0)
        showMark (selected, modified);
}

void PresetBar::showMark (int itemId, bool marked)
{
    // Only preset item IDs, 1 to numEntries, are accepted; 0 and the menu's action IDs are
    // ignored.
    if (itemId <= 0 || itemId > store.getNumEntries())
        return;
    // The box shows an entry's new text only when it is selected again.
    const auto selected = presetBox.getSelectedId() == itemId;
    // The text is rebuilt from the plain name, so the " *" is never added twice.
    presetBox.changeItemText (itemId, store.getNames()[itemId - 1] + (marked ? " *" : ""));
    if (selected)
        presetBox.setSelectedId (itemId, juce::dontSendNotification);
    markedItemId = marked ? itemId : 0;
}

void PresetBar::selectPreviousPreset()
{
    const auto id = presetBox.getSelectedId();
    // Wraps around: from item 1 (or no selection) it goes to the last item, so with 10 items 1
    // becomes 10. The asynchronous notification makes comboBoxChanged load the new preset later.
    presetBox.setSelectedId (id < 2 ? presetBox.getNumItems() : id - 1, juce::sendNotificationAsync);
}

void PresetBar::selectNextPreset()
{
    const auto id = presetBox.getSelectedId();
    // From the last item it wraps back to item 1.
    presetBox.setSelectedId (id < presetBox.getNumItems() ? id + 1 : 1, juce::sendNotificationAsync);
}

void PresetBar::savePreset()
{
    // The dialog can close after the bar has been deleted, and the SafePointer then reads as null.
    juce::Component::SafePointer<PresetBar> bar (this);
    showDialog (PresetDialog::save(),
                [bar] (int result, const juce::String& typedName)
                {
                    if (bar != nullptr)
                        bar->finishSavePreset (result, typedName);
                });
}

void PresetBar::finishSavePreset (int dialogResult, const juce::String& typedName)
{
    if (dialogResult == 0)
        return;

    const auto name = PresetStore::sanitiseName (typedName);

    // A name that is empty after sanitising, or an invalid parameter state, ends the save without
    // any message.
    if (name.isEmpty() || ! parameters.copyState().isValid())
        return;

    const auto file = store.fileForSaving (name);
    // A file that already exists needs a second dialog; name and file are captured by value for
    // its callback.
    if (! PresetStore::exists (file))
    {
        writePreset (name, file);
        return;
    }

    juce::Component::SafePointer<PresetBar> bar (this);
    showDialog (PresetDialog::replace (name),
                [bar, name, file] (int result, const juce::String&)
                {
                    if (bar != nullptr && result != 0)
                        bar->writePreset (name, file);
                });
}

void PresetBar::writePreset (const juce::String& name, const std::filesystem::path& file)
{
    // An empty string means the save succeeded; otherwise it carries the reason to show.
    if (const auto reason = store.saveCurrentState (file); reason.isNotEmpty())
    {
        // A failure must not look like success; nothing changed on disk, so
        // the list and its selection stay as they were.
        showDialog (PresetDialog::failure (name, reason), [] (int, const juce::String&) {});
        return;
    }

    // The rebuild selects DEFAULT, so the saved file's entry is looked up and selected after it.
    refreshPresetList();

    // The saved state is already the live one: select it without loading.
    if (const auto id = store.findItemIdForFile (file); id > 0)
        presetBox.setSelectedId (id, juce::dontSendNotification);
    // The live values are now the saved preset's, so the mark clears.
    rememberPresetValues (false);
}

//==============================================================================
bool PresetBar::canRenameOrDeleteSelected() const
{
    // An empty path from userFileOf means the entry has no user file behind it, so neither action
    // applies.
    return ! store.userFileOf (presetBox.getSelectedId()).empty();
}

juce::String PresetBar::plainNameOf (int itemId) const
{
    return store.getNames()[itemId - 1];
}

void PresetBar::renameSelectedPreset()
{
    const auto id = presetBox.getSelectedId();
    if (store.userFileOf (id).empty())
        return;

    juce::Component::SafePointer<PresetBar> bar (this);
    // The rename dialog starts with the name shown for the preset's current file.
    showDialog (PresetDialog::rename (PresetStore::displayNameFor (store.getFiles()[id - 1])),
                [bar, id] (int result, const juce::String& typedName)
                {
                    if (bar != nullptr)
                        bar->finishRename (id, result, typedName);
                });
}

void PresetBar::finishRename (int itemId, int dialogResult, const juce::String& typedName)
{
    if (dialogResult == 0)
        return;

    const auto oldName = plainNameOf (itemId);
    const auto name = PresetStore::sanitiseName (typedName);
    const auto file = store.fileForSaving (name);
    // fileForSaving gives an empty path when the sanitised name cannot become a file, and the
    // rename is refused with a notice.
    if (file.empty())
    {
        showDialog (PresetDialog::actionFailure ("Renamed", oldName, "the new name is empty or not a file name"),
                    [] (int, const juce::String&) {});
        return;
    }

    std::error_code error;
    const auto source = store.userFileOf (itemId);
    // A question is asked only when the target exists and is a different file. With an error_code,
    // equivalent returns false on failure, so an unreadable target is treated as another preset
    // and needs confirmation.
    const auto isOtherPreset = PresetStore::exists (file) && ! std::filesystem::equivalent (source, file, error);
    if (! isOtherPreset)
    {
        // Under the name as typed, even when only its case changes.
        const auto typed = store.getPresetFolder().getFullPathName() + juce::File::getSeparatorString() + name + ".xml";
        renamePreset (itemId, nativePathOf (juce::File (typed)), false);
        return;
    }

    juce::Component::SafePointer<PresetBar> bar (this);
    showDialog (PresetDialog::replace (name),
                [bar, itemId, file] (int result, const juce::String&)
                {
                    if (bar != nullptr && result != 0)
                        bar->renamePreset (itemId, file, true);
                });
}

void PresetBar::renamePreset (int itemId, const std::filesystem::path& file, bool mayReplace)
{
    const auto oldName = plainNameOf (itemId);
    // Read before the rename, because the list rebuild resets the selection to DEFAULT.
    const auto wasSelected = presetBox.getSelectedId() == itemId;
    if (const auto reason = store.renameUserPreset (itemId, file, mayReplace); reason.isNotEmpty())
    {
        showDialog (PresetDialog::actionFailure ("Renamed", oldName, reason), [] (int, const juce::String&) {});
        return;
    }

    refreshPresetList();
    // The renamed entry is selected again only if it was selected before; the reference values are
    // left as they were.
    if (const auto id = store.findItemIdForFile (file); id > 0 && wasSelected)
        presetBox.setSelectedId (id, juce::dontSendNotification);
    updateModifiedMark();
}

void PresetBar::deleteSelectedPreset()
{
    const auto id = presetBox.getSelectedId();
    if (store.userFileOf (id).empty())
        return;

    juce::Component::SafePointer<PresetBar> bar (this);
    showDialog (PresetDialog::confirmDelete (plainNameOf (id)),
                [bar, id] (int result, const juce::String&)
                {
                    if (bar != nullptr)
                        bar->finishDelete (id, result);
                });
}

void PresetBar::finishDelete (int itemId, int dialogResult)
{
    if (dialogResult == 0)
        return;

    const auto name = plainNameOf (itemId);
    // An empty reason means the file was removed.
    if (const auto reason = store.deleteUserPreset (itemId); reason.isNotEmpty())
    {
        showDialog (PresetDialog::actionFailure ("Deleted", name, reason), [] (int, const juce::String&) {});
        return;
    }

    refreshPresetList();
    // After the rebuild DEFAULT is selected without being loaded, so the defaults become the
    // reference and the mark shows when the live values differ from them.
    rememberPresetValues (true);
}

//==============================================================================
void PresetBar::resized()
{
    const auto width = getWidth();
    // 2 px of padding above and 2 below the controls; jmax keeps sizes from going negative in a
    // tiny bar.
    const auto height = juce::jmax (0, getHeight() - 4);
    const auto usable = juce::jmax (0, width - 12);
    const auto brandWidth = juce::jmin (200, usable);

    // Subtracting 10 after jmax(…, 10) keeps the label's width at zero or more.
    brandLabel.setBounds (16, 2, juce::jmax (brandWidth, 10) - 10, height);

    const auto manualWidth = juce::jmin (38, usable - brandWidth);
    // The window's corner resizer sits at the bar's right end while the
    // equaliser is hidden; the "?" keeps out of its way.
    const auto resizerClearance = juce::jmin (static_cast<int> (CornerResizer::largestDesignSize) - 6,
                                              juce::jmax (0, usable - brandWidth - manualWidth));
    // The "?" sits at the right end of the usable width, moved left by the resizer clearance.
    manualButton.setBounds (6 + usable - manualWidth - resizerClearance, 2, manualWidth, height);

    const auto centre = width / 2;
    // The middle group spans from centre − 197 to centre + 197 with 4 px gaps: EQ 56, prev 30, box
    // 220, next 30 and save 42.
    eqButton.setBounds (centre - 197, 2, 56, height);
    prevButton.setBounds (centre - 137, 2, 30, height);
    presetBox.setBounds (centre - 103, 2, 220, height);
    nextButton.setBounds (centre + 121, 2, 30, height);
    saveButton.setBounds (centre + 155, 2, 42, height);
}

void PresetBar::paint (juce::Graphics& g)
{
    g.setColour (Colours::barFill);
    g.fillRect (getLocalBounds());

    // The one-pixel top line is drawn only when the bar has a width.
    if (getWidth() > 0)
    {
        g.setColour (Colours::barTopLine);
        g.fillRect (0, 0, getWidth(), 1);
    }
}

float PresetBar::getBrandTextWidth()
{
    return EditorFonts::georgia (22.0f, juce::Font::bold).getStringWidthFloat (brandText);
}

void PresetBar::paintOverChildren (juce::Graphics& g)
{
    const auto area = brandLabel.getBounds().toFloat();

    g.setFont (EditorFonts::georgia (22.0f, juce::Font::bold));
    drawGlowText (g, brandText, area, juce::Justification::centredLeft, Colours::brandGlow, Colours::goldText);

    // The "TM" starts 3 px after the measured text and fills the top 60% of the label's height, so
    // it sits raised.
    const auto markX = area.getX() + getBrandTextWidth() + 3.0f;
    g.setFont (EditorFonts::georgia (11.0f));
    g.setColour (Colours::trademark);
    g.drawText ("TM", juce::Rectangle<float> (markX, area.getY(), 20.0f, juce::jmax (0.0f, 0.6f * area.getHeight())),
                juce::Justification::centredLeft, false);
}

//==============================================================================
void PresetBar::SaveIconButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    g.setColour (
        findColour (highlighted || down ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId));

    const auto bounds = getLocalBounds().toFloat();
    // The icon is inset by 17% on each side and kept square at the smaller side. For a 42 × 30
    // button, the inset area is 27.72 × 19.8, so s = 19.8.
    const auto inner = bounds.reduced (0.17f * bounds.getWidth(), 0.17f * bounds.getHeight());
    const auto s = juce::jmin (inner.getWidth(), inner.getHeight());
    const auto icon = juce::Rectangle<float> (s, s).withCentre (inner.getCentre());
    const auto x0 = icon.getX();
    const auto y0 = icon.getY();
    const auto corner = 0.24f * s;

    juce::Path disk;
    // The outline of a floppy disk: a square whose top-right corner is cut at 0.24 of its side.
    disk.startNewSubPath (x0, y0);
    disk.lineTo (x0 + s - corner, y0);
    disk.lineTo (x0 + s, y0 + corner);
    disk.lineTo (x0 + s, y0 + s);
    disk.lineTo (x0, y0 + s);
    disk.closeSubPath();
    // The stroke scales with the icon but never drops below one pixel.
    g.strokePath (disk, juce::PathStrokeType (juce::jmax (1.0f, 0.09f * s), juce::PathStrokeType::curved,
                                              juce::PathStrokeType::rounded));

    g.fillRect (juce::Rectangle<float> (x0 + 0.3f * s, y0 + 0.02f * s, 0.34f * s, 0.3f * s)); // shutter
    g.fillRect (juce::Rectangle<float> (x0 + 0.22f * s, y0 + 0.52f * s, 0.56f * s, 0.34f * s)); // label

    // The ring is drawn only while the button itself has keyboard focus.
    if (hasKeyboardFocus (false))
        LumivelleLookAndFeel::drawFocusRing (g, bounds, 0.38f * bounds.getHeight());
}

void PresetBar::ManualIconButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    g.setFont (EditorFonts::georgia (28.0f, juce::Font::bold));
    drawGlowText (g, "?", getLocalBounds().toFloat(), juce::Justification::centred, Colours::labelGlow,
                  highlighted || down ? Colours::iconActive : Colours::iconIdle);

    if (hasKeyboardFocus (false))
        LumivelleLookAndFeel::drawFocusRing (g, getLocalBounds().toFloat(), 0.38f * static_cast<float> (getHeight()));
}

//==============================================================================
juce::PopupMenu PresetBar::PresetBox::createMenu() const
{
    // A copy of the box's menu, so the ticks set here never change the box's own items; entries
    // with ID 0, such as separators, are skipped.
    auto menu = *getRootMenu();
    const auto selected = getSelectedId();
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().itemID != 0)
            it.getItem().isTicked = it.getItem().itemID == selected;

    if (offersActions && offersActions())
    {
        menu.addSeparator();
        menu.addItem (renameItemId, juce::String::fromUTF8 ("RENAME\u2026"));
        menu.addItem (deleteItemId, juce::String::fromUTF8 ("DELETE\u2026"));
    }
    return menu;
}

// As the box's own, with the actions added.
void PresetBar::PresetBox::showPopup()
{
    auto menu = createMenu();
    menu.setLookAndFeel (&getLookAndFeel());
    // The popup options are placed relative to the box's text label, so without that label no menu
    // is shown.
    juce::Label* textLabel = nullptr;
    for (auto* child : getChildren())
        if (auto* found = dynamic_cast<juce::Label*> (child))
            textLabel = found;
    if (textLabel == nullptr)
        return;

    // The menu closes asynchronously, perhaps after the box is gone.
    juce::Component::SafePointer<PresetBox> box (this);
    menu.showMenuAsync (getLookAndFeel().getOptionsForComboBoxPopupMenu (*this, *textLabel),
                        [box] (int result)
                        {
                            if (box != nullptr)
                                box->menuFinished (result);
                        });
}

void PresetBar::PresetBox::menuFinished (int result)
{
    // Ends the popup state the box entered when its popup opened, before acting on the choice.
    hidePopup();
    if (result == renameItemId || result == deleteItemId)
    {
        if (onAction)
            onAction (result);
    }
    else if (result != 0)
    {
        // Result 0 means the menu was dismissed. A preset choice uses the default asynchronous
        // notification, so comboBoxChanged loads it.
        setSelectedId (result);
    }
}

//==============================================================================
void PresetBar::BarLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (EditorFonts::georgia (22.0f, juce::Font::bold));
    // Used by the text buttons (<, >, EQ): the text brightens on mouse-over, whatever the
    // highlight and down flags say.
    drawGlowText (g, button.getButtonText(), button.getLocalBounds().toFloat(), juce::Justification::centred,
                  Colours::labelGlow, button.isMouseOver (false) ? Colours::iconActive : Colours::goldText);
}

juce::Font PresetBar::BarLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return EditorFonts::georgia (22.0f, juce::Font::bold);
}

void PresetBar::BarLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The text leaves 8 px on the left and 20 px on the right for the arrow, with 1 px above and
    // below.
    label.setBounds (8, 1, box.getWidth() - 28, box.getHeight() - 2);
    label.setFont (EditorFonts::georgia (17.0f, juce::Font::bold));
    label.setColour (juce::Label::textColourId, Colours::goldText);
}
