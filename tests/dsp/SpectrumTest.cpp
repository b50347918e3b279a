#include "core/Parameters.h"
#include "core/PluginProcessor.h"
#include "dsp/SpectrumAnalyser.h"
#include "dsp/SpectrumTap.h"
#include "tests/support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
std::vector<float> logFrequencies (int count)
{
    std::vector<float> frequencies ((size_t) count);
    for (int i = 0; i < count; ++i)
        frequencies[(size_t) i] = 20.0f * std::pow (1000.0f, (float) i / (float) (count - 1));
    return frequencies;
}

float levelNear (const SpectrumAnalyser& analyser, float frequency)
{
    const auto& frequencies = analyser.getFrequencies();
    const auto nearest =
        std::min_element (frequencies.begin(), frequencies.end(),
                          [frequency] (float a, float b)
                          { return std::abs (std::log (a / frequency)) < std::abs (std::log (b / frequency)); });
    return analyser.getLevels()[(size_t) (nearest - frequencies.begin())];
}

std::vector<float> sine (double frequency, double sampleRate, int length, float amplitude)
{
    std::vector<float> samples ((size_t) length);
    for (int i = 0; i < length; ++i)
        samples[(size_t) i] =
            amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate);
    return samples;
}
} // namespace

TEST (SpectrumTap, KeepsOrderAcrossTheWrapAndDropsWhatDoesNotFit)
{
    SpectrumTap tap;
    std::vector<float> left (SpectrumTap::capacity + 100), right (left.size()), out (left.size());
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = (float) i;
        right[i] = (float) i + 2.0f; // the mono mix is i + 1
    }

    // Wrap the write position first, then overfill.
    tap.push (left.data(), right.data(), 1000);
    ASSERT_EQ (tap.pull (out.data(), 1000), 1000);
    tap.push (left.data(), right.data(), (int) left.size());

    const auto kept = tap.getNumWaiting();
    EXPECT_EQ (kept, SpectrumTap::capacity - 1);
    ASSERT_EQ (tap.pull (out.data(), (int) out.size()), kept);
    for (int i = 0; i < kept; ++i)
        ASSERT_EQ (out[(size_t) i], (float) i + 1.0f) << i;

    tap.push (left.data(), right.data(), 1);
    tap.discardWaiting();
    EXPECT_EQ (tap.getNumWaiting(), 0);
}

TEST (SpectrumTap, ProcessorCopiesTheWetOutputOnlyWhileListenedToAndSoundsTheSame)
{
    // A bell boost keeps the equaliser's full path busy.
    const auto input = harness::makeNoise (2, 48000, 0.5f, 5);
    juce::AudioBuffer<float> outputs[2];

    for (const auto listening : { false, true })
    {
        LumivelleProcessor processor;
        processor.prepareToPlay (48000.0, 512);
        harness::setParameter (processor, ParameterIDs::eqLowMidGain, 6.0f);
        harness::setParameter (processor, ParameterIDs::dryWet, 60.0f);
        auto& tap = processor.getSpectrumTap();
        if (listening)
            tap.addListener();

        std::vector<float> pulled (SpectrumTap::capacity);
        outputs[listening] = harness::renderInBlocks (processor, input, 512);
        // Nobody read during the second: the FIFO holds its first part.
        EXPECT_EQ (tap.pull (pulled.data(), SpectrumTap::capacity), listening ? SpectrumTap::capacity - 1 : 0);
        EXPECT_EQ (tap.getSampleRate(), 48000.0);
    }

    // Listening takes the unfused equaliser path; the sound must not change.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (outputs[0].getSample (c, i), outputs[1].getSample (c, i)) << c << ", " << i;
}

namespace
{
// Feeds samples in the panel's ticks of 1/30 s, analysing after each. The
// first window's worth goes in before the first analysis, so what is read is
// the steady signal rather than its onset (which is broadband).
void feedInTicks (SpectrumAnalyser& analyser, const float* samples, int length)
{
    const auto tick = static_cast<int> (analyser.getSampleRate() / 30.0);
    const auto first = std::min (length, SpectrumAnalyser::fftSize);
    analyser.push (samples, first);
    for (int start = first; start < length; start += tick)
    {
        analyser.push (samples + start, std::min (tick, length - start));
        analyser.update (1.0f / 30.0f);
    }
}

size_t loudestPoint (const SpectrumAnalyser& analyser)
{
    const auto& levels = analyser.getLevels();
    return (size_t) (std::max_element (levels.begin(), levels.end()) - levels.begin());
}
} // namespace

TEST (SpectrumAnalyser, SineReadsItsLevelInDecibelsFullScaleAtItsFrequency)
{
    struct Case
    {
        double rate, frequency;
        float amplitude;
    };
    const Case cases[] {
        { 48000.0, 1000.0, 0.5f }, // -6 dBFS
        { 44100.0, 1000.0, 0.5f },
        { 96000.0, 1000.0, 0.5f },
        { 48000.0, 1000.0 + 0.5 * 48000.0 / SpectrumAnalyser::fftSize, 0.5f }, // halfway between two bins
        { 48000.0, 63.0, 0.1f }, // -20 dBFS, where display points are closer than bins
        { 48000.0, 12345.0, 0.25f }, // where many bins share a display point
    };
    for (const auto& c : cases)
    {
        SpectrumAnalyser analyser (logFrequencies (256));
        analyser.prepare (c.rate);
        const auto samples = sine (c.frequency, c.rate, (int) c.rate, c.amplitude);
        feedInTicks (analyser, samples.data(), (int) samples.size());

        const auto peak = loudestPoint (analyser);
        const auto expectedDb = 20.0f * std::log10 (c.amplitude);
        EXPECT_LT (std::abs (std::log2 (analyser.getFrequencies()[peak] / c.frequency)), 1.0 / 6.0) << c.frequency;
        EXPECT_NEAR (analyser.getLevels()[peak], expectedDb, 1.5f) << c.rate << " Hz rate, " << c.frequency;
        // Far from it: two octaves up, and two down where that is more than
        // a few bins away (a bin is 12 Hz at 48 kHz).
        EXPECT_LT (levelNear (analyser, (float) c.frequency * 4.0f), expectedDb - 60.0f) << c.frequency;
        if (c.frequency > 200.0)
        {
            EXPECT_LT (levelNear (analyser, (float) c.frequency / 4.0f), expectedDb - 60.0f) << c.frequency;
        }
    }
}

