/*
 * Tests the editor's keyboard and accessibility behaviour through a headless window that delivers
 * key presses, clicks and mouse moves. Each fixture builds a processor, an editor bound to it and
 * a window around the editor. Tests set parameters through the processor's parameter tree, then
 * check accessibility handlers, keyboard focus, parameter values and the host notifications that
 * HostView counts. Order inside a test matters: showEQ must run before the equaliser panel or its
 * handles are used, and a HostView must exist before the presses it should count. The last test
 * calls RotaryKnob::valueForKey on its own, with no editor.
 */
#include "core/Parameters.h"
#include "core/PluginProcessor.h"
#include "tests/support/HeadlessWindow.h"
#include "ui/PluginEditor.h"
#include "ui/RotaryKnob.h"

#include <gtest/gtest.h>

using KnobLayout::Knob;

namespace
{
// Counts what a host sees of one parameter: gestures and value changes.
struct HostView final : juce::AudioProcessorParameter::Listener
{
    // Registers in the constructor and unregisters in the destructor, so a HostView must not
    // outlive its parameter; the tests create it after the fixture, so it is destroyed first.
    explicit HostView (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~HostView() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override { ++changes; }
    // Each begin raises gestureStarts and each end raises gestureEnds, so equal counts after N
    // presses mean N balanced host gestures.
    void parameterGestureChanged (int, bool starting) override { ++(starting ? gestureStarts : gestureEnds); }

    juce::AudioProcessorParameter& parameter;
    // Counting starts at zero when the HostView is made, so the tests see only events that happen
    // after that point.
    int gestureStarts = 0, gestureEnds = 0, changes = 0;
};

struct KeyboardFixture : testing::Test
{
    // Declaration order is construction order: the editor needs the processor, the panel reference
    // needs the editor and the window wraps the editor. Teardown runs in reverse.
    LumivelleProcessor processor;
    LumivelleEditor editor { processor };
    MainPanel& panel = editor.getMainPanel();
    HeadlessWindow window { editor };

    juce::Slider& knob (Knob k) { return panel.getKnob (k); }

    // Returns the plain value in the parameter's own units, for example 50 for a half-way MIX, not
    // the 0..1 form.
    float valueOf (const char* id) { return processor.parameters.getRawParameterValue (id)->load(); }

    void set (const char* id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        // setValueNotifyingHost takes a normalised value, so the plain value is mapped first; for
        // MIX's 0..100 range, 50 becomes 0.5.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // Opens the equaliser; getEQPanel is only used after this call.
    void showEQ() { panel.onEQToggle (true); }

    juce::String focusedTitle() const
    {
        const auto* focused = juce::Component::getCurrentlyFocusedComponent();
        // A fixed placeholder keeps a lost focus visible as an entry in the title list.
        return focused != nullptr ? focused->getTitle() : "(nothing)";
    }

    // Titles of the controls Tab visits from the first knob until it comes back.
    juce::StringArray tabCycle (bool backwards)
    {
        // Every cycle starts on the fly knob, so that title is always first in the list.
        knob (Knob::fly).grabKeyboardFocus();
        juce::StringArray titles { focusedTitle() };
        // Forty presses bound the loop. If focus never returns to fly, the list ends up with 41
        // entries and the comparison fails instead of hanging.
        for (int i = 0; i < 40; ++i)
        {
            window.pressKey (
                juce::KeyPress (juce::KeyPress::tabKey, backwards ? juce::ModifierKeys::shiftModifier : 0, 0));
            // Checked before the title is added, so the fly knob is not listed a second time when
            // focus wraps around to it.
            if (juce::Component::getCurrentlyFocusedComponent() == &knob (Knob::fly))
                break;
            titles.add (focusedTitle());
        }
        return titles;
    }
};

using KeyboardAccess = KeyboardFixture;

// Pixels that the focus turned gold: changed, and bright gold now.
int countPixelsTurnedGold (const juce::Image& before, const juce::Image& after)
{
    int count = 0;
    for (int y = 0; y < after.getHeight(); ++y)
        for (int x = 0; x < after.getWidth(); ++x)
        {
            const auto p = after.getPixelAt (x, y);
            // Gold here means mostly opaque, red above 150, and red more than 60 above blue. For
            // example (alpha 255, red 200, blue 100) counts, but a grey (200, 200, 200) does not.
            const auto isGold = p.getAlpha() > 100 && p.getRed() > 150 && p.getRed() > p.getBlue() + 60;
            // The pixel must also differ from the unfocused snapshot, so gold that was already
            // drawn is not credited to the focus.
            count += isGold && p != before.getPixelAt (x, y) ? 1 : 0;
        }
    return count;
}
} // namespace

TEST_F (KeyboardAccess, KnobsTellTheirNameTipAndReadout)
{
    // These values exercise the readout formats: 4.0 shows as "4.0s", 41 as "41.0 ms", and 99.6
    // rounds to "100".
    set (ParameterIDs::fly, 4.0f);
    set (ParameterIDs::reverbPreDelay, 41.0f);
    set (ParameterIDs::dryWet, 99.6f);

    for (auto k : KnobLayout::allKnobs)
    {
        auto* handler = knob (k).getAccessibilityHandler();
        // ASSERT ends the test at a missing handler rather than dereferencing null; the caption
        // names the knob that failed.
        ASSERT_NE (handler, nullptr) << KnobLayout::caption (k);
        EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::slider);
        EXPECT_EQ (handler->getTitle(), KnobLayout::accessibleTitle (k));
        EXPECT_EQ (handler->getDescription(), KnobLayout::tipText (k));
        ASSERT_NE (handler->getValueInterface(), nullptr);
        // The spoken value must match the visible readout text for the knob's current value.
        EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(),
                   KnobLayout::readoutText (k, knob (k).getValue()));
    }

