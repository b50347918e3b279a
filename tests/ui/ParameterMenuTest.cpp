/*
 * Drives right-clicks on the editor's knobs and equaliser handles through a headless window and
 * checks the parameter menus they produce. A fake host context records which parameter each menu
 * was requested for and offers one item of its own, an empty menu or none. The fixture replaces
 * the main panel's showParameterMenu with a lambda that stores each menu instead of opening it, so
 * tests can read item texts and run actions. Parameter values, gesture counts and the processor's
 * undo history then show that only a menu choice changes a parameter. The last test restores the
 * real menu display on a fake screen and inspects the drawn pixels.
 */
#include "core/Parameters.h"
#include "core/PluginProcessor.h"
#include "tests/support/HeadlessWindow.h"
#include "tests/support/MessagePump.h"
#include "ui/Palette.h"
#include "ui/PluginEditor.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

using KnobLayout::Knob;

namespace
{
const juce::String hostItemText = "Show automation lane";
const juce::String separator = "---";

// A host whose menu for any parameter holds one item of its own, and which
// remembers what it was asked about and what was chosen.
struct FakeHostContext final : juce::AudioProcessorEditorHostContext
{
    // Selects what getContextMenuForParameter returns: a menu with the host's item, a menu with no
    // items, or a null pointer.
    enum class Offers
    {
        items,
        emptyMenu,
        noMenu
    };

    struct Menu final : juce::HostProvidedContextMenu
    {
        explicit Menu (FakeHostContext& h) : host (h) {}
        juce::PopupMenu getEquivalentPopupMenu() const override
        {
            juce::PopupMenu menu;
            if (host.offers == Offers::items)
                menu.addItem (hostItemText, [&h = host] { ++h.actionsRun; });
            return menu;
        }
        // Counts requests for a native menu, so tests can assert that the editor never made one.
        void showNativeMenu (juce::Point<int>) const override { ++host.nativeMenusShown; }
        FakeHostContext& host;
    };

    std::unique_ptr<juce::HostProvidedContextMenu>
        getContextMenuForParameter (const juce::AudioProcessorParameter* parameter) const override
    {
        // The parameter is recorded even when no menu follows, so tests can check which parameter
        // was asked about and how often.
        askedAbout.push_back (parameter);
        if (offers == Offers::noMenu)
            return nullptr;
        // The override is const, so const_cast gives the menu a non-const reference through which
        // it updates the counters on this same object.
        return std::make_unique<Menu> (const_cast<FakeHostContext&> (*this));
    }

    Offers offers = Offers::items;
    // Mutable because the const override appends to it.
    mutable std::vector<const juce::AudioProcessorParameter*> askedAbout;
    int actionsRun = 0;
    int nativeMenusShown = 0;
};

// Counts what the host hears of one parameter.
struct GestureCounter final : juce::AudioProcessorParameter::Listener
{
    // Registers in the constructor and unregisters in the destructor, so the counts cover exactly
    // the counter's lifetime.
    explicit GestureCounter (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~GestureCounter() override { parameter.removeListener (this); }
    void parameterValueChanged (int, float) override {}
    // Each gesture start increments begun and each end increments ended; value changes are
    // ignored.
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begun : ended); }

    juce::AudioProcessorParameter& parameter;
    int begun = 0;
    int ended = 0;
};

juce::StringArray itemTexts (const juce::PopupMenu& menu)
{
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        texts.add (it.getItem().isSeparator ? separator : it.getItem().text);
    return texts;
}

void choose (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == text)
        {
            // A failed ASSERT here returns only from this helper and is reported as a fatal
            // failure.
            ASSERT_TRUE (it.getItem().action) << text;
            it.getItem().action();
            return;
        }
    // Reached only when no item carries the text.
    FAIL() << "no item " << text;
}

// A screen for what places windows by the display (a menu does): the suite
// runs without one.
struct ScopedFakeDisplay
{
    // Adds one 1920 by 1080 main display at scale 1 and 96 dpi, so popup menus have a screen to be
    // placed on; the destructor removes the last entry again.
    ScopedFakeDisplay()
    {
        juce::Displays::Display display {};
        display.isMain = true;
        display.totalArea = display.userArea = { 0, 0, 1920, 1080 };
        display.scale = 1.0;
        display.dpi = 96.0;
        displays().add (display);
    }
    ~ScopedFakeDisplay() { displays().removeLast(); }

