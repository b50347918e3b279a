/*
 * Pins the processor's host-facing surface. A table lists each parameter's ID, name, range, skew,
 * default and default text in the order the host must see them. The first test walks the
 * processor's parameter list against that table, index by index. A second test checks how a skewed
 * range maps, and a third checks the name, tail length, MIDI flags, single program and stereo
 * buses.
 */
#include "core/Parameters.h"
#include "core/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
struct ExpectedParameter
{
    const char* id;
    const char* name;
    // These fields are compared with EXPECT_EQ against the NormalisableRange fields, so they must
    // be exactly the same floats.
    float start, end, interval, skew, defaultValue;
    // In this table an interval of 0.1 pairs with one decimal, 0.01 with two and 1 with none.
    const char* defaultText;
};

// The host-visible contract: order, IDs, names, ranges and default texts.
const ExpectedParameter expectedParameters[] = {
    { "fly", "Fly", 0.3f, 12.0f, 0.1f, 1.0f, 3.0f, "3.0" },
    { "dry_wet", "Mix", 0.0f, 100.0f, 0.1f, 1.0f, 100.0f, "100.0" },
    { "reverb_hp", "High Pass", 20.0f, 500.0f, 1.0f, 1.0f, 150.0f, "150" },
    { "reverb_bandwidth", "Color", 0.0f, 100.0f, 0.1f, 1.0f, 50.0f, "50.0" },
    { "reverb_predelay", "Pre-Delay", 0.0f, 200.0f, 0.5f, 1.0f, 10.0f, "10.0" },
    { "reverb_lift", "Lift", 0.0f, 100.0f, 0.1f, 1.0f, 50.0f, "50.0" },
    { "reverb_glow", "Glow", 0.0f, 100.0f, 0.1f, 1.0f, 50.0f, "50.0" },
    { "reverb_width", "Width", 0.0f, 100.0f, 0.1f, 1.0f, 100.0f, "100.0" },
    { "eq_lpf_freq", "EQ Low Pass", 20.0f, 20000.0f, 1.0f, 0.3f, 8000.0f, "8000" },
    { "eq_lm_freq", "EQ Low-Mid Freq", 80.0f, 8000.0f, 1.0f, 0.4f, 1000.0f, "1000" },
    { "eq_lm_gain", "EQ Low-Mid Gain", -12.0f, 12.0f, 0.1f, 1.0f, 0.0f, "0.0" },
    { "eq_lm_q", "EQ Low-Mid Q", 0.1f, 10.0f, 0.01f, 0.5f, 1.0f, "1.00" },
    { "eq_hm_freq", "EQ High-Mid Freq", 1000.0f, 16000.0f, 1.0f, 0.3f, 4000.0f, "4000" },
    { "eq_hm_gain", "EQ High-Mid Gain", -12.0f, 12.0f, 0.1f, 1.0f, 0.0f, "0.0" },
    { "eq_hm_q", "EQ High-Mid Q", 0.1f, 10.0f, 0.01f, 0.5f, 1.0f, "1.00" },
};
} // namespace

TEST (Parameters, HostSeesFifteenInTableOrderWithDefaults)
{
    LumivelleProcessor processor;
    const auto& hostParameters = processor.getParameters();
    ASSERT_EQ (hostParameters.size(), 15);

    for (int index = 0; index < 15; ++index)
    {
        const auto& expected = expectedParameters[index];
        SCOPED_TRACE (expected.id);
        // The cast yields null for any parameter that is not an AudioParameterFloat, and the
        // ASSERT then ends the test before the null is dereferenced.
        auto* parameter = dynamic_cast<juce::AudioParameterFloat*> (hostParameters[index]);
        ASSERT_NE (parameter, nullptr);

        EXPECT_EQ (parameter->getParameterID(), expected.id);
        // getName (100) allows up to 100 characters, so the full name is compared.
        EXPECT_EQ (parameter->getName (100), expected.name);
        EXPECT_EQ (parameter->range.start, expected.start);
        EXPECT_EQ (parameter->range.end, expected.end);
        EXPECT_EQ (parameter->range.interval, expected.interval);
        EXPECT_EQ (parameter->range.skew, expected.skew);
        EXPECT_FALSE (parameter->range.symmetricSkew);
        EXPECT_FLOAT_EQ (parameter->get(), expected.defaultValue);
        EXPECT_EQ (parameter->getCurrentValueAsText(), expected.defaultText);
        EXPECT_EQ (parameter->getLabel(), "");
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_FALSE (parameter->isMetaParameter());
        // The tree's raw value for the ID must agree with the parameter object's default.
        EXPECT_FLOAT_EQ (*processor.parameters.getRawParameterValue (expected.id), expected.defaultValue);
    }
}

TEST (Parameters, SkewedRangeMapsHalfwayToTheLowEnd)
{
    LumivelleProcessor processor;
    auto* lowPass = processor.parameters.getParameter ("eq_lpf_freq");
    lowPass->setValueNotifyingHost (0.5f);

    // With skew 0.3, the normalised 0.5 maps to 20 + 19980 * 0.5^(1/0.3) ≈ 20 + 19980 * 0.0992 ≈
    // 2002.6 Hz. The 0.5 tolerance leaves room for snapping to the 1 Hz interval.
    const auto expected = 20.0 + 19980.0 * std::pow (0.5, 1.0 / 0.3);
    EXPECT_NEAR (*processor.parameters.getRawParameterValue ("eq_lpf_freq"), expected, 0.5);
    // Pins the arithmetic itself: halfway lands near 2 kHz, far below the range's linear midpoint
    // of 10010 Hz.
    EXPECT_NEAR (expected, 2002.0, 1.0);
}

TEST (Parameters, HostIdentity)
{
    LumivelleProcessor processor;
    EXPECT_EQ (processor.getName(), "Lumivelle");
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 12.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    // Any index, even one past the single program, is named Default.
    EXPECT_EQ (processor.getProgramName (5), "Default");

    // The request is ignored; the current program reads 0 afterwards.
    processor.setCurrentProgram (3);
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (processor.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
}
