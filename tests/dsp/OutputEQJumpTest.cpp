#include "dsp/OutputEQ.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double sampleRate = 48000.0;

float peakOf (const juce::AudioBuffer<float>& buffer)
{
    return buffer.getMagnitude (0, 0, buffer.getNumSamples());
}

// Noise of peak `level` through the equaliser with every band neutral but the
// low-pass: one second at `from` Hz, then the peak of the half second after
// a jump to `to` Hz.
float peakAfterLowPassJump (float from, float to, float level)
{
    OutputEQ eq;
    eq.prepare (sampleRate);
    juce::Random random (3);
    juce::AudioBuffer<float> block (2, 256);
    auto fill = [&]
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block.getNumSamples(); ++i)
                block.setSample (c, i, level * (random.nextFloat() * 2.0f - 1.0f));
    };

    eq.update (20.0f, 1000.0f, 0.0f, 1.0f, from);
    for (int i = 0; i < 48000 / 256; ++i)
    {
        fill();
        eq.process (block);
    }

    eq.update (20.0f, 1000.0f, 0.0f, 1.0f, to);
    float peak = 0.0f;
    for (int i = 0; i < 24000 / 256; ++i)
    {
        fill();
        eq.process (block);
        peak = std::max (peak, peakOf (block));
    }
    return peak;
}
} // namespace

// Found by the concurrency stress test (peak 165 on noise of peak 0.5 under
// random automation) and narrowed down to the output low-pass: a jump of its
// cut-off keeps the filter states of the old design, and in the transposed
// direct form those states are internal sums of the old design. Dropped from
// a high cut-off to near 20 Hz, whose poles sit next to z = 1, they ring out
// as a slow bump some hundred times the input's peak. A section that changes
// design should not burst like this (a smoothed cut-off, or a structure
// whose states are signals, would not). Disabled until the equaliser is
// fixed; run it with --gtest_also_run_disabled_tests.
TEST (OutputEQJump, DISABLED_LowPassJumpDoesNotBurst)
{
    constexpr float level = 0.5f;
    const std::pair<float, float> jumps[] = { { 15000.0f, 20.0f }, { 8000.0f, 20.0f }, { 2000.0f, 40.0f }, { 20.0f, 20000.0f } };

    for (const auto& [from, to] : jumps)
        EXPECT_LT (peakAfterLowPassJump (from, to, level), 4.0f * level) << from << " Hz to " << to << " Hz";
}
