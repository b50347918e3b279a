/*
 * Checks DattorroPlate, a stereo plate reverb that processes left and right buffers in place. The
 * tests cover its delay lengths and first arrivals at 48 kHz, how each setter maps and clamps its
 * argument, width, reset and shared-buffer behaviour, and its output at extreme input levels. The
 * central test renders scripted scenarios through both DattorroPlate and the plain ReferencePlate,
 * using irregular blocks and settings changes between them, and requires bit-identical output. It
 * runs once with AVX2 allowed and once on the baseline path. Plates here get their size before
 * prepare and the remaining settings through apply, and modulationSine is checked separately
 * against the float nearest to the double-precision sine.
 */
#include "dsp/DattorroPlate.h"
#include "dsp/ModulationSine.h"
#include "tests/dsp/ReferencePlate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace
{
constexpr float workingSize = 1.3873616f;

// A pair of equal-length channel buffers, copied by value so each render works on its own copy.
struct Stereo
{
    std::vector<float> left, right;
};

// Left and right draw alternately from one seeded generator. The same seed gives the same pair,
// and the two channels still differ from each other.
Stereo noise (int length, float amplitude, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> distribution (-amplitude, amplitude);
    Stereo s { std::vector<float> ((size_t) length), std::vector<float> ((size_t) length) };
    for (size_t i = 0; i < (size_t) length; ++i)
    {
        s.left[i] = distribution (random);
        s.right[i] = distribution (random);
    }
    return s;
}

// A unit impulse at sample 0 on both channels, with zeros everywhere else.
Stereo impulse (int length)
{
    Stereo s { std::vector<float> ((size_t) length), std::vector<float> ((size_t) length) };
    s.left[0] = s.right[0] = 1.0f;
    return s;
}

// The defaults are the working settings most tests use. Field order matters because tests
// brace-initialise positionally: { workingSize, 12.0f } sets only size and decay.
struct Settings
{
    float size = workingSize;
    float decaySeconds = 3.0f;
    float lift = 0.0f;
    float glow = 1.0f;
    float bandwidth = 0.9999f;
    float preDelayMs = 0.0f;
    float width = 1.0f;
};

// The processor's order: size only when it moved, then the rest.
template <typename Plate>
void apply (Plate& plate, const Settings& s)
{
    plate.setSize (s.size);
    plate.setDecayTime (s.decaySeconds);
    // setDamping takes no argument. Its target depends on the prepared rate, as
    // DampingTargetDependsOnRate shows.
    plate.setDamping();
    plate.setLift (s.lift);
    plate.setGlow (s.glow);
    plate.setBandwidth (s.bandwidth);
    plate.setPreDelayMs (s.preDelayMs);
    plate.setWidth (s.width);
}

DattorroPlate preparedPlate (double sampleRate, const Settings& settings = {})
{
    DattorroPlate plate;
    // Size is set before prepare, as render does too, and apply then sets the same value again.
    plate.setSize (settings.size);
    plate.prepare (sampleRate);
    apply (plate, settings);
    return plate;
}

// Returns -1 when every sample is exactly zero.
int firstNonZero (const std::vector<float>& v)
{
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i] != 0.0f)
            return (int) i;
    return -1;
}

TEST (DattorroPlate, WorkingLengthsAt48k)
{
    using L = DattorroPlate::Line;
    // Lengths are in samples, for workingSize prepared at 48 kHz.
    const std::pair<L, int> expected[] = {
        { L::inputDiffuser1, 318 }, { L::inputDiffuser2, 239 }, { L::inputDiffuser3, 848 }, { L::inputDiffuser4, 620 },
        { L::tankAllpass1, 1504 },  { L::tankDelay1, 9964 },    { L::tankAllpass2, 4028 },  { L::tankDelay2, 8324 },
        { L::tankAllpass3, 2032 },  { L::tankDelay3, 9436 },    { L::tankAllpass4, 5943 },  { L::tankDelay4, 7078 },
    };

    const auto plate = preparedPlate (48000.0);
    for (const auto& [line, length] : expected)
        EXPECT_EQ (plate.getWorkingLength (line), length) << "line " << (int) line;
}

TEST (DattorroPlate, FirstArrivalsFollowTheShortestTaps)
{
    auto plate = preparedPlate (48000.0);
    auto signal = impulse (400);
    // With pre-delay 0, each output stays exactly zero until its shortest tap is reached: sample
    // 217 on the left and 271 on the right.
    plate.process (signal.left.data(), signal.right.data(), 400);

    EXPECT_EQ (firstNonZero (signal.left), 217);
    EXPECT_EQ (firstNonZero (signal.right), 271);
}

