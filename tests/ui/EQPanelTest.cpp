/*
 * Drives an EQPanel bound to a real processor's parameters and output EQ by calling its mouse
 * handlers with synthetic events. The panel is sized 972 x 196, as the editor lays it out.
 * Parameters are set through the host path in plain units and read back raw. Each test checks how
 * a handle position, press, drag, wheel turn or hover maps onto parameter values and back.
 * Frequency runs on a log scale from 20 Hz to 20 kHz across the width, and gain covers 36 dB down
 * the height with +18 at the top. The static label formatters are checked without a panel.
 */
#include "core/Parameters.h"
#include "core/PluginProcessor.h"
#include "ui/EQPanel.h"
#include "ui/SyntheticMouseEvent.h"

#include <gtest/gtest.h>

namespace
{
// Positions are in the panel's own coordinates.
juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position)
{
    return makeSyntheticMouseEvent (component, position, 1);
}

class EQPanelTest : public ::testing::Test
{
protected:
    // The editor's design size for the panel, so handle and grid positions match the ones it
    // shows.
    EQPanelTest() { panel.setSize (972, 196); }

    float valueOf (const char* id) { return processor.parameters.getRawParameterValue (id)->load(); }

    // Converts the plain value into the parameter's 0..1 range before notifying, so tests can
    // write 300 Hz or -12 dB directly.
    void setValue (const char* id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // Sends only mouseDown and one mouseDrag; tests call mouseUp themselves when the drag must
    // end.
    void drag (juce::Point<float> from, juce::Point<float> to)
    {
        panel.mouseDown (mouseAt (panel, from));
        panel.mouseDrag (mouseAt (panel, to));
    }

    void wheel (juce::Point<float> at, float deltaY)
    {
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        panel.mouseWheelMove (mouseAt (panel, at), details);
    }

    LumivelleProcessor processor;
    // Declared after processor so the parameters and EQ it binds to already exist.
    EQPanel panel { processor.parameters, processor.getOutputEQ() };
};
} // namespace

TEST_F (EQPanelTest, PlacesHandlesAndGridOnTheLogFrequencyAndDecibelScales)
{
    const auto bell = panel.getHandlePosition (EQPanel::bellBand);
    const auto highPass = panel.getHandlePosition (EQPanel::highPassBand);
    const auto lowPass = panel.getHandlePosition (EQPanel::lowPassBand);

    // At defaults the bell (1 kHz) sits at 972 x ln 50 / ln 1000 ≈ 550.47 and the high-pass (150
    // Hz) at 972 x ln 7.5 / ln 1000 ≈ 283.52, both on the 0 dB line at 98.
    EXPECT_NEAR (bell.x, 550.47f, 0.01f);
    EXPECT_FLOAT_EQ (bell.y, 98.0f);
    EXPECT_NEAR (highPass.x, 283.52f, 0.01f);
    EXPECT_FLOAT_EQ (highPass.y, 98.0f);
    EXPECT_NEAR (lowPass.x, 972.0f * std::log (400.0f) / std::log (1000.0f), 0.01f);

    // Vertical lines fall at 50, 100, 200, 500 Hz and 1, 2, 5, 10 kHz; horizontal lines mark every
    // 6 dB from -12 to +12, rounded down, so 196 x 24/36 = 130.67 gives 130.
    EXPECT_EQ (EQPanel::verticalGridLines (972.0f), (std::array<int, 8> { 128, 226, 323, 452, 550, 647, 776, 874 }));
    EXPECT_EQ (EQPanel::horizontalGridLines (196.0f), (std::array<int, 5> { 163, 130, 98, 65, 32 }));

    setValue ("eq_lm_gain", -12.0f);
    // -12 dB lies 30 dB below the +18 dB top, so 30/36 of the height, about 163.3.
    EXPECT_FLOAT_EQ (panel.getHandlePosition (EQPanel::bellBand).y, 196.0f * (30.0f / 36.0f));
}

