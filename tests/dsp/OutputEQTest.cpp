/*
 * Exercises OutputEQ from outside. Its static design functions return six raw biquad terms (b0,
 * b1, b2, a0, a1, a2). A prepared equaliser takes settings through update() with a block length,
 * filters buffers in process() and exposes each section's stored coefficient set. The helpers
 * reduce both forms to the same five a0-normalised numbers, so a design can be compared bit for
 * bit with what the equaliser stored. The tests cover closed-form accuracy, stability, clamping,
 * redesign tolerance, how filter states survive redesigns and prepare(), channel handling,
 * allocation on the audio path and non-finite settings.
 */
#include "dsp/OutputEQ.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
using Section = OutputEQ::Section;
using Design = OutputEQ::Design;

// Settings at the processor's defaults.
struct Bands
{
    // Field order matches the aggregate passed to OutputEQ::update: high-pass, low-mid frequency,
    // gain and Q, then low-pass; the high-mid section has no field here.
    float highPass = 150.0f, lowMidFreq = 400.0f, lowMidGain = 0.0f, lowMidQ = 1.0f, lowPass = 20000.0f;
};

// Every call is one update as if a block of blockLength samples followed; 512 keeps each step in
// the long-block regime.
void update (OutputEQ& eq, const Bands& b, int blockLength = 512)
{
    eq.update ({ b.highPass, b.lowMidFreq, b.lowMidGain, b.lowMidQ, b.lowPass }, blockLength);
}

// Enough updates for a move across the whole range to finish its glide.
void settle (OutputEQ& eq, const Bands& b)
{
    // Twenty hertz to twenty kilohertz is about ten octaves, so sixteen updates of 512 samples
    // leave room for a glide that moves at most an octave per update to arrive.
    for (int i = 0; i < 16; ++i)
        update (eq, b);
}

std::vector<float> coefficientsOf (const OutputEQ& eq, Section section)
{
    // JUCE keeps a biquad's five terms already divided by a0, in the order b0, b1, b2, a1, a2,
    // which is the order normalised() produces.
    const auto& c = eq.getCoefficients (section).coefficients;
    return { c.begin(), c.end() };
}

// Divided by a0 the way JUCE's coefficient sets do it: times its reciprocal.
std::vector<float> normalised (const Design& d)
{
    // Design index 3 is a0 and is dropped; multiplying by one reciprocal rather than dividing five
    // times keeps results identical to the stored floats, so EXPECT_EQ can compare them exactly.
    const float inverse = 1.0f / d[3];
    return { d[0] * inverse, d[1] * inverse, d[2] * inverse, d[4] * inverse, d[5] * inverse };
}

std::vector<float> noise (int length, unsigned seed)
{
    // A fixed seed gives the same samples on every run, and two calls with one seed give equal
    // vectors, which the channel tests rely on.
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> distribution (-0.5f, 0.5f);
    std::vector<float> v ((size_t) length);
    for (auto& x : v)
        x = distribution (random);
    return v;
}

juce::AudioBuffer<float> bufferOf (const std::vector<std::vector<float>>& channels)
{
    // Length comes from the first channel, so every inner vector must be at least that long or
    // copyFrom reads past its end.
    juce::AudioBuffer<float> buffer ((int) channels.size(), (int) channels.front().size());
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        buffer.copyFrom (c, 0, channels[(size_t) c].data(), buffer.getNumSamples());
    return buffer;
}

std::vector<float> channelOf (const juce::AudioBuffer<float>& buffer, int channel)
{
    const auto* p = buffer.getReadPointer (channel);
    return { p, p + buffer.getNumSamples() };
}