TEST (DattorroPlate, DecayTimeGivesGainPerPass)
{
    // Decay time maps to the feedback gain per tank pass. Longer decay brings the gain nearer 1: 3
    // s gives 0.6588, 12 s gives 0.9009, and 0.001 s gives exactly 0.
    const std::pair<float, float> cases[] = {
        { 3.0f, 0.6588f }, { 12.0f, 0.9009f }, { 0.3f, 0.0154f }, { 1000.0f, 0.9899f }, { 0.001f, 0.0f }
    };
    auto plate = preparedPlate (48000.0);
    for (const auto& [seconds, gain] : cases)
    {
        plate.setDecayTime (seconds);
        EXPECT_NEAR (plate.getDecayTarget(), gain, 1.0e-4f) << seconds << " s";
    }
    // Checked again with exact equality, because the tolerance above would also accept a tiny
    // non-zero gain.
    plate.setDecayTime (0.001f);
    EXPECT_EQ (plate.getDecayTarget(), 0.0f);
}

TEST (DattorroPlate, DampingTargetDependsOnRate)
{
    EXPECT_NEAR (preparedPlate (48000.0).getDampingTarget(), 0.899f, 1.0e-3f);
    // The settings are the same but the rate differs: 0.899 at 48 kHz and 0.920 at 44.1 kHz.
    EXPECT_NEAR (preparedPlate (44100.0).getDampingTarget(), 0.920f, 1.0e-3f);
}

TEST (DattorroPlate, SettersClampTheirArguments)
{
    struct Case
    {
        const char* name;
        std::function<void (DattorroPlate&)> set;
        std::function<float (const DattorroPlate&)> get;
        float expected;
        float tolerance;
    };
    // Each factory captures its value and returns a setter, so every case is a setter and getter
    // pair applied to one shared plate.
    const auto lift = [] (float v)
    {
        return [v] (DattorroPlate& p)
        {
            p.setLift (v);
        };
    };
    const auto glow = [] (float v)
    {
        return [v] (DattorroPlate& p)
        {
            p.setGlow (v);
        };
    };
    const auto bandwidth = [] (float v)
    {
        return [v] (DattorroPlate& p)
        {
            p.setBandwidth (v);
        };
    };
    const auto preDelay = [] (float v)
    {
        return [v] (DattorroPlate& p)
        {
            p.setPreDelayMs (v);
        };
    };
    const auto liftAmount = [] (const DattorroPlate& p)
    {
        return p.getLiftAmount();
    };
    const auto glowAmount = [] (const DattorroPlate& p)
    {
        return p.getGlowAmount();
    };
    const auto bandwidthValue = [] (const DattorroPlate& p)
    {
        return p.getBandwidth();
    };
    const auto preDelaySamples = [] (const DattorroPlate& p)
    {
        return (float) p.getPreDelaySamples();
    };

    // Cases run in order on one plate, and each getter reads only what its own setter changes.
    // Out-of-range values land on the ends: lift above 1 reads as 1, glow below 0 as glow 0, and
    // bandwidth clamps to 0.1 and 0.9999. Pre-delay is 48 samples per millisecond, so 10 ms gives
    // 480, anything from 200 ms up gives 9600, and negative values give 0.
    const Case cases[] = {
        { "lift 0", lift (0.0f), liftAmount, 0.0f, 0.0f },
        { "lift 0.5", lift (0.5f), liftAmount, 0.536f, 1.0e-3f },
        { "lift 1", lift (1.0f), liftAmount, 0.928f, 1.0e-3f },
        { "lift above 1", lift (3.0f), liftAmount, 0.928f, 1.0e-3f },
        { "lift below 0", lift (-1.0f), liftAmount, 0.0f, 0.0f },
        { "glow 0", glow (0.0f), glowAmount, 0.996f, 1.0e-3f },
        { "glow 0.5", glow (0.5f), glowAmount, 0.934f, 1.0e-3f },
        { "glow 1", glow (1.0f), glowAmount, 0.0f, 0.0f },
        { "glow below 0", glow (-2.0f), glowAmount, 0.996f, 1.0e-3f },
        { "bandwidth 0.05", bandwidth (0.05f), bandwidthValue, 0.1f, 0.0f },
        { "bandwidth 0.5", bandwidth (0.5f), bandwidthValue, 0.5f, 0.0f },
        { "bandwidth 1", bandwidth (1.0f), bandwidthValue, 0.9999f, 0.0f },
        { "pre-delay 10 ms", preDelay (10.0f), preDelaySamples, 480.0f, 0.0f },
        { "pre-delay 200 ms", preDelay (200.0f), preDelaySamples, 9600.0f, 0.0f },
        { "pre-delay 250 ms", preDelay (250.0f), preDelaySamples, 9600.0f, 0.0f },
        { "pre-delay negative", preDelay (-5.0f), preDelaySamples, 0.0f, 0.0f },
    };

    auto plate = preparedPlate (48000.0);
    for (const auto& c : cases)
    {
        c.set (plate);
        EXPECT_NEAR (c.get (plate), c.expected, c.tolerance) << c.name;
    }
}