    EXPECT_EQ (knob (Knob::fly).getAccessibilityHandler()->getValueInterface()->getCurrentValueAsString(), "4.0s");
    EXPECT_EQ (knob (Knob::preDelay).getAccessibilityHandler()->getValueInterface()->getCurrentValueAsString(),
               "41.0 ms");
    EXPECT_EQ (knob (Knob::mix).getAccessibilityHandler()->getValueInterface()->getCurrentValueAsString(), "100");
}

TEST_F (KeyboardAccess, BarControlsAndEqualiserHandlesAreNamedAndDescribed)
{
    showEQ();
    auto& bar = panel.getPresetBar();
    auto* eq = panel.getEQPanel();
    ASSERT_NE (eq, nullptr);

    std::vector<juce::Component*> controls;
    for (auto* child : bar.getChildren())
        if (child->getWantsKeyboardFocus())
            controls.push_back (child);
    // Only bar children that accept keyboard focus are counted. The message lists the six expected
    // controls.
    EXPECT_EQ (controls.size(), 6u) << "EQ, <, preset box, >, save, ?";
    // The handle bands are walked as consecutive integers; the expected[band] lookup below relies
    // on them being 0, 1 and 2 from high-pass to low-pass.
    for (int band = EQPanel::highPassBand; band <= EQPanel::lowPassBand; ++band)
        controls.push_back (&eq->getHandleControl (band));

    for (auto* control : controls)
    {
        auto* handler = control->getAccessibilityHandler();
        ASSERT_NE (handler, nullptr);
        EXPECT_TRUE (handler->getTitle().isNotEmpty()) << control->getName();
        EXPECT_TRUE (handler->getDescription().isNotEmpty()) << handler->getTitle();
    }

    // The box reads out the preset, a handle its frequency, and the bell its
    // gain and Q too.
    EXPECT_EQ (bar.getPresetBox().getAccessibilityHandler()->getValueInterface()->getCurrentValueAsString(), "DEFAULT");
    // The bell's gain and Q are changed so its reading shows set values: "-3.5 dB" and "Q 2.50",
    // with Q printed to two decimals.
    set (ParameterIDs::eqLowMidGain, -3.5f);
    set (ParameterIDs::eqLowMidQ, 2.5f);
    const char* expected[] { "150 Hz", "1000 Hz, -3.5 dB, Q 2.50", "8.0 kHz" };
    for (int band = EQPanel::highPassBand; band <= EQPanel::lowPassBand; ++band)
        EXPECT_EQ (
            eq->getHandleControl (band).getAccessibilityHandler()->getValueInterface()->getCurrentValueAsString(),
            expected[band]);
}

TEST_F (KeyboardAccess, TheValueEditorIsNamedByItsKnob)
{
    auto& mix = knob (Knob::mix);
    const auto readout = KnobLayout::readoutHitArea (Knob::mix, mix.getBounds()).getCentre();
    window.clickOn (mix, readout - mix.getPosition().toFloat(), 2);

    auto* field = panel.getValueEditor();
    ASSERT_NE (field, nullptr);
    auto* handler = field->getAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getTitle(), KnobLayout::accessibleTitle (Knob::mix) + " value");
    EXPECT_TRUE (handler->getDescription().isNotEmpty());
}