// Textbook bilinear biquads in double precision, written from the analogue
// prototypes rather than from the code under test.
std::vector<double> cookbook (Section kind, double f, double gainDb, double q, double fs)
{
    // For example, 1000 Hz at 48 kHz gives w ≈ 0.1309 rad, and with Q ≈ 0.707 alpha ≈ 0.0923.
    const double w = 2.0 * juce::MathConstants<double>::pi * f / fs;
    const double alpha = std::sin (w) / (2.0 * q);
    const double cw = std::cos (w);
    double b0, b1, b2, a0, a1, a2;
    if (kind == Section::highPass)
    {
        b0 = (1 + cw) / 2;
        b1 = -(1 + cw);
        b2 = (1 + cw) / 2;
        a0 = 1 + alpha;
        a1 = -2 * cw;
        a2 = 1 - alpha;
    }
    else if (kind == Section::lowPass)
    {
        b0 = (1 - cw) / 2;
        b1 = 1 - cw;
        b2 = (1 - cw) / 2;
        a0 = 1 + alpha;
        a1 = -2 * cw;
        a2 = 1 - alpha;
    }
    else
    {
        // A is the square root of the linear gain, so +6 dB gives A ≈ 1.41; at 0 dB A is 1 and
        // numerator equals denominator.
        const double A = std::pow (10.0, gainDb / 40.0);
        b0 = 1 + alpha * A;
        b1 = -2 * cw;
        b2 = 1 - alpha * A;
        a0 = 1 + alpha / A;
        a1 = -2 * cw;
        a2 = 1 - alpha / A;
    }
    // Same five-term order as normalised(), so actual[i] and expected[i] line up.
    return { b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0 };
}

TEST (OutputEQ, DesignsMatchTheirClosedForms)
{
    // Both pass designs are checked against the cookbook at this one Q; a different Q here would
    // make every pass case fail.
    const double passQ = 1.0 / 1.4144272;
    struct Case
    {
        Section kind;
        double f, gain, q, fs;
    };
    const Case cases[] = {
        { Section::highPass, 150, 0, passQ, 44100 },  { Section::highPass, 20, 0, passQ, 48000 },
        { Section::highPass, 500, 0, passQ, 192000 }, { Section::lowPass, 20000, 0, passQ, 44100 },
        { Section::lowPass, 1000, 0, passQ, 48000 },  { Section::lowMid, 400, 6, 1, 44100 },
        { Section::lowMid, 8000, -12, 10, 48000 },    { Section::lowMid, 80, 12, 0.1, 96000 },
    };

    for (const auto& c : cases)
    {
        // Frequency, gain and Q go in as float while the rate stays double, matching the design
        // functions' parameters.
        const auto design = c.kind == Section::highPass ? OutputEQ::designHighPass ((float) c.f, c.fs)
                            : c.kind == Section::lowPass
                                ? OutputEQ::designLowPass ((float) c.f, c.fs)
                                : OutputEQ::designPeak ((float) c.f, (float) c.gain, (float) c.q, c.fs);
        const auto actual = normalised (design);
        const auto expected = cookbook (c.kind, c.f, c.gain, c.q, c.fs);
        // Tolerance is relative for large coefficients and absolute below 1: a term near −1.9 may
        // be off by 3.8e-4, a term near 0.01 by 2e-4.
        for (size_t i = 0; i < 5; ++i)
            EXPECT_NEAR (actual[i], expected[i], 2.0e-4 * std::max (1.0, std::abs (expected[i])))
                << "kind " << (int) c.kind << " f " << c.f << " fs " << c.fs << " coefficient " << i;
    }
}

TEST (OutputEQ, PeakBelowTwoHertzIsDesignedAtTwo)
{
    // Designs clamp the bell frequency to 2 Hz before computing, so both calls must give identical
    // terms.
    EXPECT_EQ (OutputEQ::designPeak (0.5f, 6.0f, 1.0f, 48000.0), OutputEQ::designPeak (2.0f, 6.0f, 1.0f, 48000.0));
}