TEST_F (EQPanelTest, PicksTheNearestHandleWithinReachAndTheLowerBandOnTies)
{
    const auto bell = panel.getHandlePosition (EQPanel::bellBand);
    const auto highPass = panel.getHandlePosition (EQPanel::highPassBand);

    EXPECT_EQ (panel.findNearestBand (bell), EQPanel::bellBand);
    // Reach ends just under 25 units: 24.9 below the high-pass still grabs it, 25.0 grabs nothing.
    EXPECT_EQ (panel.findNearestBand (highPass.translated (0.0f, 24.9f)), EQPanel::highPassBand);
    EXPECT_EQ (panel.findNearestBand (highPass.translated (0.0f, 25.0f)), EQPanel::noBand);

    // All three handles on one spot: the high-pass wins.
    setValue ("reverb_hp", 300.0f);
    setValue ("eq_lpf_freq", 300.0f);
    setValue ("eq_lm_freq", 300.0f);
    const auto spot = panel.getHandlePosition (EQPanel::highPassBand);
    ASSERT_EQ (spot, panel.getHandlePosition (EQPanel::lowPassBand));
    ASSERT_EQ (spot, panel.getHandlePosition (EQPanel::bellBand));
    EXPECT_EQ (panel.findNearestBand (spot.translated (3.0f, 3.0f)), EQPanel::highPassBand);

    // Bell and low-pass together, high-pass elsewhere: the bell wins.
    setValue ("reverb_hp", 20.0f);
    // Once the high-pass moves to 20 Hz, the bell and low-pass still tie, and the bell wins.
    EXPECT_EQ (panel.findNearestBand (spot), EQPanel::bellBand);
}

TEST_F (EQPanelTest, DraggingMovesTheGrabbedHandleToThePointer)
{
    const auto w = 972.0f;

    // Bell to the top edge asks for +18 dB; the parameter stops at +12.
    drag (panel.getHandlePosition (EQPanel::bellBand), { w * 0.75f, 0.0f });
    // The gain is clamped at +12 and the handle follows the stored value: 196 x 6/36 ≈ 32.7, not
    // the pointer's 0.
    EXPECT_FLOAT_EQ (valueOf ("eq_lm_gain"), 12.0f);
    // Three quarters of the width is 20 x 1000^0.75 ≈ 3557 Hz.
    EXPECT_NEAR (valueOf ("eq_lm_freq"), 20.0f * std::pow (1000.0f, 0.75f), 1.0f);
    // The grabbed bell counts as hovered until mouseUp clears it along with the drag band.
    EXPECT_TRUE (panel.isBellHovered());
    EXPECT_FLOAT_EQ (panel.getHandlePosition (EQPanel::bellBand).y, 196.0f * (6.0f / 36.0f));
    panel.mouseUp (mouseAt (panel, { w * 0.75f, 0.0f }));
    EXPECT_EQ (panel.getDragBand(), EQPanel::noBand);
    EXPECT_FALSE (panel.isBellHovered());

    // Low-pass to the middle: 20 Hz * sqrt (1000).
    drag (panel.getHandlePosition (EQPanel::lowPassBand), { w / 2.0f, 98.0f });
    // 20 x 1000^0.5 ≈ 632.5 Hz.
    EXPECT_NEAR (valueOf ("eq_lpf_freq"), 632.0f, 1.0f);
    panel.mouseUp (mouseAt (panel, {}));

    // High-pass beyond its range stops at 500 Hz; the pointer's height does not matter.
    drag (panel.getHandlePosition (EQPanel::highPassBand), { w - 1.0f, 10.0f });
    EXPECT_FLOAT_EQ (valueOf ("reverb_hp"), 500.0f);
    panel.mouseUp (mouseAt (panel, {}));
}

TEST_F (EQPanelTest, APressAwayFromEveryHandleDragsNothing)
{
    drag ({ 10.0f, 10.0f }, { 600.0f, 20.0f });

    EXPECT_EQ (panel.getDragBand(), EQPanel::noBand);
    // Every parameter in parameterSpecs, not only the EQ ones, keeps its default.
    for (const auto& spec : parameterSpecs)
        EXPECT_FLOAT_EQ (valueOf (spec.id), spec.defaultValue) << spec.id;
}