TEST_F (KeyboardAccess, APressInTheEqualiserFocusesTheHandleItGrabsOrNothing)
{
    showEQ();
    auto& eq = *panel.getEQPanel();
    // Re-reads the focus on each call, so every check sees the state after the latest event.
    const auto focused = []
    {
        return juce::Component::getCurrentlyFocusedComponent();
    };

    // A drag of the bell, then the arrows move the bell.
    const auto bell = eq.getHandlePosition (EQPanel::bellBand);
    // The moves made with the left button held drag the bell 20 px right and 10 px up. The final
    // move, without the button, ends the drag.
    const auto press = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    window.clickOn (eq, bell, 0);
    window.moveTo (eq, bell, press);
    window.moveTo (eq, bell.translated (20.0f, -10.0f), press);
    window.moveTo (eq, bell.translated (20.0f, -10.0f));
    EXPECT_EQ (focused(), &eq.getHandleControl (EQPanel::bellBand));
    const auto gain = valueOf (ParameterIDs::eqLowMidGain);
    const auto highPass = valueOf (ParameterIDs::reverbHighPass);
    // Up must then raise the bell's gain and leave the reverb high-pass alone, which shows the
    // bell handle, not another control, has the focus.
    window.pressKey (juce::KeyPress (juce::KeyPress::upKey));
    EXPECT_GT (valueOf (ParameterIDs::eqLowMidGain), gain);
    EXPECT_EQ (valueOf (ParameterIDs::reverbHighPass), highPass);

    // A click on the low-pass handle, then on empty space.
    window.clickOn (eq, eq.getHandlePosition (EQPanel::lowPassBand), 1);
    EXPECT_EQ (focused(), &eq.getHandleControl (EQPanel::lowPassBand));
    // The point (40, 20) is taken as empty space in the panel; a click there must clear the focus
    // entirely.
    window.clickOn (eq, { 40.0f, 20.0f }, 1);
    EXPECT_EQ (focused(), nullptr);

    // Stacked handles: the one a drag would move, the high-pass.
    set (ParameterIDs::reverbHighPass, 300.0f);
    set (ParameterIDs::eqLowMidFreq, 300.0f);
    set (ParameterIDs::eqLowMidGain, 0.0f);
    window.clickOn (eq, eq.getHandlePosition (EQPanel::bellBand), 1);
    EXPECT_EQ (focused(), &eq.getHandleControl (EQPanel::highPassBand));
}

TEST_F (KeyboardAccess, ShiftWithUpOrDownSetsTheBellsQ)
{
    showEQ();
    auto& bell = panel.getEQPanel()->getHandleControl (EQPanel::bellBand);
    bell.grabKeyboardFocus();
    HostView qHost (*processor.parameters.getParameter (ParameterIDs::eqLowMidQ));
    const auto gain = valueOf (ParameterIDs::eqLowMidGain);
    const auto q = valueOf (ParameterIDs::eqLowMidQ);

    // Shift with Up or Down changes Q only. One Up followed by two Downs ends below the starting
    // Q, while the gain stays unchanged.
    window.pressKey (juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0));
    const auto raised = valueOf (ParameterIDs::eqLowMidQ);
    EXPECT_GT (raised, q);
    window.pressKey (juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0));
    window.pressKey (juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0));
    EXPECT_LT (valueOf (ParameterIDs::eqLowMidQ), q);
    EXPECT_EQ (valueOf (ParameterIDs::eqLowMidGain), gain);
    // Three presses must give three begin/end pairs on the Q parameter.
    EXPECT_EQ (qHost.gestureStarts, 3);
    EXPECT_EQ (qHost.gestureEnds, 3);
    // The reading's Q part is compared with the current Q formatted to two decimals, the same form
    // as "Q 2.50".
    EXPECT_TRUE (bell.getAccessibilityHandler()->getValueInterface()->getCurrentValueAsString().endsWith (
        "Q " + juce::String (valueOf (ParameterIDs::eqLowMidQ), 2)));

    // The pass handles have no Q: Shift+Up is a fine step of their frequency.
    auto& highPass = panel.getEQPanel()->getHandleControl (EQPanel::highPassBand);
    highPass.grabKeyboardFocus();
    const auto frequency = valueOf (ParameterIDs::reverbHighPass);
    window.pressKey (juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0));
    EXPECT_GT (valueOf (ParameterIDs::reverbHighPass), frequency);
}

