/*
 * Checks the text field the main panel opens over a knob's readout on a double-click: where it
 * appears, what it shows, and how typed text turns into a parameter value. The fixture makes the
 * editor without a window. It calls the panel's mouse handler directly with synthetic events,
 * placed in panel coordinates through uitest::mouseEventOn. Keys go straight to the field, and
 * pending messages are pumped after each one so a commit lands before the assertions.
 */
#include "core/Parameters.h"
#include "core/PluginProcessor.h"
#include "ui/PluginEditor.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

using KnobLayout::Knob;

namespace
{
struct ValueEditor : testing::Test
{
    LumivelleProcessor processor;
    LumivelleEditor editor { processor };
    MainPanel& panel = editor.getMainPanel();

    void doubleClick (Knob knob, juce::Point<float> inPanel)
    {
        // Uses two clicks, and the panel receives the event as it would from a knob it listens to.
        panel.mouseDoubleClick (uitest::mouseEventOn (panel.getKnob (knob), inPanel, 2));
    }

    void doubleClickReadout (Knob knob)
    {
        // The readout hit area is computed from the knob's bounds in the panel, so its centre is a
        // panel point.
        doubleClick (knob, KnobLayout::readoutHitArea (knob, panel.getKnob (knob).getBounds()).getCentre());
    }

    void press (int keyCode)
    {
        // An ASSERT inside a helper returns from the helper alone; the calling test goes on.
        ASSERT_NE (panel.getValueEditor(), nullptr);
        panel.getValueEditor()->keyPressed (juce::KeyPress (keyCode));
        dispatchPendingMessages();
    }

    void typeAndReturn (const juce::String& text)
    {
        ASSERT_NE (panel.getValueEditor(), nullptr);
        panel.getValueEditor()->setText (text);
        press (juce::KeyPress::returnKey);
    }

    float parameter (Knob knob) const
    {
        return processor.parameters.getRawParameterValue (KnobLayout::parameterID (knob))->load();
    }
};
} // namespace

TEST_F (ValueEditor, OpensOverTheReadoutWithOneDecimal)
{
    // Setting 42 on the slider should show as "42.0", with one decimal.
    panel.getKnob (Knob::mix).setValue (42.0);
    doubleClickReadout (Knob::mix);

    auto* field = panel.getValueEditor();
    ASSERT_NE (field, nullptr);
    EXPECT_EQ (field->getText(), "42.0");
    EXPECT_EQ (field->getParentComponent(), &panel);

    // The field covers the readout area, grown by 4 and 2.
    const auto area = KnobLayout::readoutHitArea (Knob::mix, panel.getKnob (Knob::mix).getBounds());
    // The rounded area grows by 4 at the left and right and by 2 at the top and bottom; for
    // example, 40 by 12 becomes 48 by 16.
    EXPECT_EQ (field->getBounds(), area.toNearestInt().expanded (4, 2));
}

TEST_F (ValueEditor, ReturnCommitsTheLeadingNumberWithinTheRange)
{
    struct Case
    {
        Knob knob;
        const char* typed;
        float expected;
    };
    // Only the leading number is read and then clamped to the range. "abc" reads 0 and rises to
    // fly's minimum of 0.3. "99" falls to 12. 41.3 snaps to the 0.5 ms step, giving 41.5. On mix,
    // -20 clamps to 0.
    const Case cases[] = {
        { Knob::fly, "7.5", 7.5f }, // plain
        { Knob::fly, "  4.2s", 4.2f }, // leading spaces, trailing unit
        { Knob::fly, "abc", 0.3f }, // no number reads 0, limited to the minimum
        { Knob::fly, "99", 12.0f }, // above the range
        { Knob::preDelay, "41.3", 41.5f }, // snapped to the 0.5 ms step
        { Knob::mix, "-20", 0.0f },
    };
    for (const auto& c : cases)
    {
        // Return closes the field, so every case opens it again.
        doubleClickReadout (c.knob);
        typeAndReturn (c.typed);

        EXPECT_EQ (panel.getValueEditor(), nullptr) << c.typed;
        EXPECT_NEAR (parameter (c.knob), c.expected, 1e-4f) << c.typed;
        // The knob must show the committed value as well as the parameter holding it.
        EXPECT_NEAR (panel.getKnob (c.knob).getValue(), c.expected, 1e-4) << c.typed;
    }
}

TEST_F (ValueEditor, EscapeLeavesTheFieldOpenAndTheValueUnchanged)
{
    const auto before = parameter (Knob::fly);
    doubleClickReadout (Knob::fly);
    panel.getValueEditor()->setText ("9.0");

    // Escape neither closes the field nor clears its text, and it commits nothing.
    press (juce::KeyPress::escapeKey);

    ASSERT_NE (panel.getValueEditor(), nullptr);
    EXPECT_EQ (panel.getValueEditor()->getText(), "9.0");
    EXPECT_EQ (parameter (Knob::fly), before);
}

TEST_F (ValueEditor, DoubleClickOffTheReadoutDoesNothing)
{
    auto& fly = panel.getKnob (Knob::fly);
    fly.setValue (5.0);
    const auto before = fly.getValue();
    const auto centre = fly.getBounds().getCentre().toFloat();

    // The face's centre, the caption, and just below the readout.
    for (auto point : { centre, centre.translated (0.0f, -15.0f), centre.translated (0.0f, 32.0f) })
    {
        // None of these points opens the field, and the knob's value stays as it was.
        doubleClick (Knob::fly, point);
        EXPECT_EQ (panel.getValueEditor(), nullptr) << point.toString();
        EXPECT_EQ (fly.getValue(), before);
    }
}

TEST_F (ValueEditor, AnotherReadoutDiscardsTheOpenField)
{
    const auto flyBefore = parameter (Knob::fly);
    doubleClickReadout (Knob::fly);
    panel.getValueEditor()->setText ("11");

    // Opening lift's field drops fly's typed "11" without committing it.
    doubleClickReadout (Knob::lift);

    ASSERT_NE (panel.getValueEditor(), nullptr);
    EXPECT_EQ (panel.getValueEditor()->getText(), "50.0");
    EXPECT_EQ (parameter (Knob::fly), flyBefore);
    // The count shows the old field was removed and not left beside the new one.
    EXPECT_EQ (panel.getNumChildComponents(), 10); // backdrop, bar, seven knobs, one field
}