TEST (DattorroPlate, WidthZeroCollapsesToMid)
{
    const auto input = noise (4000, 0.5f, 7);

    auto wide = preparedPlate (48000.0);
    auto wideOut = input;
    wide.process (wideOut.left.data(), wideOut.right.data(), 4000);

    // Width 0 is passed through the same settings, so width is the only difference from the wide
    // plate.
    Settings monoSettings;
    monoSettings.width = 0.0f;
    auto mono = preparedPlate (48000.0, monoSettings);
    auto monoOut = input;
    mono.process (monoOut.left.data(), monoOut.right.data(), 4000);

    for (size_t i = 0; i < 4000; ++i)
    {
        // Left and right must be identical, and each must equal the mid of the wide output within
        // 1e-6.
        ASSERT_EQ (monoOut.left[i], monoOut.right[i]) << i;
        ASSERT_NEAR (monoOut.left[i], 0.5f * (wideOut.left[i] + wideOut.right[i]), 1.0e-6f) << i;
    }
    // Guards against the wide output already being mono, which would make the checks above
    // trivial.
    EXPECT_NE (wideOut.left, wideOut.right);
}

TEST (DattorroPlate, ResetLeavesExactSilence)
{
    // A 12 s decay leaves a long tail, so any state surviving reset would show up in the 30000
    // silent samples after it.
    auto plate = preparedPlate (48000.0, { workingSize, 12.0f });
    auto loud = noise (20000, 1.0f, 3);
    plate.process (loud.left.data(), loud.right.data(), 20000);

    plate.reset();
    std::vector<float> left (30000), right (30000);
    plate.process (left.data(), right.data(), 30000);

    EXPECT_EQ (firstNonZero (left), -1);
    EXPECT_EQ (firstNonZero (right), -1);
}

TEST (DattorroPlate, EqualInputsGiveDifferentSidesAndSharedChannelGetsRight)
{
    auto input = noise (6000, 0.5f, 11);
    // Identical channels go in, yet the output sides must still differ at most samples.
    input.right = input.left;

    auto stereo = preparedPlate (48000.0);
    auto out = input;
    stereo.process (out.left.data(), out.right.data(), 6000);

    int differing = 0;
    for (size_t i = 0; i < 6000; ++i)
        differing += out.left[i] != out.right[i] ? 1 : 0;
    // More than 5000 of the 6000 samples must differ.
    EXPECT_GT (differing, 5000);

    // One buffer for both sides ends up holding the right output.
    auto shared = preparedPlate (48000.0);
    // When one buffer is passed for both sides, it ends up holding the right output, matching the
    // stereo run's right channel bit for bit.
    auto mono = input.left;
    shared.process (mono.data(), mono.data(), 6000);
    EXPECT_EQ (mono, out.right);
}

TEST (DattorroPlate, ProcessBeforePrepareLeavesInputAlone)
{
    // This plate is never prepared, so process must leave both buffers exactly as they were.
    DattorroPlate plate;
    auto signal = noise (64, 0.5f, 5);
    const auto original = signal;
    plate.process (signal.left.data(), signal.right.data(), 64);
    EXPECT_EQ (signal.left, original.left);
    EXPECT_EQ (signal.right, original.right);
}

//==============================================================================
// The optimised plate against the plain reference, over whole renders.

struct Change
{
    int atSample;
    Settings settings;
    double prepareAt = 0.0; // non-zero: prepare again at this rate first (settings then reapplied)
};

struct Scenario
{
    const char* name;
    double sampleRate;
    Stereo input;
    std::vector<Change> changes;
    bool oneChannel = false; // left and right are the same buffer
};