// A biquad is stable when both poles lie strictly inside the unit circle:
// |a2| < 1 and |a1| < 1 + a2 (after normalising by a0). Every design, at every
// end of its range and at every rate from 8 to 768 kHz, must be; near Nyquist
// the frequencies are held below it.
TEST (OutputEQ, EveryDesignIsStableAtEveryRate)
{
    const auto stable = [] (const Design& d)
    {
        const auto n = normalised (d);
        // Example: a1 = −1.99, a2 = 0.991 passes since 1.99 < 1.991; a2 ≥ 1 fails at once,
        // whatever a1 is.
        return std::abs (n[4]) < 1.0f && std::abs ((double) n[3]) < 1.0 + (double) n[4];
    };
    for (const double fs :
         { 8000.0, 11025.0, 16000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0, 768000.0 })
    {
        // At 8 kHz the 5, 8, 16 and 20 kHz cases lie at or above Nyquist, so they only pass if the
        // designs limit the frequency below it.
        for (const float f : { 20.0f, 80.0f, 500.0f, 3900.0f, 4000.0f, 5000.0f, 8000.0f, 16000.0f, 20000.0f })
        {
            const auto highPass = OutputEQ::designHighPass (f, fs), lowPass = OutputEQ::designLowPass (f, fs);
            EXPECT_TRUE (stable (highPass)) << "high-pass " << f << " at " << fs;
            EXPECT_TRUE (stable (lowPass)) << "low-pass " << f << " at " << fs;
            // Held poles keep the pass band's unity gain: Nyquist for the
            // high-pass, DC for the low-pass.
            const auto gainAt = [] (const Design& d, double z)
            {
                const auto n = normalised (d);
                // H is evaluated at real z = ±1, where z⁻¹ equals z and z⁻² is 1, so this
                // numerator and denominator are exact.
                return ((double) n[0] + z * n[1] + (double) n[2]) / (1.0 + z * n[3] + (double) n[4]);
            };
            EXPECT_NEAR (gainAt (highPass, -1.0), 1.0, 1.0e-3) << "high-pass " << f << " at " << fs;
            EXPECT_NEAR (gainAt (lowPass, 1.0), 1.0, 1.0e-3) << "low-pass " << f << " at " << fs;
            for (const float gain : { -12.0f, 0.0f, 12.0f })
                for (const float q : { 0.1f, 1.0f, 10.0f })
                    EXPECT_TRUE (stable (OutputEQ::designPeak (f, gain, q, fs)))
                        << "bell " << f << " Hz " << gain << " dB Q " << q << " at " << fs;
        }
    }
}

TEST (OutputEQ, DefaultsLeaveOnlyThePassFilters)
{
    OutputEQ eq;
    eq.prepare (44100.0);
    // Empty braces take the Bands defaults: 150 Hz high-pass, a 0 dB bell at 400 Hz and a 20 kHz
    // low-pass.
    update (eq, {});

    const std::vector<float> unity { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    // The high-mid section is checked too, though no setting reaches it, so it must also start
    // flat.
    for (auto section : { Section::lowMid, Section::highMid })
    {
        const auto c = coefficientsOf (eq, section);
        // A 0 dB bell has equal numerator and denominator.
        EXPECT_FLOAT_EQ (c[0], 1.0f);
        // At 0 dB b0 equals a0, so normalised b0 is 1; b1 and a1 are both −2cos(w)/a0, and b2 and
        // a2 agree likewise.
        EXPECT_FLOAT_EQ (c[1], c[3]);
        EXPECT_FLOAT_EQ (c[2], c[4]);
    }
    EXPECT_EQ (coefficientsOf (eq, Section::highPass), normalised (OutputEQ::designHighPass (150.0f, 44100.0)));
    EXPECT_EQ (coefficientsOf (eq, Section::lowPass), normalised (OutputEQ::designLowPass (20000.0f, 44100.0)));
}

TEST (OutputEQ, UpdateClampsSettings)
{
    struct Case
    {
        const char* name;
        Bands bands;
        Section section;
        Design expected;
    };
    // At 32 kHz the 0.49 fs limit is 15680 Hz, so a 20 kHz low-pass is pulled down to it; the
    // cases show the other limits: pass filters 20 to 500 Hz or 20 Hz up, gain ±12 dB, bell 80 to
    // 8000 Hz and Q 0.1 to 10.
    const double fs = 32000.0;
    const Case cases[] = {
        { "low-pass above 0.49 fs",
          { 150, 400, 0, 1, 20000 },
          Section::lowPass,
          OutputEQ::designLowPass (15680.0f, fs) },
        { "low-pass below 20", { 150, 400, 0, 1, 5 }, Section::lowPass, OutputEQ::designLowPass (20.0f, fs) },
        { "high-pass above 500", { 900, 400, 0, 1, 20000 }, Section::highPass, OutputEQ::designHighPass (500.0f, fs) },
        { "high-pass below 20", { 3, 400, 0, 1, 20000 }, Section::highPass, OutputEQ::designHighPass (20.0f, fs) },
        { "gain 15 dB", { 150, 400, 15, 1, 20000 }, Section::lowMid, OutputEQ::designPeak (400.0f, 12.0f, 1.0f, fs) },
        { "gain -30 dB",
          { 150, 400, -30, 1, 20000 },
          Section::lowMid,
          OutputEQ::designPeak (400.0f, -12.0f, 1.0f, fs) },
        { "bell frequency and Q",
          { 150, 20000, 3, 50, 20000 },
          Section::lowMid,
          OutputEQ::designPeak (8000.0f, 3.0f, 10.0f, fs) },
        { "bell low Q", { 150, 10, 3, 0.01f, 20000 }, Section::lowMid, OutputEQ::designPeak (80.0f, 3.0f, 0.1f, fs) },
    };

    for (const auto& c : cases)
    {
        OutputEQ eq;
        eq.prepare (fs);
        // Settling first lets any glide from the equaliser's start finish, so the stored set is
        // the final clamped design.
        settle (eq, c.bands);
        EXPECT_EQ (coefficientsOf (eq, c.section), normalised (c.expected)) << c.name;
    }

    // The 0.49 fs limit sits where the -3 dB point of the low-pass ends up.
    OutputEQ eq;
    eq.prepare (fs);
    update (eq, {});
    // With the defaults the 20 kHz low-pass is clamped to 15680 Hz, so this reads the response at
    // its own cut-off.
    const auto magnitude = eq.getCoefficients (Section::lowPass).getMagnitudeForFrequency (15680.0, fs);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (magnitude), -3.01, 0.05);
}

