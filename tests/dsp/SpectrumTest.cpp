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

TEST (SpectrumAnalyser, SineLandsInItsSixthOctaveAtItsLevel)
{
    for (const auto rate : { 44100.0, 96000.0 })
    {
        SpectrumAnalyser analyser (logFrequencies (256));
        analyser.prepare (rate);
        const auto samples = sine (1000.0, rate, 8192, 1.0f);
        analyser.push (samples.data(), (int) samples.size());
        analyser.update (0.033f);

        EXPECT_NEAR (levelNear (analyser, 1000.0f), -3.0f, 0.5f) << rate;
        EXPECT_LT (levelNear (analyser, 250.0f), -60.0f) << rate;
        EXPECT_LT (levelNear (analyser, 4000.0f), -60.0f) << rate;
    }
}

TEST (SpectrumAnalyser, WhiteNoiseRisesThreeDecibelsPerOctave)
{
    SpectrumAnalyser analyser (logFrequencies (256));
    analyser.prepare (48000.0);
    const auto noise = harness::makeNoise (1, 65536, 0.5f, 9);
    // One push larger than the window: only the latest window counts.
    analyser.push (noise.getReadPointer (0), noise.getNumSamples());
    analyser.update (0.033f);
    // Averaged over an octave of display points, so one window's scatter
    // does not decide it.
    const auto octaveMean = [&analyser] (float centre)
    {
        double sum = 0.0;
        int count = 0;
        for (size_t i = 0; i < analyser.getFrequencies().size(); ++i)
            if (const auto f = analyser.getFrequencies()[i]; f >= centre / 1.4142f && f <= centre * 1.4142f)
            {
                sum += analyser.getLevels()[i];
                ++count;
            }
        return sum / count;
    };
    EXPECT_NEAR (octaveMean (8000.0f) - octaveMean (1000.0f), 9.0, 1.5);
}

TEST (SpectrumAnalyser, LevelsFallQuicklyPeaksSlowlyAndNonFiniteInputIsSilence)
{
    SpectrumAnalyser analyser (logFrequencies (64));
    analyser.prepare (48000.0);
    const auto samples = sine (1000.0, 48000.0, 4096, 0.5f);
    analyser.push (samples.data(), 4096);
    analyser.update (0.033f);
    const auto loud = levelNear (analyser, 1000.0f);

    std::vector<float> poison (4096, std::numeric_limits<float>::quiet_NaN());
    poison[7] = std::numeric_limits<float>::infinity();
    analyser.push (poison.data(), (int) poison.size());
    analyser.update (0.5f);

    // The history is silence now: the display level falls at its rate, the
    // peak at its slower one.
    const auto& frequencies = analyser.getFrequencies();
    const auto index =
        (size_t) (std::find_if (frequencies.begin(), frequencies.end(), [] (float f) { return f >= 1000.0f; })
                  - frequencies.begin());
    EXPECT_NEAR (analyser.getLevels()[index], loud - 0.5f * SpectrumAnalyser::fallDbPerSecond, 3.0f);
    EXPECT_NEAR (analyser.getPeaks()[index], loud - 0.5f * SpectrumAnalyser::peakFallDbPerSecond, 3.0f);
    for (const auto level : analyser.getLevels())
        ASSERT_TRUE (std::isfinite (level));
    EXPECT_TRUE (std::isfinite (analyser.getReferenceDb()));
}