TEST_F (EQPanelTest, HoveringTheBellShowsItsLabelState)
{
    const auto bell = panel.getHandlePosition (EQPanel::bellBand);
    // 5 units right and down is about 7.1 from the centre, which counts as hovering; 40 below does
    // not.
    panel.mouseMove (mouseAt (panel, bell.translated (5.0f, 5.0f)));
    EXPECT_TRUE (panel.isBellHovered());
    panel.mouseMove (mouseAt (panel, bell.translated (0.0f, 40.0f)));
    EXPECT_FALSE (panel.isBellHovered());
}

TEST_F (EQPanelTest, WheelOverTheBellChangesQWithinItsRange)
{
    const auto bell = panel.getHandlePosition (EQPanel::bellBand);

    // From 9.9, a full step up stops at the maximum of 10.
    setValue ("eq_lm_q", 9.9f);
    wheel (bell, 1.0f);
    EXPECT_FLOAT_EQ (valueOf ("eq_lm_q"), 10.0f);

    setValue ("eq_lm_q", 1.0f);
    // A negative delta lowers Q: 1.0 becomes 0.9.
    wheel (bell, -0.2f);
    EXPECT_NEAR (valueOf ("eq_lm_q"), 0.9f, 1.0e-4f);

    // 60 units below the bell, the wheel reaches no handle, so Q keeps its last value.
    wheel (bell.translated (0.0f, 60.0f), 1.0f);
    EXPECT_NEAR (valueOf ("eq_lm_q"), 0.9f, 1.0e-4f) << "away from the bell the wheel does nothing";
}

TEST_F (EQPanelTest, CurveIsTheProductOfHighPassBellAndLowPass)
{
    // Followed as the parameter changes, without a tick.
    setValue ("eq_lm_gain", 12.0f);
    const auto& magnitudes = panel.getMagnitudes();

    auto magnitudeNear = [&] (float frequency)
    {
        // Index 0 stands for 20 Hz and index 255 for 20 kHz, evenly in log frequency: 1 kHz gives
        // round(255 x ln 50 / ln 1000) = round(144.4) = 144.
        const auto i = juce::roundToInt (255.0f * std::log (frequency / 20.0f) / std::log (1000.0f));
        return magnitudes[static_cast<size_t> (i)];
    };

    // +12 dB at the bell's centre, and about -3 dB at the default corners of the pass filters.
    EXPECT_NEAR (juce::Decibels::gainToDecibels (magnitudeNear (1000.0f)), 12.0f, 0.2f);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (magnitudeNear (150.0f)), -3.0f, 1.0f); // high-pass corner
    EXPECT_NEAR (juce::Decibels::gainToDecibels (magnitudeNear (8000.0f)), -3.0f, 1.0f); // low-pass corner
    // At 20 Hz the high-pass has cut the curve below 0.05, and at 20 kHz the low-pass has cut it
    // below 0.25.
    EXPECT_LT (magnitudes.front(), 0.05f);
    EXPECT_LT (magnitudes.back(), 0.25f);
}

TEST (EQPanelLabels, ShowFrequencyGainAndQAsTheHandlesRead)
{
    // Below 1 kHz the label shows whole hertz; from 1 kHz up it shows kilohertz with one decimal,
    // so 12345 reads 12.3.
    EXPECT_EQ (EQPanel::lowPassLabel (1000.0f), "1.0 kHz");
    EXPECT_EQ (EQPanel::lowPassLabel (999.0f), "999 Hz");
    EXPECT_EQ (EQPanel::lowPassLabel (12345.0f), "12.3 kHz");
    EXPECT_EQ (EQPanel::highPassLabel (500.0f), "500 Hz");
    // 149.6 rounds to 150.
    EXPECT_EQ (EQPanel::highPassLabel (149.6f), "150 Hz");
    // Bell labels join frequency, signed gain and Q with two spaces; frequencies from 1 kHz up
    // take a k with one decimal, while gain and Q always show one decimal.
    EXPECT_EQ (EQPanel::bellLabel (1000.0f, 0.0f, 1.0f), "1.0k  +0.0dB  Q1.0");
    EXPECT_EQ (EQPanel::bellLabel (400.0f, -2.5f, 0.7f), "400  -2.5dB  Q0.7");
    EXPECT_EQ (EQPanel::bellLabel (2500.0f, 6.0f, 10.0f), "2.5k  +6.0dB  Q10.0");
}
