/*
 * Checks that the processor's undo history takes each user gesture as one step, and that the undo
 * and redo keys reach it through a real editor inside a headless window. The fixture builds the
 * processor, then an editor on it, then a window around the editor. Helpers read parameter values
 * from the processor's parameter tree and drive the window with mouse moves and key presses. After
 * each input they pump pending messages, so its effects land before the assertions. The last test
 * checks the key-to-command table on its own, with no fixture.
 */
#include "core/Parameters.h"
#include "core/PluginProcessor.h"
#include "tests/support/HeadlessWindow.h"
#include "tests/support/MessagePump.h"
#include "ui/PluginEditor.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

using KnobLayout::Knob;

namespace
{
// Command-Z undoes. Command-Shift-Z and Command-Y both redo, as the table in the last test also
// expects.
const juce::KeyPress undoKey { 'Z', juce::ModifierKeys::commandModifier, 0 };
const juce::KeyPress redoKey { 'Z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0 };
const juce::KeyPress redoKeyY { 'Y', juce::ModifierKeys::commandModifier, 0 };

// Gestures and keys as a user makes them, through a window, on the editor's
// own components and attachments.
struct UndoRedo : testing::Test
{
    // Declaration order is construction order: the editor needs the processor and the window needs
    // the editor. Destruction runs in reverse, so the window goes first.
    LumivelleProcessor processor;
    std::unique_ptr<LumivelleEditor> editor = std::make_unique<LumivelleEditor> (processor);
    std::unique_ptr<HeadlessWindow> window = std::make_unique<HeadlessWindow> (*editor);

    MainPanel& panel() { return editor->getMainPanel(); }
    juce::Slider& knob (Knob k) { return panel().getKnob (k); }
    // The raw value is in the parameter's own range, not 0 to 1, so tests can compare it with
    // numbers such as 123 ms.
    float valueOf (const char* id) { return processor.parameters.getRawParameterValue (id)->load(); }
    float valueOf (Knob k) { return valueOf (KnobLayout::parameterID (k)); }

    // The stored default is normalised, so it is converted into the parameter's range to compare
    // with valueOf.
    float defaultOf (const char* id)
    {
        auto* p = processor.parameters.getParameter (id);
        return p->convertFrom0to1 (p->getDefaultValue());
    }

    // Takes a snapshot of every parameter keyed by id, so one map comparison checks them all.
    std::map<juce::String, float> allValues()
    {
        std::map<juce::String, float> values;
        for (const auto& spec : parameterSpecs)
            values[spec.id] = valueOf (spec.id);
        return values;
    }

    // Presses the button on the component, moves in steps and lets go.
    void drag (juce::Component& target, juce::Point<float> from, juce::Point<float> by)
    {
        // The first move carries no button, so the component is hovered before the press. The
        // second move, at the same point, presses.
        const auto button = juce::ModifierKeys::leftButtonModifier;
        window->moveTo (target, from);
        window->moveTo (target, from, button);
        // Moves in four equal quarters. For example, a by of (0, -60) passes through -15, -30, -45
        // and -60.
        for (int step = 1; step <= 4; ++step)
            window->moveTo (target, from + by * (static_cast<float> (step) / 4.0f), button);
        // This final move carries no button, which ends the gesture, so the drag is complete
        // before anything is asserted.
        window->moveTo (target, from + by);
        dispatchPendingMessages();
    }

    void dragKnob (Knob k, float upwards)
    {
        // Screen y grows downward, so upwards is negated: 60 drags up 60 pixels and -50 drags down
        // 50.
        drag (knob (k), knob (k).getLocalBounds().getCentre().toFloat(), { 0.0f, -upwards });
    }

    bool press (const juce::KeyPress& key)
    {
        // The result tells whether any component used the key.
        const auto used = window->pressKey (key);
        dispatchPendingMessages();
        return used;
    }
};
} // namespace

TEST_F (UndoRedo, EachDragIsOneStepBackAndForthWithEveryRedoKey)
{
    // Both knobs are moved in opposite directions. The ASSERTs make sure each drag changed its
    // value, so a restored default can be told apart.
    dragKnob (Knob::fly, 60.0f);
    const auto flyAfter = valueOf (Knob::fly);
    dragKnob (Knob::mix, -50.0f);
    const auto mixAfter = valueOf (Knob::mix);
    ASSERT_GT (flyAfter, defaultOf (ParameterIDs::fly));
    ASSERT_LT (mixAfter, defaultOf (ParameterIDs::dryWet));

    // The keys reach the editor from the knob the drag focused.
    EXPECT_TRUE (press (undoKey));
    // Undo takes back only the last gesture, the mix drag, and leaves fly where it was.
    EXPECT_FLOAT_EQ (valueOf (Knob::mix), defaultOf (ParameterIDs::dryWet));
    EXPECT_FLOAT_EQ (valueOf (Knob::fly), flyAfter);
    press (undoKey);
    EXPECT_FLOAT_EQ (valueOf (Knob::fly), defaultOf (ParameterIDs::fly));
    press (undoKey); // nothing left: no change
    EXPECT_FLOAT_EQ (valueOf (Knob::fly), defaultOf (ParameterIDs::fly));

    // Redo reapplies one step at a time, oldest undone last: fly comes back while mix stays at its
    // default.
    press (redoKey);
    EXPECT_FLOAT_EQ (valueOf (Knob::fly), flyAfter);
    EXPECT_FLOAT_EQ (valueOf (Knob::mix), defaultOf (ParameterIDs::dryWet));
    press (redoKeyY);
    EXPECT_FLOAT_EQ (valueOf (Knob::mix), mixAfter);
    // The knobs show what was restored.
    EXPECT_FLOAT_EQ (static_cast<float> (knob (Knob::mix).getValue()), mixAfter);
}

TEST_F (UndoRedo, ARunOfKeyPressesIsOneStepAndAPauseOrAnotherKnobEndsIt)
{
    std::uint32_t now = 5000;
    // The history's clock is replaced by one that reads now, so the test controls time without
    // waiting.
    processor.getHistory().clock = [&now]
    {
        return now;
    };
    const auto up = [this] (Knob k, int presses)
    {
        knob (k).grabKeyboardFocus();
        for (int i = 0; i < presses; ++i)
            press (juce::KeyPress (juce::KeyPress::upKey));
    };

    // Five presses with no time passing form a single run.
    up (Knob::color, 5);
    const auto afterFirstRun = valueOf (Knob::color);
    // Moving the clock just past the gap makes the next presses on the same knob a new step.
    now += ParameterHistory::keyRunGapMs + 1;
    up (Knob::color, 3);
    const auto afterSecondRun = valueOf (Knob::color);
    // Switching to lift ends the colour run even though no time passes, so the later colour
    // presses are a third colour step.
    up (Knob::lift, 2);
    up (Knob::color, 2);
    ASSERT_GT (afterFirstRun, defaultOf (ParameterIDs::reverbBandwidth));
    ASSERT_GT (afterSecondRun, afterFirstRun);
    ASSERT_GT (valueOf (Knob::color), afterSecondRun);

    // Expected order of four undos, newest first: last colour run, lift, second colour run, first
    // colour run. After that, canUndo must be false, so there were exactly four steps.
    const std::pair<Knob, float> expected[] { { Knob::color, afterSecondRun },
                                              { Knob::lift, defaultOf (ParameterIDs::reverbLift) },
                                              { Knob::color, afterFirstRun },
                                              { Knob::color, defaultOf (ParameterIDs::reverbBandwidth) } };
    for (const auto& [k, value] : expected)
    {
        press (undoKey);
        // The caption names the knob in a failure message.
        EXPECT_FLOAT_EQ (valueOf (k), value) << KnobLayout::caption (k);
    }
    EXPECT_FALSE (processor.getHistory().canUndo());
}

TEST_F (UndoRedo, ATypedValueIsOneStep)
{
    // Opens the field over the pre-delay readout, as a double-click on it would.
    const auto readout = KnobLayout::readoutHitArea (Knob::preDelay, knob (Knob::preDelay).getBounds());
    panel().showValueEditor (knob (Knob::preDelay), readout);
    ASSERT_NE (panel().getValueEditor(), nullptr);
    panel().getValueEditor()->setText ("123");
    press (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_FLOAT_EQ (valueOf (Knob::preDelay), 123.0f);

    // Return closed the field, so focus is put back on a knob for the undo key to reach the
    // editor.
    knob (Knob::preDelay).grabKeyboardFocus();
    press (undoKey);
    EXPECT_FLOAT_EQ (valueOf (Knob::preDelay), defaultOf (ParameterIDs::reverbPreDelay));
    press (redoKey);
    EXPECT_FLOAT_EQ (valueOf (Knob::preDelay), 123.0f);
}

TEST_F (UndoRedo, AnEqualiserHandleDragIsOneStepForBothOfItsParameters)
{
    // Shows the equaliser panel, whose handles exist only once it is on.
    panel().onEQToggle (true);
    auto* eq = panel().getEQPanel();
    ASSERT_NE (eq, nullptr);

    // Moves the bell handle 120 right and 40 up, changing both frequency and gain in one drag.
    drag (*eq, eq->getHandlePosition (EQPanel::bellBand), { 120.0f, -40.0f });
    const auto frequency = valueOf (ParameterIDs::eqLowMidFreq);
    const auto gain = valueOf (ParameterIDs::eqLowMidGain);
    ASSERT_NE (frequency, defaultOf (ParameterIDs::eqLowMidFreq));
    ASSERT_GT (gain, defaultOf (ParameterIDs::eqLowMidGain));

    press (undoKey);
    EXPECT_FLOAT_EQ (valueOf (ParameterIDs::eqLowMidFreq), defaultOf (ParameterIDs::eqLowMidFreq));
    EXPECT_FLOAT_EQ (valueOf (ParameterIDs::eqLowMidGain), defaultOf (ParameterIDs::eqLowMidGain));
    press (redoKey);
    EXPECT_FLOAT_EQ (valueOf (ParameterIDs::eqLowMidFreq), frequency);
    EXPECT_FLOAT_EQ (valueOf (ParameterIDs::eqLowMidGain), gain);
}

TEST_F (UndoRedo, APresetLoadIsOneStepForEveryParameter)
{
    // Moving glow first makes the snapshot differ from the defaults, so the undo must return to
    // this state and not merely to the defaults.
    dragKnob (Knob::glow, 30.0f);
    const auto before = allValues();
    auto& box = panel().getPresetBar().getPresetBox();
    // Chooses the entry after the default one. The synchronous notification loads it before the
    // next line.
    box.setSelectedId (PresetStore::defaultItemId + 1, juce::sendNotificationSync);
    const auto loaded = allValues();
    // Makes sure the preset really changed something, or the undo check would prove nothing.
    ASSERT_NE (loaded, before);

    press (undoKey);
    EXPECT_EQ (allValues(), before);
    press (redoKey);
    EXPECT_EQ (allValues(), loaded);
}

TEST_F (UndoRedo, UndoDuringADragDoesNothing)
{
    auto& fly = knob (Knob::fly);
    const auto centre = fly.getLocalBounds().getCentre().toFloat();
    const auto button = juce::ModifierKeys::leftButtonModifier;
    // Presses and moves without letting go, so the drag is still in progress.
    window->moveTo (fly, centre, button);
    window->moveTo (fly, centre.translated (0.0f, -40.0f), button);
    const auto dragged = valueOf (Knob::fly);

    // Undo while the button is down leaves the value where the drag put it.
    press (undoKey);
    EXPECT_FLOAT_EQ (valueOf (Knob::fly), dragged);

    // Releasing ends the drag. Undo then restores the whole drag to the default at once.
    window->moveTo (fly, centre.translated (0.0f, -40.0f));
    press (undoKey);
    EXPECT_FLOAT_EQ (valueOf (Knob::fly), defaultOf (ParameterIDs::fly));
}

TEST_F (UndoRedo, TheHistoryOutlivesTheEditorEvenOneClosedInADrag)
{
    dragKnob (Knob::fly, 60.0f);
    const auto flyAfter = valueOf (Knob::fly);
    // Closed with the button still down on the mix knob.
    auto& mix = knob (Knob::mix);
    const auto centre = mix.getLocalBounds().getCentre().toFloat();
    // A mix drag is started and left unfinished before the window and editor are destroyed.
    window->moveTo (mix, centre, juce::ModifierKeys::leftButtonModifier);
    window->moveTo (mix, centre.translated (0.0f, 30.0f), juce::ModifierKeys::leftButtonModifier);
    window.reset();
    editor.reset();
    // The modifiers are global in JUCE. They are cleared so the new window does not start with the
    // button held.
    juce::ModifierKeys::currentModifiers = {};

    // A new editor on the same processor finds the same history.
    editor = std::make_unique<LumivelleEditor> (processor);
    window = std::make_unique<HeadlessWindow> (*editor);
    knob (Knob::fly).grabKeyboardFocus();
    press (undoKey);
    // The first undo restores mix, so closing the editor mid-drag still ended that drag as a step.
    EXPECT_FLOAT_EQ (valueOf (Knob::mix), defaultOf (ParameterIDs::dryWet));
    EXPECT_FLOAT_EQ (valueOf (Knob::fly), flyAfter);
    press (undoKey);
    EXPECT_FLOAT_EQ (valueOf (Knob::fly), defaultOf (ParameterIDs::fly));
}

TEST (UndoKeys, OnlyTheUndoAndRedoChordsAreTaken)
{
    using Command = UndoKeys::Command;
    const auto command = juce::ModifierKeys::commandModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;
    const auto alt = juce::ModifierKeys::altModifier;
    // The letter is accepted in either case. Without command, with alt added, with shift added to
    // Y, or on another letter, no command is given.
    const std::pair<juce::KeyPress, Command> cases[] {
        { { 'Z', command, 0 }, Command::undo },
        { { 'z', command, 'z' }, Command::undo },
        { { 'Z', command | shift, 0 }, Command::redo },
        { { 'Y', command, 0 }, Command::redo },
        { { 'Z', 0, 'z' }, Command::none },
        { { 'Z', command | alt, 0 }, Command::none },
        { { 'Y', command | shift, 0 }, Command::none },
        { { 'X', command, 0 }, Command::none },
    };
    for (const auto& [key, expected] : cases)
        EXPECT_EQ (UndoKeys::commandFor (key), expected) << key.getTextDescription();
}