    // The desktop's own list, which it never fills without a display.
    static juce::Array<juce::Displays::Display>& displays()
    {
        // getDisplays returns a const reference, so the cast is needed to append to the desktop's
        // display array directly.
        return const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays()).displays;
    }
};

// Right-clicks as the mouse makes them, through a window, on the editor's
// own knobs and handles; the menus they would show are kept here.
struct ParameterMenus : testing::Test
{
    // Members are built in declaration order: processor, host, then the editor on the processor,
    // then the window holding the editor. They are destroyed in reverse, so the window and the
    // editor go before the host whose address the editor holds.
    LumivelleProcessor processor;
    FakeHostContext host;
    std::unique_ptr<LumivelleEditor> editor = std::make_unique<LumivelleEditor> (processor);
    std::unique_ptr<HeadlessWindow> window = std::make_unique<HeadlessWindow> (*editor);
    // Every menu the panels asked to show, in order.
    std::vector<ParameterMenu::Menu> shown;

    ParameterMenus()
    {
        editor->setHostContext (&host);
        // The replacement callback captures each menu instead of opening it, and ignores the
        // component and the position.
        panel().showParameterMenu = [this] (ParameterMenu::Menu menu, juce::Component&, juce::Point<int>)
        {
            shown.push_back (std::move (menu));
        };
    }

    MainPanel& panel() { return editor->getMainPanel(); }
    juce::Slider& knob (Knob k) { return panel().getKnob (k); }
    juce::RangedAudioParameter& parameter (const char* id) { return *processor.parameters.getParameter (id); }
    float valueOf (const char* id) { return processor.parameters.getRawParameterValue (id)->load(); }
    float valueOf (Knob k) { return valueOf (KnobLayout::parameterID (k)); }
    // The default in the parameter's own units: its 0-to-1 default converted through its range.
    float defaultOf (const char* id) { return parameter (id).convertFrom0to1 (parameter (id).getDefaultValue()); }

    // Set as the host would: no gesture, so nothing to undo.
    void setFromHost (const char* id, float value)
    {
        // Converting to 0-to-1 first lets tests pass values in real units, e.g. 123 for pre-delay.
        parameter (id).setValueNotifyingHost (parameter (id).convertTo0to1 (value));
        // Lets queued notifications reach the editor before the test inspects knobs or menus.
        dispatchPendingMessages();
    }

    void rightClick (Knob k)
    {
        // Clicks the knob's centre, sent through the window as a real mouse event.
        window->rightClickOn (knob (k), knob (k).getLocalBounds().getCentre().toFloat());
        dispatchPendingMessages();
    }

    EQPanel& showEQ()
    {
        panel().onEQToggle (true);
        auto* eq = panel().getEQPanel();
        // The equaliser panel has its own callback, so it is pointed at the same capturing lambda
        // the main panel holds.
        eq->showParameterMenu = panel().showParameterMenu;
        return *eq;
    }
};
} // namespace

TEST_F (ParameterMenus, RightClickOnAKnobShowsTheEditorsEntriesThenTheHostsWithoutTurningIt)
{
    for (auto k : KnobLayout::allKnobs)
    {
        const auto* id = KnobLayout::parameterID (k);
        auto& range = parameter (id).getNormalisableRange();
        // Thirty percent along the range leaves room in both directions, so a drag that turned the
        // knob would change the value.
        setFromHost (id, range.convertFrom0to1 (0.3f));
        const auto before = valueOf (k);
        shown.clear();
        host.askedAbout.clear();

        // A right-click, and a right-button drag upwards that would turn it.
        rightClick (k);
        const auto centre = knob (k).getLocalBounds().getCentre().toFloat();
        const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
        // A press with the right button, a move 80 pixels up, then a move without the button
        // mimics a right-button drag and its release.
        window->moveTo (knob (k), centre, right);
        window->moveTo (knob (k), centre.translated (0.0f, -80.0f), right);
        window->moveTo (knob (k), centre.translated (0.0f, -80.0f));
        dispatchPendingMessages();

        EXPECT_EQ (valueOf (k), before) << KnobLayout::caption (k);
        // The right-click and the right-button press that starts the drag each show a menu, and
        // each asks the host once.
        ASSERT_EQ (shown.size(), 2u) << KnobLayout::caption (k);
        EXPECT_EQ (
            itemTexts (shown[0].items),
            juce::StringArray (ParameterMenu::setToDefaultText, ParameterMenu::typeValueText, separator, hostItemText));
        ASSERT_EQ (host.askedAbout.size(), 2u);
        EXPECT_EQ (host.askedAbout[0], &parameter (id)) << KnobLayout::caption (k);
    }

    // Host-side sets add no undo steps, so any step here would come from a knob turned by the
    // right-button drag.
    EXPECT_FALSE (processor.getHistory().canUndo());
    EXPECT_EQ (host.nativeMenusShown, 0);
}

