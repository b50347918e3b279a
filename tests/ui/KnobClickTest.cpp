/*
 * Tests that mouse clicks on the editor's knobs, sent through a headless window to sliders bound
 * by the editor's attachments, never change a parameter. It also checks that a double-click on a
 * knob's readout opens a value editor showing the current value. The fixture first turns a knob
 * with keys so its value is off its default, then clicks and pumps the message queue before each
 * value is read from the processor's parameter tree.
 */
#include "core/Parameters.h"
#include "core/PluginProcessor.h"
#include "tests/support/HeadlessWindow.h"
#include "tests/support/MessagePump.h"
#include "ui/PluginEditor.h"

#include <gtest/gtest.h>

using KnobLayout::Knob;

namespace
{
// Clicks as the mouse makes them, through a window, on knobs bound to their
// parameters by the editor's own attachments.
struct KnobClicks : testing::Test
{
    LumivelleProcessor processor;
    LumivelleEditor editor { processor };
    MainPanel& panel = editor.getMainPanel();
    HeadlessWindow window { editor };

    juce::Slider& knob (Knob k) { return panel.getKnob (k); }

    float valueOf (Knob k) { return processor.parameters.getRawParameterValue (KnobLayout::parameterID (k))->load(); }

    // Turned as a user would: focus, Home, then 1 % of the travel a press.
    void turnWithKeys (Knob k, int upPresses)
    {
        knob (k).grabKeyboardFocus();
        // Home sets the knob to the bottom of its range, so upPresses alone sets the value: 30
        // presses put it at 30 % of the travel.
        window.pressKey (juce::KeyPress (juce::KeyPress::homeKey));
        for (int i = 0; i < upPresses; ++i)
            window.pressKey (juce::KeyPress (juce::KeyPress::upKey));
    }

    juce::Point<float> faceCentre (Knob k) { return knob (k).getLocalBounds().getCentre().toFloat(); }

    juce::Point<float> readoutCentre (Knob k)
    {
        // The hit area is in the panel's coordinates; subtracting the knob's position turns it
        // into the knob-local point that clickOn expects.
        const auto area = KnobLayout::readoutHitArea (k, knob (k).getBounds());
        return area.getCentre() - knob (k).getPosition().toFloat();
    }

    void click (Knob k, juce::Point<float> at, int clicks, juce::ModifierKeys held = {})
    {
        window.clickOn (knob (k), at, clicks, held);
        // Pumps pending messages so anything a click posts to the message queue has run before the
        // test reads the value.
        dispatchPendingMessages();
    }
};
} // namespace

TEST_F (KnobClicks, NoClickWithAnyModifierResetsAKnob)
{
    const juce::ModifierKeys modifiers[] {
        {},
        juce::ModifierKeys::altModifier,
        juce::ModifierKeys::ctrlModifier,
        juce::ModifierKeys::shiftModifier,
        juce::ModifierKeys::commandModifier,
        juce::ModifierKeys::ctrlAltCommandModifiers | juce::ModifierKeys::shiftModifier,
    };

    for (auto k : KnobLayout::allKnobs)
    {
        // Thirty presses of 1 % leave every knob at 30 % of its travel.
        turnWithKeys (k, 30); // off every default
        const auto value = valueOf (k);

        // The face's centre, the caption above it, the readout, and near the
        // face's rim.
        const auto centre = faceCentre (k);
        // The face radius is 0.36 of the knob's smaller side; 0.8 of that puts the click just
        // inside the rim.
        const auto rim = 0.8f * 0.36f * (float) std::min (knob (k).getWidth(), knob (k).getHeight());
        for (const auto& held : modifiers)
            for (int clicks = 1; clicks <= 3; ++clicks)
                for (auto at :
                     { centre, centre.translated (0.0f, -15.0f), readoutCentre (k), centre.translated (rim, 0.0f) })
                {
                    click (k, at, clicks, held);
                    EXPECT_FLOAT_EQ (valueOf (k), value) << KnobLayout::caption (k) << ": " << clicks << " clicks at "
                                                         << at.toString() << " with " << held.getRawFlags();
                    // Closes any value editor, committing what it showed.
                    knob (k == Knob::fly ? Knob::mix : Knob::fly).grabKeyboardFocus();
                    // ASSERT stops the test here, because a moved value would spoil every later
                    // check.
                    ASSERT_FLOAT_EQ (valueOf (k), value);
                }
    }
}

TEST_F (KnobClicks, DoubleClickOnTheReadoutEditsTheCurrentValue)
{
    knob (Knob::fly).setValue (7.5, juce::sendNotificationSync);
    // Eighty presses of 1 % put MIX at 80, which the editor shows as "80.0".
    turnWithKeys (Knob::mix, 80);

    for (auto [k, shown] : { std::pair { Knob::fly, "7.5" }, std::pair { Knob::mix, "80.0" } })
    {
        const auto before = valueOf (k);
        click (k, readoutCentre (k), 2);

        auto* field = panel.getValueEditor();
        ASSERT_NE (field, nullptr);
        EXPECT_EQ (field->getText(), shown);
        EXPECT_TRUE (field->hasKeyboardFocus (false));
        EXPECT_FLOAT_EQ (valueOf (k), before);
    }
}

TEST_F (KnobClicks, DoubleClickWhileAnEditorIsOpenOrDuringADragKeepsTheValue)
{
    auto& glow = knob (Knob::glow);
    turnWithKeys (Knob::glow, 20);
    click (Knob::glow, readoutCentre (Knob::glow), 2);
    ASSERT_NE (panel.getValueEditor(), nullptr);

    // On the face, while the readout's editor is open: the editor closes
    // with the value it showed.
    click (Knob::glow, faceCentre (Knob::glow), 2);
    EXPECT_EQ (panel.getValueEditor(), nullptr);
    // Twenty presses put GLOW at 20; the double-click on the face must have left it there.
    EXPECT_NEAR (valueOf (Knob::glow), 20.0f, 1.0e-3f);

    // A drag upwards, then a double-click where it ended.
    const auto centre = faceCentre (Knob::glow);
    const auto press = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    window.clickOn (glow, centre, 0);
    window.moveTo (glow, centre, press);
    window.moveTo (glow, centre.translated (0.0f, -40.0f), press);
    window.moveTo (glow, centre.translated (0.0f, -40.0f));
    const auto dragged = valueOf (Knob::glow);
    // Must be above the keyed value of 20, proving the drag itself raised it.
    EXPECT_GT (dragged, 21.0f);
    click (Knob::glow, centre.translated (0.0f, -40.0f), 2);
    EXPECT_FLOAT_EQ (valueOf (Knob::glow), dragged);
}
