#include "dsp/OutputEQ.h"

#include <gtest/gtest.h>

#include <cmath>

// Filter states are kept when a section is redesigned. States left by a high
// cut-off, handed to a low-pass near 20 Hz whose poles sit next to z = 1,
// used to ring out as a slow bump some hundred times the input's peak (found
// by the concurrency stress test under random automation). Long moves of a
// frequency therefore glide, an octave per update at most and an octave per
// 32 samples at most, unless the section is at rest.
namespace
{
constexpr double sampleRate = 48000.0;

struct Settings
{
    float highPass = 20.0f, lowMidFreq = 1000.0f, lowMidGain = 0.0f, lowMidQ = 1.0f, lowPass = 20000.0f;

    void applyTo (OutputEQ& eq, int blockLength) const
    {
        eq.update ({ highPass, lowMidFreq, lowMidGain, lowMidQ, lowPass }, blockLength);
    }
};

// Peaks of noise in blocks of `blockLength`, the equaliser updated every
// block: the second after a jump from `from` (held for a second) to `to`, and
// the higher of the two settings' steady peaks over the same noise.
struct Peaks
{
    float afterJump = 0.0f, steady = 0.0f;
};

Peaks peaksAroundJump (const Settings& from, const Settings& to, int blockLength)
{
    const auto run = [blockLength] (OutputEQ& eq, juce::Random& random, const Settings& settings)
    {
        juce::AudioBuffer<float> block (2, blockLength);
        float peak = 0.0f;
        for (int done = 0; done < (int) sampleRate; done += blockLength)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockLength; ++i)
                    block.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);
            settings.applyTo (eq, blockLength);
            eq.process (block);
            peak = std::max (peak, block.getMagnitude (0, blockLength));
        }
        return peak;
    };
    const auto steadyPeak = [&] (const Settings& settings)
    {
        OutputEQ eq;
        eq.prepare (sampleRate);
        for (int i = 0; i < 16; ++i)
            settings.applyTo (eq, 512);
        juce::Random random (3);
        run (eq, random, settings);
        return run (eq, random, settings);
    };

    OutputEQ eq;
    eq.prepare (sampleRate);
    juce::Random random (3);
    for (int i = 0; i < 16; ++i)
        from.applyTo (eq, 512);
    run (eq, random, from);
    return { run (eq, random, to), std::max (steadyPeak (from), steadyPeak (to)) };
}

std::vector<float> lowPassCoefficients (const OutputEQ& eq)
{
    const auto& c = eq.getCoefficients (OutputEQ::Section::lowPass).coefficients;
    return { c.begin(), c.end() };
}

std::vector<float> lowPassDesignedAt (float frequency)
{
    OutputEQ eq;
    eq.prepare (sampleRate);
    Settings settings;
    for (int i = 0; i < 16; ++i)
    {
        settings.lowPass = frequency;
        settings.applyTo (eq, 512);
    }
    return lowPassCoefficients (eq);
}
} // namespace

// Without the glide these jumps peaked at 10 to 35 times the steady level.
// A narrow boost swept fast rings a little by nature: about twice its steady
// peak in short blocks.
TEST (OutputEQJump, LongMovesDoNotBurst)
{
    struct Jump
    {
        const char* name;
        Settings from, to;
    };
    const Jump jumps[] = {
        { "low-pass 15 kHz to 20 Hz", { 20, 1000, 0, 1, 15000 }, { 20, 1000, 0, 1, 20 } },
        { "low-pass 2 kHz to 40 Hz", { 20, 1000, 0, 1, 2000 }, { 20, 1000, 0, 1, 40 } },
        { "low-pass 20 Hz to 20 kHz", { 20, 1000, 0, 1, 20 }, { 20, 1000, 0, 1, 20000 } },
        { "high-pass 500 Hz to 20 Hz", { 500, 1000, 0, 1, 20000 }, { 20, 1000, 0, 1, 20000 } },
        { "narrow boost 8 kHz to 80 Hz", { 20, 8000, 12, 10, 20000 }, { 20, 80, 12, 10, 20000 } },
        { "narrow cut 8 kHz to 80 Hz", { 20, 8000, -12, 10, 20000 }, { 20, 80, -12, 10, 20000 } },
    };

    for (const int blockLength : { 1, 4, 32, 256, 4096 })
        for (const auto& jump : jumps)
        {
            const auto peaks = peaksAroundJump (jump.from, jump.to, blockLength);
            EXPECT_LT (peaks.afterJump, 3.0f * peaks.steady) << jump.name << ", blocks of " << blockLength;
        }
}

TEST (OutputEQJump, LongMovesGlideToTheirTarget)
{
    // An octave per update in blocks of 32 or more, a fraction of one in
    // shorter blocks; a move within that limit is designed at once.
    struct Case
    {
        float from, to;
        int blockLength;
        int updatesToArrive;
    };
    const Case cases[] = {
        { 20000.0f, 15000.0f, 512, 1 }, { 20000.0f, 10000.0f, 32, 1 },
        { 20000.0f, 1000.0f, 512, 5 }, // 10 k, 5 k, 2.5 k, 1.25 k, 1 k
        { 1000.0f, 8000.0f, 4096, 3 },  { 1000.0f, 2000.0f, 8, 4 }, // a quarter octave per update
        { 1000.0f, 2000.0f, 1, 32 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.from << " Hz to " << c.to << " Hz in blocks of " << c.blockLength);
        OutputEQ eq;
        eq.prepare (sampleRate);
        Settings settings;
        settings.lowPass = c.from;
        for (int i = 0; i < 16; ++i)
            settings.applyTo (eq, 512);
        juce::AudioBuffer<float> signal (2, 64);
        signal.clear();
        signal.setSample (0, 0, 1.0f);
        eq.process (signal);

        const auto target = lowPassDesignedAt (c.to);
        settings.lowPass = c.to;
        for (int i = 1; i < c.updatesToArrive; ++i)
        {
            settings.applyTo (eq, c.blockLength);
            EXPECT_NE (lowPassCoefficients (eq), target) << "arrived after " << i << " updates";
        }
        settings.applyTo (eq, c.blockLength);
        EXPECT_EQ (lowPassCoefficients (eq), target);
    }
}

TEST (OutputEQJump, SectionsAtRestTakeLongMovesAtOnce)
{
    OutputEQ eq;
    eq.prepare (sampleRate);
    Settings settings;
    settings.lowPass = 20.0f;
    settings.applyTo (eq, 1);
    EXPECT_EQ (lowPassCoefficients (eq), lowPassDesignedAt (20.0f));
}