template <typename Plate>
Stereo render (const Scenario& scenario)
{
    Plate plate;
    // changes must not be empty. The size of its first entry is set before prepare, as
    // preparedPlate does.
    plate.setSize (scenario.changes.front().settings.size);
    plate.prepare (scenario.sampleRate);

    auto out = scenario.input;
    const int length = (int) out.left.size();
    // Irregular blocks, so per-block setup and state hand-over are exercised.
    const int blockPattern[] = { 1, 7, 256, 64, 513, 3, 1024 };
    size_t nextChange = 0;
    int position = 0;
    for (size_t block = 0; position < length; ++block)
    {
        // At most one change is applied per block, at the first block start at or after atSample,
        // so a change can land later than its sample. Blocks start at 0, 1, 8, 264, 328, 841, 844
        // and 1868, then repeat with a period of 1868. Both plate types get the same blocks, so
        // they see each change at the same sample.
        if (nextChange < scenario.changes.size() && position >= scenario.changes[nextChange].atSample)
        {
            const auto& change = scenario.changes[nextChange++];
            if (change.prepareAt > 0.0)
                plate.prepare (change.prepareAt);
            else
                apply (plate, change.settings);
        }

        // The last block is cut to whatever remains of the input.
        const int n = std::min (blockPattern[block % std::size (blockPattern)], length - position);
        // With oneChannel set, both sides point at the left buffer, so out.right stays an
        // untouched copy of the input.
        float* right = scenario.oneChannel ? out.left.data() : out.right.data();
        plate.process (out.left.data() + position, right + position, n);
        position += n;
    }
    return out;
}

float peak (const std::vector<float>& v)
{
    float p = 0.0f;
    for (auto x : v)
        p = std::max (p, std::abs (x));
    return p;
}

// The optimised plate works through a block stage by stage in runs, with a
// sine evaluated in double precision; every operation on a sample is still
// the one the plain loop does, in the same order, so the renders agree bit
// for bit, with the reference taking the float nearest to the true sine.
TEST (DattorroPlate, MatchesPlainReferenceRenders)
{
    // extreme, small and tiny fill Settings positionally: size, decay, lift, glow, bandwidth,
    // pre-delay, width. Some values sit on or beyond the clamp limits tested above, such as decay
    // 0.001, bandwidth 0.05 and pre-delay 200.
    Settings working;
    Settings extreme { 2.0f, 1000.0f, 1.0f, 0.0f, 1.0f, 200.0f, 1.7f };
    Settings small { 0.5f, 0.001f, 0.3f, 0.7f, 0.05f, 3.0f, -0.5f };
    Settings tiny { 0.01f, 2.0f, 0.0f, 1.0f, 0.9999f, 0.0f, 1.0f }; // every delay near its floor of 1
    Settings longTail = working;
    longTail.decaySeconds = 20.0f;
    longTail.preDelayMs = 37.5f;
    longTail.lift = 0.4f;
    longTail.glow = 0.2f;
    longTail.bandwidth = 0.6f;
    Settings highPreDelay = working;
    highPreDelay.preDelayMs = 200.0f;

    // An amplitude of 4 is far above full scale.
    auto loud = noise (30000, 4.0f, 21);
    auto burst = noise (30000, 0.5f, 22);
    // The burst is noise for 2000 samples and silence after that, so the size changes at 6000 and
    // 15000 act on a decaying tail.
    std::fill (burst.left.begin() + 2000, burst.left.end(), 0.0f);
    std::fill (burst.right.begin() + 2000, burst.right.end(), 0.0f);

    const Scenario scenarios[] = {
        { "impulse 48k", 48000.0, impulse (48000), { { 0, working } } },
        { "impulse 8k", 8000.0, impulse (16000), { { 0, working } } },
        { "impulse 192k", 192000.0, impulse (96000), { { 0, working } } },
        { "noise 48k, decay and colour moving",
          48000.0,
          noise (40000, 0.5f, 1),
          { { 0, working }, { 10000, longTail }, { 10100, working }, { 25000, longTail } } },
        { "loud input 44.1k", 44100.0, loud, { { 0, longTail } } },
        { "extreme 192k", 192000.0, noise (60000, 0.5f, 2), { { 0, extreme } } },
        { "size changes at 8k", 8000.0, burst, { { 0, small }, { 6000, extreme }, { 15000, working } } },
        { "delays at their floor", 8000.0, noise (5000, 0.5f, 4), { { 0, tiny } } },
        { "re-prepared at a lower rate",
          96000.0,
          noise (30000, 0.5f, 3),
          { { 0, highPreDelay }, { 12000, highPreDelay, 8000.0 } } },
        { "one channel for both sides", 44100.0, noise (20000, 0.5f, 5), { { 0, longTail } }, true },
    };

    // Both compiled copies of the plate (the AVX2 one only where the
    // processor has it; elsewhere both passes run the baseline).
    for (const bool avx2 : { true, false })
    {
        SCOPED_TRACE (avx2 ? "AVX2 allowed" : "baseline only");
        // allowAvx2 is a global switch. It is set back to true after the loop, so later tests run
        // with AVX2 allowed.
        DattorroPlate::allowAvx2 (avx2);

        for (const auto& scenario : scenarios)
        {
            SCOPED_TRACE (scenario.name);
            const auto expected = render<ReferencePlate> (scenario);
            const auto actual = render<DattorroPlate> (scenario);

            // A silent reference would make the sample-by-sample equality trivial.
            ASSERT_GT (peak (expected.left), 0.0f);
            for (size_t i = 0; i < expected.left.size(); ++i)
            {
                // ASSERT_EQ on floats requires exact equality, with no tolerance.
                ASSERT_EQ (actual.left[i], expected.left[i]) << "left " << i;
                ASSERT_EQ (actual.right[i], expected.right[i]) << "right " << i;
            }
        }
    }
    DattorroPlate::allowAvx2 (true);
}