TEST_F (KeyboardAccess, TabVisitsEveryControlInVisualOrderAndShiftTabReturns)
{
    const juce::StringArray mainControls {
        "Fly",       "Color",           "Lift",   "Glow",        "Width",       "Pre-Delay", "Mix",
        "Equaliser", "Previous preset", "Preset", "Next preset", "Save preset", "Manual"
    };
    // The forward order runs along the knob row and then through the bar from left to right.
    EXPECT_EQ (tabCycle (false), mainControls);

    showEQ();
    auto withHandles = mainControls;
    withHandles.addArray (juce::StringArray { "High-pass", "Bell", "Low-pass" });
    EXPECT_EQ (tabCycle (false), withHandles);

    auto reversed = withHandles;
    // Shift-Tab also starts on fly, so only the entries after the first are reversed: Fly,
    // Low-pass, Bell, High-pass, Manual and so on, back to Color.
    std::reverse (reversed.begin() + 1, reversed.end());
    EXPECT_EQ (tabCycle (true), reversed);
}

TEST_F (KeyboardAccess, ClickingAKnobGivesItTheFocus)
{
    // Glow is clicked before fly, so each click must move the focus from wherever it was.
    for (auto k : { Knob::glow, Knob::fly })
    {
        window.clickOn (knob (k), knob (k).getLocalBounds().getCentre().toFloat());
        EXPECT_TRUE (knob (k).hasKeyboardFocus (false)) << KnobLayout::caption (k);
    }
}

TEST_F (KeyboardAccess, EachKeyPressTurnsAFocusedKnobInOneGesture)
{
    // MIX runs 0..100 in steps of 0.1: 1 % of its travel is 1, 10 % is 10.
    set (ParameterIDs::dryWet, 50.0f);
    knob (Knob::mix).grabKeyboardFocus();
    HostView host (*processor.parameters.getParameter (ParameterIDs::dryWet));

    struct Step
    {
        int keyCode;
        juce::ModifierKeys modifiers;
        float expected;
    };
    // Plain arrows move 1 % of the range, Shift+Up one 0.1 interval, Page keys 10 %, and End and
    // Home jump to the range's ends. For example, after 50.1, Page Up gives 60.1.
    const Step steps[] {
        { juce::KeyPress::upKey, {}, 51.0f },
        { juce::KeyPress::rightKey, {}, 52.0f },
        { juce::KeyPress::downKey, {}, 51.0f },
        { juce::KeyPress::leftKey, {}, 50.0f },
        { juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 50.1f },
        { juce::KeyPress::pageUpKey, {}, 60.1f },
        { juce::KeyPress::pageDownKey, {}, 50.1f },
        { juce::KeyPress::endKey, {}, 100.0f },
        { juce::KeyPress::homeKey, {}, 0.0f },
    };

    int pressed = 0;
    for (const auto& step : steps)
    {
        // pressKey's result says whether any component handled the key; each of these keys must be
        // consumed.
        EXPECT_TRUE (window.pressKey (juce::KeyPress (step.keyCode, step.modifiers, 0)));
        ++pressed;
        EXPECT_NEAR (valueOf (ParameterIDs::dryWet), step.expected, 1.0e-3f) << "key " << step.keyCode;
        EXPECT_EQ (host.gestureStarts, pressed);
        EXPECT_EQ (host.gestureEnds, pressed);
    }
    // Nine presses must give exactly nine value changes, one for each key.
    EXPECT_EQ (host.changes, pressed);

    // At the end of the range a key changes nothing and starts no gesture.
    window.pressKey (juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_EQ (host.gestureStarts, pressed);
    EXPECT_FLOAT_EQ (valueOf (ParameterIDs::dryWet), 0.0f);

    // Shortcuts are not the knob's to take.
    EXPECT_FALSE (
        knob (Knob::mix).keyPressed (juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::ctrlModifier, 0)));
}

