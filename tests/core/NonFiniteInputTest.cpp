/*
 * Checks FiniteInput::zeroNonFiniteSamples and the processor that uses it. The first two tests
 * fill small buffers with edge values and compare them bit for bit against an expected copy. The
 * last two render seeded noise through fresh processors and require poisoned input to sound
 * exactly like input with zeros at the bad samples. Bit identity is used throughout, so signed
 * zeros, denormals and the zero written over a bad sample are all told apart.
 */
#include "dsp/FiniteInput.h"
#include "core/PluginProcessor.h"
#include "tests/support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

using Limits = std::numeric_limits<float>;

using harness::bitIdentical;

// Noise within ±0.4, shaped by a slow sine whose first zero crossing falls near sample 3142. It
// repeats exactly for a given seed, so clean and poisoned copies start out identical.
juce::AudioBuffer<float> music (int channels, int samples, int seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, 0.4f * (random.nextFloat() * 2.0f - 1.0f) * std::sin (0.001f * (float) i));
    return buffer;
}

// Each call builds and prepares its own processor, so two renders start from the same state and
// can be compared bit for bit.
juce::AudioBuffer<float> render (juce::AudioBuffer<float> audio)
{
    LumivelleProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    return harness::renderInBlocks (processor, std::move (audio), blockSize);
}

// memcpy copies the pattern into the float as raw bits, with no numeric conversion in between.
float negativeNaNWithPayload()
{
    const std::uint32_t bits = 0xffc12345u;
    float value;
    std::memcpy (&value, &bits, sizeof value);
    return value;
}
} // namespace

// Offsetting the index by the channel puts a different edge value on each channel at the same
// sample. Bit identity catches a -0.0 turned into 0.0, which == would miss.
TEST (FiniteInput, FiniteSamplesKeepTheirExactBits)
{
    const float edgeValues[] = { 0.0f,          -0.0f,         Limits::denorm_min(), -Limits::denorm_min(),
                                 Limits::min(), Limits::max(), Limits::lowest(),     1.0f,
                                 -1.0e-30f,     3.0e38f };

    // Lengths around the vector width exercise the loop remainders too.
    for (int length : { 1, 3, 7, 8, 9, 33, 257 })
    {
        juce::AudioBuffer<float> buffer (3, length);
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < length; ++i)
                buffer.setSample (c, i, edgeValues[(size_t) (i + c) % std::size (edgeValues)]);
        const auto before = buffer;

        FiniteInput::zeroNonFiniteSamples (buffer);
        EXPECT_TRUE (bitIdentical (buffer, before)) << "length " << length;
    }
}

TEST (FiniteInput, EveryKindOfNonFiniteBecomesZeroAndNeighboursStay)
{
    const float badValues[] = { Limits::quiet_NaN(), Limits::signaling_NaN(), negativeNaNWithPayload(),
                                Limits::infinity(), -Limits::infinity() };

    for (const auto bad : badValues)
        for (int position : { 0, 16, 32 })
        {
            juce::AudioBuffer<float> buffer (2, 33);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 33; ++i)
                    buffer.setSample (c, i, 0.25f + (float) i);
            auto expected = buffer;
            // Only channel 1 is poisoned, and position 32 is the sample after the first 32.
            // Expected holds +0.0, so even -infinity or a negative NaN must become positive zero.
            buffer.setSample (1, position, bad);
            expected.setSample (1, position, 0.0f);

            FiniteInput::zeroNonFiniteSamples (buffer);
            EXPECT_TRUE (bitIdentical (buffer, expected)) << "position " << position;
        }
}

// A poisoned block is heard exactly as if it held zeros at the bad samples:
// output stays finite and the tail is that of the clean signal, for ever.
TEST (FiniteInput, ProcessorTreatsNonFiniteInputAsSilence)
{
    constexpr int length = 48000;
    // 1024 is the start of the fifth 256-sample block, so the poisoned range sits inside one block
    // as render feeds it.
    constexpr int poisonedBlockStart = 4 * blockSize;

    struct Case
    {
        const char* what;
        int channel; // -1: both
        int from, to; // sample range inside the poisoned block
        float value;
    };
    const Case cases[] = {
        { "one NaN on the left", 0, 0, 1, Limits::quiet_NaN() },
        { "an infinity on the right", 1, 100, 101, Limits::infinity() },
        { "a whole block of NaN on both", -1, 0, blockSize, Limits::quiet_NaN() },
        { "minus infinity at the block's end", -1, blockSize - 1, blockSize, -Limits::infinity() },
    };

    for (const auto& c : cases)
    {
        auto clean = music (2, length, 3);
        auto poisoned = clean;
        for (int channel = 0; channel < 2; ++channel)
        {
            if (c.channel >= 0 && channel != c.channel)
                continue;
            for (int i = c.from; i < c.to; ++i)
            {
                // The clean copy gets zeros exactly where the poisoned copy gets the bad value;
                // its render is what the poisoned render must equal.
                clean.setSample (channel, poisonedBlockStart + i, 0.0f);
                poisoned.setSample (channel, poisonedBlockStart + i, c.value);
            }
        }

        const auto output = render (poisoned);
        EXPECT_TRUE (harness::allFinite (output)) << c.what;
        EXPECT_TRUE (bitIdentical (output, render (clean))) << c.what;
    }
}

// A NaN-only right channel becomes silent first, and a silent right channel
// then takes the left one: the mono source still reverberates centred.
TEST (FiniteInput, NonFiniteRightChannelCountsAsEmpty)
{
    auto input = music (2, 8 * blockSize, 5);
    auto leftOnBoth = input;
    leftOnBoth.copyFrom (1, 0, input, 0, 0, input.getNumSamples());
    for (int i = 0; i < input.getNumSamples(); ++i)
        input.setSample (1, i, i % 3 == 0 ? Limits::quiet_NaN() : (i % 3 == 1 ? Limits::infinity() : 0.0f));

    EXPECT_TRUE (bitIdentical (render (input), render (leftOnBoth)));
}