// The cases show the threshold: 0.005 Hz, 0.005 dB or 0.0005 in Q leave a section as it is, while
// about 0.01 Hz, 0.02 dB or 0.0011 in Q redesign it.
TEST (OutputEQ, RedesignsOnlyBeyondTolerance)
{
    // 150.01f is 150.009995: the nearest float that is a full 0.01 away is used.
    struct Case
    {
        const char* name;
        Bands small, large;
        Section section;
    };
    const Case cases[] = {
        { "high-pass", { 150.005f }, { 150.0101f }, Section::highPass },
        { "low-pass", { 150, 400, 0, 1, 10000.005f }, { 150, 400, 0, 1, 10000.02f }, Section::lowPass },
        { "bell gain", { 150, 400, 3.005f }, { 150, 400, 3.02f }, Section::lowMid },
        { "bell Q", { 150, 400, 3, 1.0005f }, { 150, 400, 3, 1.0011f }, Section::lowMid },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        OutputEQ eq;
        eq.prepare (48000.0);
        // Only the tested field has a fraction; rounding gives the base value (150 Hz, 10000 Hz, 3
        // dB or Q 1) that small and large are measured from.
        Bands start = c.small;
        // Settle the section at the nearby round value first.
        start.highPass = std::round (start.highPass);
        start.lowPass = std::round (start.lowPass);
        start.lowMidGain = std::round (start.lowMidGain);
        start.lowMidQ = std::round (start.lowMidQ);
        settle (eq, start);
        const auto settled = coefficientsOf (eq, c.section);

        // A move inside the tolerance must keep the coefficient set just compared, not merely a
        // close one.
        update (eq, c.small);
        EXPECT_EQ (coefficientsOf (eq, c.section), settled);

        update (eq, c.large);
        EXPECT_NE (coefficientsOf (eq, c.section), settled);
    }
}