TEST_F (ParameterMenus, WhereTheHostOffersNothingOnlyTheEditorsEntries)
{
    const juce::StringArray editorsOwn (ParameterMenu::setToDefaultText, ParameterMenu::typeValueText);

    // Both a null host menu and an empty one must leave out the separator as well as the host's
    // item.
    for (auto offers : { FakeHostContext::Offers::noMenu, FakeHostContext::Offers::emptyMenu })
    {
        host.offers = offers;
        shown.clear();
        rightClick (Knob::glow);
        ASSERT_EQ (shown.size(), 1u);
        EXPECT_EQ (itemTexts (shown[0].items), editorsOwn);
    }

    // The Standalone and LV2 hosts give the editor no context at all.
    editor->setHostContext (nullptr);
    shown.clear();
    rightClick (Knob::glow);
    ASSERT_EQ (shown.size(), 1u);
    EXPECT_EQ (itemTexts (shown[0].items), editorsOwn);
}

TEST_F (ParameterMenus, SetToDefaultIsOneGestureAndOneStepToUndo)
{
    // A value away from the default, so the reset is visible and undo has something to restore.
    setFromHost (ParameterIDs::reverbPreDelay, 123.0f);
    rightClick (Knob::preDelay);
    ASSERT_EQ (shown.size(), 1u);

    // Created after the right-click, so it counts only the gestures of the chosen reset.
    GestureCounter gestures (parameter (ParameterIDs::reverbPreDelay));
    choose (shown[0].items, ParameterMenu::setToDefaultText);
    dispatchPendingMessages();

    EXPECT_FLOAT_EQ (valueOf (Knob::preDelay), defaultOf (ParameterIDs::reverbPreDelay));
    EXPECT_EQ (gestures.begun, 1);
    EXPECT_EQ (gestures.ended, 1);
    // The reset adds exactly one undo step; one undo removes it and one redo reapplies it.
    EXPECT_EQ (processor.getHistory().getNumStepsKept(), 1);

    ASSERT_TRUE (processor.getHistory().undo());
    EXPECT_FLOAT_EQ (valueOf (Knob::preDelay), 123.0f);
    EXPECT_FALSE (processor.getHistory().canUndo());
    ASSERT_TRUE (processor.getHistory().redo());
    EXPECT_FLOAT_EQ (valueOf (Knob::preDelay), defaultOf (ParameterIDs::reverbPreDelay));
}

TEST_F (ParameterMenus, TypeAValueOpensTheReadoutsEditorAndTheHostsItemRunsItsAction)
{
    setFromHost (ParameterIDs::fly, 7.5f);
    rightClick (Knob::fly);
    ASSERT_EQ (shown.size(), 1u);

    choose (shown[0].items, ParameterMenu::typeValueText);
    auto* field = panel().getValueEditor();
    ASSERT_NE (field, nullptr);
    // The field starts with the current value as text, 7.5 here.
    EXPECT_EQ (field->getText(), "7.5");
    EXPECT_TRUE (field->hasKeyboardFocus (false));

    choose (shown[0].items, hostItemText);
    EXPECT_EQ (host.actionsRun, 1);
    // Neither opening the field nor running the host's item changes the value.
    EXPECT_FLOAT_EQ (valueOf (Knob::fly), 7.5f);
}