TEST (SpectrumAnalyser, WhiteNoiseReadsFlat)
{
    SpectrumAnalyser analyser (logFrequencies (256));
    analyser.prepare (48000.0);
    // -20 dBFS: peaks of a full-scale sine's RMS, 0.1 * sqrt 2.
    auto noise = harness::makeNoise (1, 3 * 48000, 1.0f, 9);
    const auto rms = noise.getRMSLevel (0, 0, noise.getNumSamples());
    noise.applyGain (0.1f * std::sqrt (2.0f) / rms);
    feedInTicks (analyser, noise.getReadPointer (0), noise.getNumSamples());

    // Every display point from 100 Hz to 10 kHz, and their means over each
    // third of an octave.
    const auto& frequencies = analyser.getFrequencies();
    const auto& levels = analyser.getLevels();
    float lowest = 0.0f, highest = -200.0f, lowestMean = 0.0f, highestMean = -200.0f;
    for (float centre = 100.0f; centre <= 10000.0f; centre *= std::pow (2.0f, 1.0f / 3.0f))
    {
        double sum = 0.0;
        int count = 0;
        for (size_t i = 0; i < frequencies.size(); ++i)
            if (frequencies[i] >= centre / 1.1225f && frequencies[i] < centre * 1.1225f)
            {
                sum += levels[i];
                ++count;
                lowest = std::min (lowest, levels[i]);
                highest = std::max (highest, levels[i]);
            }
        lowestMean = std::min (lowestMean, (float) (sum / count));
        highestMean = std::max (highestMean, (float) (sum / count));
    }
    EXPECT_LT (highestMean - lowestMean, 3.0f);
    EXPECT_LT (highest - lowest, 6.0f);
}

TEST (SpectrumAnalyser, SilenceDCAndNonFiniteInputReadTheFloorAndAFullScaleSquareStaysInRange)
{
    SpectrumAnalyser analyser (logFrequencies (128));
    analyser.prepare (48000.0);
    const auto atFloor = [&analyser]
    {
        return std::all_of (analyser.getLevels().begin(), analyser.getLevels().end(),
                            [] (float level) { return level == SpectrumAnalyser::floorDb; });
    };

    std::vector<float> input (48000, 0.0f);
    feedInTicks (analyser, input.data(), (int) input.size());
    EXPECT_TRUE (atFloor()) << "silence";

    std::fill (input.begin(), input.end(), 1.0f);
    feedInTicks (analyser, input.data(), (int) input.size());
    EXPECT_TRUE (atFloor()) << "DC";

    analyser.clear();
    std::fill (input.begin(), input.end(), std::numeric_limits<float>::quiet_NaN());
    input[7] = std::numeric_limits<float>::infinity();
    feedInTicks (analyser, input.data(), (int) input.size());
    EXPECT_TRUE (atFloor()) << "not finite";

    // A full-scale square wave: its fundamental at 4/pi of full scale, its
    // odd harmonics below, nothing above.
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = (i / 24) % 2 == 0 ? 1.0f : -1.0f; // 1 kHz
    feedInTicks (analyser, input.data(), (int) input.size());
    EXPECT_NEAR (analyser.getLevels()[loudestPoint (analyser)],
                 20.0f * std::log10 (4.0f / juce::MathConstants<float>::pi), 1.0f);
    EXPECT_NEAR (levelNear (analyser, 3000.0f), 20.0f * std::log10 (4.0f / 3.0f / juce::MathConstants<float>::pi),
                 1.5f);
}

TEST (SpectrumAnalyser, LevelsFollowTheAverageAndPeaksFallAtTheirRate)
{
    SpectrumAnalyser analyser (logFrequencies (64));
    analyser.prepare (48000.0);
    const auto samples = sine (1000.0, 48000.0, 48000, 0.5f);
    feedInTicks (analyser, samples.data(), (int) samples.size());
    const auto loud = levelNear (analyser, 1000.0f);

    std::vector<float> silence (SpectrumAnalyser::fftSize, 0.0f);
    analyser.push (silence.data(), (int) silence.size());
    analyser.update (0.5f);

    // The history is silence now: the power average decays with its time
    // constant, the peak falls at its rate.
    const auto index = (size_t) (std::find_if (analyser.getFrequencies().begin(), analyser.getFrequencies().end(),
                                               [] (float f) { return f >= 1000.0f; })
                                 - analyser.getFrequencies().begin());
    const auto decayDb = 10.0f * std::log10 (std::exp (-0.5f / SpectrumAnalyser::averagingSeconds));
    EXPECT_NEAR (analyser.getLevels()[index], loud + decayDb, 1.0f);
    EXPECT_NEAR (analyser.getPeaks()[index], loud - 0.5f * SpectrumAnalyser::peakFallDbPerSecond, 1.0f);
}