TEST (OutputEQ, RedesignKeepsStatesAndPrepareClearsThem)
{
    const double fs = 48000.0;
    // Two different noise runs, so the second block cannot repeat the first and the carried states
    // show in the output.
    const auto first = noise (300, 1);
    const auto second = noise (300, 2);
    const Bands before { 200, 1000, 6, 2, 6000 };
    const Bands after { 300, 1000, -6, 2, 3000 };

    OutputEQ eq;
    eq.prepare (fs);
    settle (eq, before);
    auto block = bufferOf ({ first });
    // A single-channel buffer drives only the left filters, which the hand-built cascade below
    // stands in for.
    eq.process (block);
    update (eq, after);
    auto continued = bufferOf ({ second });
    eq.process (continued);

    // The same cascade built by hand: new coefficient sets, states untouched.
    using Filter = juce::dsp::IIR::Filter<float>;
    const auto make = [] (const Design& d)
    {
        // JUCE's six-value constructor divides by a0 itself; the filter's reference-counted
        // pointer takes the raw new object.
        return new OutputEQ::Coefficients (d[0], d[1], d[2], d[3], d[4], d[5]);
    };
    const auto designs = [&] (const Bands& b)
    {
        // Order must match the equaliser's cascade: high-pass, low-mid, a flat 4 kHz high-mid
        // bell, low-pass; any other order changes the output.
        return std::array<Design, 4> { OutputEQ::designHighPass (b.highPass, fs),
                                       OutputEQ::designPeak (b.lowMidFreq, b.lowMidGain, b.lowMidQ, fs),
                                       OutputEQ::designPeak (4000.0f, 0.0f, 1.0f, fs),
                                       OutputEQ::designLowPass (b.lowPass, fs) };
    };
    // Each filter holds its own state; reassigning coefficients leaves that state as it was.
    std::array<Filter, 4> cascade;
    const auto setAll = [&] (const Bands& b)
    {
        const auto d = designs (b);
        for (size_t s = 0; s < 4; ++s)
            cascade[s].coefficients = make (d[s]);
    };
    const auto run = [&] (const std::vector<float>& in)
    {
        std::vector<float> out;
        for (auto x : in)
        {
            for (auto& f : cascade)
                x = f.processSample (x);
            out.push_back (x);
        }
        return out;
    };

    // States are reset once, before the first block only, to match a freshly prepared equaliser.
    setAll (before);
    for (auto& f : cascade)
        f.reset();
    EXPECT_EQ (channelOf (block, 0), run (first));
    // No reset here: the second run continues from the states left by the first, as the
    // equaliser's must.
    setAll (after);
    EXPECT_EQ (channelOf (continued, 0), run (second));

    // A restarted cascade differs, so the comparison above did see the states.
    for (auto& f : cascade)
        f.reset();
    // If redesign had cleared states, this restarted run would match and the earlier equality
    // would prove nothing.
    EXPECT_NE (channelOf (continued, 0), run (second));

    // prepare() is what clears them.
    eq.prepare (fs);
    auto fresh = bufferOf ({ second });
    eq.process (fresh);
    for (auto& f : cascade)
        f.reset();
    // After prepare(), the equaliser's output equals a cascade started from zero under the after
    // settings it still holds.
    EXPECT_EQ (channelOf (fresh, 0), run (second));
}

TEST (OutputEQ, ChannelsBeyondTheFirstTwoAndMonoBuffers)
{
    // Four different noise channels, so any leak from one channel into another would change a
    // compared vector.
    const auto a = noise (256, 1), b = noise (256, 2), c = noise (256, 3), d = noise (256, 4);

    OutputEQ reference;
    reference.prepare (48000.0);
    update (reference, { 300, 1000, 6, 2, 3000 });
    auto stereo = bufferOf ({ a, b });
    reference.process (stereo);

    OutputEQ eq;
    eq.prepare (48000.0);
    update (eq, { 300, 1000, 6, 2, 3000 });
    auto quad = bufferOf ({ a, b, c, d });
    eq.process (quad);

    // Channels 0 and 1 must match a stereo run exactly, so extra channels neither share nor
    // disturb those filters.
    EXPECT_EQ (channelOf (quad, 0), channelOf (stereo, 0));
    EXPECT_EQ (channelOf (quad, 1), channelOf (stereo, 1));
    // Channels 2 and 3 must come back unchanged, sample for sample.
    EXPECT_EQ (channelOf (quad, 2), c);
    EXPECT_EQ (channelOf (quad, 3), d);

    // A mono block runs through the left filters only: a following stereo
    // block finds the right filters as fresh as a new equaliser's.
    OutputEQ monoFirst;
    monoFirst.prepare (48000.0);
    update (monoFirst, { 300, 1000, 6, 2, 3000 });
    auto mono = bufferOf ({ a });
    monoFirst.process (mono);
    EXPECT_EQ (channelOf (mono, 0), channelOf (stereo, 0));

    // Only channel 1 is compared; channel 0 carries c, which continues the left filters from a and
    // so cannot match.
    auto next = bufferOf ({ c, b });
    monoFirst.process (next);
    EXPECT_EQ (channelOf (next, 1), channelOf (stereo, 1));
}