TEST_F (ParameterMenus, AnEqualiserHandleOffersItsResetAndTheHostsEntriesForItsFrequency)
{
    setFromHost (ParameterIDs::eqLowMidFreq, 1500.0f);
    setFromHost (ParameterIDs::eqLowMidGain, 6.0f);
    setFromHost (ParameterIDs::eqLowMidQ, 2.5f);
    auto& eq = showEQ();

    // Right-clicks the bell band's handle. Its menu has no type-a-value entry, and the host is
    // asked about the frequency alone.
    window->rightClickOn (eq, eq.getHandlePosition (EQPanel::bellBand));
    dispatchPendingMessages();

    // The right-button press must not start dragging the handle, so the frequency stays at 1500.
    EXPECT_EQ (eq.getDragBand(), EQPanel::noBand);
    EXPECT_FLOAT_EQ (valueOf (ParameterIDs::eqLowMidFreq), 1500.0f);
    ASSERT_EQ (shown.size(), 1u);
    EXPECT_EQ (itemTexts (shown[0].items),
               juce::StringArray (ParameterMenu::setToDefaultText, separator, hostItemText));
    ASSERT_EQ (host.askedAbout.size(), 1u);
    EXPECT_EQ (host.askedAbout[0], &parameter (ParameterIDs::eqLowMidFreq));

    // The whole bell back to its default, one step to undo.
    choose (shown[0].items, ParameterMenu::setToDefaultText);
    // The reset covers the bell's frequency, gain and Q, yet the single undo below restores all
    // three.
    for (auto* id : { ParameterIDs::eqLowMidFreq, ParameterIDs::eqLowMidGain, ParameterIDs::eqLowMidQ })
        EXPECT_FLOAT_EQ (valueOf (id), defaultOf (id)) << id;

    ASSERT_TRUE (processor.getHistory().undo());
    EXPECT_FALSE (processor.getHistory().canUndo());
    EXPECT_FLOAT_EQ (valueOf (ParameterIDs::eqLowMidFreq), 1500.0f);
    EXPECT_FLOAT_EQ (valueOf (ParameterIDs::eqLowMidGain), 6.0f);
    EXPECT_FLOAT_EQ (valueOf (ParameterIDs::eqLowMidQ), 2.5f);

    // Away from every handle a right-click shows nothing.
    shown.clear();
    // A point near the panel's top-left corner, clear of the handles set above.
    window->rightClickOn (eq, { 2.0f, 2.0f });
    EXPECT_TRUE (shown.empty());
}

// The real path: the menu opens in the window's popup menu layer, in the
// editor's colours, with rows sized to its font.
TEST_F (ParameterMenus, TheMenuShowsInTheEditorsStyle)
{
    // Held for the whole test and removed when it ends.
    const ScopedFakeDisplay screen;
    // Uses the real display function in place of the fixture's capturing lambda.
    panel().showParameterMenu = ParameterMenu::show;
    auto& layer = editor->getPopupMenuLayer();
    const auto before = layer.getNumChildComponents();

    rightClick (Knob::mix);
    // The menu appears as exactly one new child of the popup layer and must lie wholly inside it.
    ASSERT_EQ (layer.getNumChildComponents(), before + 1);
    // SafePointer turns null if the menu is deleted, which the check after dismissal allows for.
    juce::Component::SafePointer<juce::Component> menu (layer.getChildComponent (before));
    EXPECT_TRUE (layer.getLocalBounds().contains (menu->getBounds())) << menu->getBounds().toString();

    const auto image = menu->createComponentSnapshot (menu->getLocalBounds());
    std::map<juce::uint32, int> counts;
    int textPixels = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            // Counting each exact ARGB value finds the colour that covers most of the menu.
            ++counts[pixel.getARGB()];
            const auto near = [] (juce::uint8 a, juce::uint8 b)
            {
                // The bytes are promoted to int before subtracting, so the difference can be
                // negative and abs applies to it.
                return std::abs (a - b) <= 6;
            };
            // Pixels within 6 of the menu text colour in every channel count as text.
            if (near (pixel.getRed(), Palette::menuText.getRed())
                && near (pixel.getGreen(), Palette::menuText.getGreen())
                && near (pixel.getBlue(), Palette::menuText.getBlue()))
                ++textPixels;
        }
    const auto commonest =
        std::max_element (counts.begin(), counts.end(), [] (auto& a, auto& b) { return a.second < b.second; });
    EXPECT_EQ (juce::Colour (commonest->first), Palette::menuBackground);
    EXPECT_GT (textPixels, 50);

    // Four rows (two entries, the separator, the host's entry), none taller
    // than the editor's menu rows.
    EXPECT_LE (menu->getHeight(), 4 * LumivelleLookAndFeel::popupMenuRowHeight + 20);

    // Closes the menu without choosing anything, so the mix value must still be its default.
    juce::PopupMenu::dismissAllActiveMenus();
    dispatchPendingMessages();
    EXPECT_TRUE (menu == nullptr || ! menu->isShowing());
    EXPECT_FLOAT_EQ (valueOf (Knob::mix), defaultOf (ParameterIDs::dryWet));
}