// The oscillators' sine against the float nearest to the true sine: a sweep
// through every 4099th float of [0, 2π] (and the float just past it, which
// the oscillators can reach), and every phase the three oscillators visit in
// their first minutes at the lowest and highest rates.
TEST (DattorroPlate, ModulationSineIsTheNearestFloatToTheSine)
{
    const auto nearest = [] (float phase)
    {
        return (float) std::sin ((double) phase);
    };
    // The float just above 2π, which is the last phase the sweep covers.
    const float top = std::nextafter (juce::MathConstants<float>::twoPi, 10.0f);

    // For non-negative floats, the bit pattern read as an unsigned integer grows with the value.
    // Stepping the bits by 4099 therefore walks [0, top] in ascending order.
    std::uint32_t first, last;
    const float zero = 0.0f;
    std::memcpy (&first, &zero, sizeof first);
    std::memcpy (&last, &top, sizeof last);
    for (std::uint32_t bits = first; bits <= last; bits += 4099)
    {
        float phase;
        std::memcpy (&phase, &bits, sizeof phase);
        ASSERT_EQ (modulationSine (phase), nearest (phase)) << phase;
    }
    ASSERT_EQ (modulationSine (top), nearest (top));

    // Each increment is 2π·f/rate with f of 0.1, 0.073 and 0.137. The loop runs 20 × rate steps,
    // so it covers 20 seconds at each rate. The phase wraps by one 2π only when it exceeds 2π, so
    // values just past 2π occur.
    for (const double rate : { 8000.0, 192000.0 })
    {
        const float omega = juce::MathConstants<float>::twoPi / (float) rate;
        for (const float increment : { 0.1f * omega, 0.073f * omega, 0.137f * omega })
        {
            float phase = 0.0f;
            for (int i = 0; i < (int) rate * 20; ++i)
            {
                phase += increment;
                if (phase > juce::MathConstants<float>::twoPi)
                    phase -= juce::MathConstants<float>::twoPi;
                ASSERT_EQ (modulationSine (phase), nearest (phase)) << phase;
            }
        }
    }
}
} // namespace

// Far above full scale the level follower's factor stops at zero: the tank
// gain never goes negative (its square root would be NaN), the plate keeps
// answering, and its output stays within a fixed multiple of the input.
TEST (DattorroPlate, InputFarAboveFullScaleStaysFiniteAndAudible)
{
    for (const float levelDb : { 18.0f, 24.0f, 60.0f, 120.0f })
    {
        // Converts dB to linear gain: 18 dB gives about 7.94, 60 dB gives 1000 and 120 dB gives
        // 1e6.
        const float peak = std::pow (10.0f, levelDb / 20.0f);
        auto plate = preparedPlate (48000.0, { workingSize, 12.0f });
        auto signal = noise (48000, peak, 5);
        plate.process (signal.left.data(), signal.right.data(), (int) signal.left.size());

        float outputPeak = 0.0f;
        for (const auto* channel : { &signal.left, &signal.right })
            for (const auto x : *channel)
            {
                ASSERT_TRUE (std::isfinite (x)) << levelDb << " dBFS";
                outputPeak = std::max (outputPeak, std::abs (x));
            }
        // The output peak must stay between 0.01 and 8 times the input peak, bounded yet not
        // silenced.
        EXPECT_LE (outputPeak, 8.0f * peak) << levelDb << " dBFS";
        EXPECT_GE (outputPeak, 0.01f * peak) << levelDb << " dBFS";
    }
}