TEST_F (KeyboardAccess, EqualiserHandlesMoveFromTheKeyboard)
{
    showEQ();
    auto& bell = panel.getEQPanel()->getHandleControl (EQPanel::bellBand);
    bell.grabKeyboardFocus();
    // Separate counters show that each key press opens a gesture only on the parameter it moves.
    HostView frequencyHost (*processor.parameters.getParameter (ParameterIDs::eqLowMidFreq));
    HostView gainHost (*processor.parameters.getParameter (ParameterIDs::eqLowMidGain));

    const auto frequency = valueOf (ParameterIDs::eqLowMidFreq);
    window.pressKey (juce::KeyPress (juce::KeyPress::rightKey));
    EXPECT_GT (valueOf (ParameterIDs::eqLowMidFreq), frequency);
    window.pressKey (juce::KeyPress (juce::KeyPress::upKey));
    EXPECT_NEAR (valueOf (ParameterIDs::eqLowMidGain), 0.2f, 1.0e-4f) << "1 % of -12..12 dB";
    window.pressKey (juce::KeyPress (juce::KeyPress::homeKey));
    // Home takes the frequency to the start of its range, which this test expects to be 80 Hz.
    EXPECT_FLOAT_EQ (valueOf (ParameterIDs::eqLowMidFreq), 80.0f);

    // Right and Home each make one frequency gesture; Up makes the single gain gesture.
    EXPECT_EQ (frequencyHost.gestureStarts, 2);
    EXPECT_EQ (frequencyHost.gestureEnds, 2);
    EXPECT_EQ (gainHost.gestureStarts, 1);
    EXPECT_EQ (gainHost.gestureEnds, 1);
}

TEST_F (KeyboardAccess, FocusedControlsShowARingInThePalette)
{
    auto snapshot = [] (juce::Component& control)
    {
        // Renders only the control's own bounds, so the before and after images line up pixel for
        // pixel.
        return control.createComponentSnapshot (control.getLocalBounds());
    };

    std::vector<juce::Component*> controls { &knob (Knob::width), &panel.getPresetBar().getEQButton(),
                                             &panel.getPresetBar().getPresetBox(),
                                             &panel.getPresetBar().getManualButton() };
    for (auto* control : controls)
    {
        const auto unfocused = snapshot (*control);
        control->grabKeyboardFocus();
        ASSERT_TRUE (control->hasKeyboardFocus (false)) << control->getTitle();
        // More than 40 new gold pixels are needed, so a few stray changed pixels cannot pass as a
        // focus ring.
        EXPECT_GT (countPixelsTurnedGold (unfocused, snapshot (*control)), 40) << control->getTitle();
    }
}

TEST (RotaryKnobKeys, StepsInTravelAndNeverStall)
{
    // On the fine range, 1 % of travel is 1.0, ten intervals, so Up from 50 gives 51, and Page Up
    // from 99.5 stops at 100.
    const juce::NormalisableRange<double> fine (0.0, 100.0, 0.1);
    // Here 1 % of travel is 0.1, less than the step of 1, yet Up from 4 must still reach 5. At 10,
    // Up returns a value (10) rather than nothing.
    const juce::NormalisableRange<double> coarse (0.0, 10.0, 1.0); // 1 % of travel is less than a step

    struct Case
    {
        const juce::NormalisableRange<double>& range;
        double from;
        juce::KeyPress key;
        std::optional<double> expected;
    };
    // Tab, Alt+Up and a plain letter yield nullopt, which means the knob leaves those keys
    // unhandled.
    const Case cases[] {
        { fine, 50.0, juce::KeyPress (juce::KeyPress::upKey), 51.0 },
        { fine, 99.5, juce::KeyPress (juce::KeyPress::pageUpKey), 100.0 },
        { coarse, 4.0, juce::KeyPress (juce::KeyPress::upKey), 5.0 },
        { coarse, 4.0, juce::KeyPress (juce::KeyPress::leftKey), 3.0 },
        { coarse, 10.0, juce::KeyPress (juce::KeyPress::upKey), 10.0 },
        { fine, 50.0, juce::KeyPress (juce::KeyPress::tabKey), std::nullopt },
        { fine, 50.0, juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::altModifier, 0), std::nullopt },
        { fine, 50.0, juce::KeyPress ('a'), std::nullopt },
    };

    for (const auto& c : cases)
    {
        const auto value = RotaryKnob::valueForKey (c.key, c.range, c.from);
        // Whether a value is present is checked first, with ASSERT, so *c.expected is only read
        // when a value is expected.
        ASSERT_EQ (value.has_value(), c.expected.has_value()) << c.key.getTextDescription();
        if (value)
        {
            EXPECT_NEAR (*value, *c.expected, 1.0e-9) << c.key.getTextDescription() << " from " << c.from;
        }
    }
}