TEST (OutputEQ, PassesSignalUnchangedBeforePrepare)
{
    // No prepare() call, so the equaliser has no rate; process() must leave every sample
    // unchanged.
    OutputEQ eq;
    const auto a = noise (128, 5), b = noise (128, 6);
    auto buffer = bufferOf ({ a, b });
    eq.process (buffer);
    EXPECT_EQ (channelOf (buffer, 0), a);
    EXPECT_EQ (channelOf (buffer, 1), b);
}

TEST (OutputEQ, AudioThreadWorkNeverAllocates)
{
    OutputEQ eq;
    eq.prepare (48000.0);
    auto buffer = bufferOf ({ noise (256, 1), noise (256, 2) });

    // Counts allocations made inside this scope on this thread, including any coefficient object
    // that process or update creates.
    ScopedAllocationCount allocations;
    for (int block = 0; block < 200; ++block)
    {
        // Over 200 updates every setting sweeps its whole range, so redesigns and glides both
        // happen without a new object.
        const float t = (float) block / 200.0f;
        eq.update (
            { 20.0f + 480.0f * t, 80.0f + 7000.0f * t, -12.0f + 24.0f * t, 0.1f + 9.0f * t, 20000.0f - 19000.0f * t },
            256);
        eq.process (buffer);
    }
    EXPECT_EQ (allocations.get(), 0u);

    // The counter itself works: a fresh coefficient object is seen.
    {
        ScopedAllocationCount control;
        // Creating a coefficient set must register, or a zero count above would say nothing.
        OutputEQ::Coefficients::Ptr made = new OutputEQ::Coefficients (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
        EXPECT_GT (control.get(), 0u);
    }
}

// A setting that is not a number is ignored: the last finite one stays the
// target, nothing NaN is designed or stored, and later moves still redesign.
TEST (OutputEQ, NonFiniteSettingsAreIgnored)
{
    // NaN and both infinities are each tried in each of the five fields, fifteen runs in all.
    const float bad[] = { std::nanf (""), INFINITY, -INFINITY };
    for (size_t field = 0; field < 5; ++field)
        for (const auto value : bad)
        {
            OutputEQ eq;
            eq.prepare (48000.0);
            Bands good;
            good.lowMidGain = 6.0f;
            settle (eq, good);
            // Three sections are snapshotted because those are the ones the five fields feed.
            const auto before = { coefficientsOf (eq, Section::highPass), coefficientsOf (eq, Section::lowMid),
                                  coefficientsOf (eq, Section::lowPass) };

            Bands poisoned = good;
            float* fields[] = { &poisoned.highPass, &poisoned.lowMidFreq, &poisoned.lowMidGain, &poisoned.lowMidQ,
                                &poisoned.lowPass };
            *fields[field] = value;
            // Settling with the bad value must leave every stored set bit-identical.
            settle (eq, poisoned);
            const auto after = { coefficientsOf (eq, Section::highPass), coefficientsOf (eq, Section::lowMid),
                                 coefficientsOf (eq, Section::lowPass) };
            EXPECT_TRUE (std::equal (before.begin(), before.end(), after.begin())) << field << " " << value;

            good.lowMidGain = -6.0f;
            settle (eq, good);
            // A finite move after the bad one must still land exactly on its design, so the bad
            // value did not stop redesign.
            EXPECT_EQ (coefficientsOf (eq, Section::lowMid),
                       normalised (OutputEQ::designPeak (400.0f, -6.0f, 1.0f, 48000.0)))
                << field << " " << value;
        }
}
} // namespace
