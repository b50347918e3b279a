#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <vector>

// Responses whose decay is known exactly, for checking the measurements.
namespace synthetic
{
// Amplitude factor of a decay that falls 60 dB in t60 seconds, after t seconds.
inline double decayGain (double t, double t60)
{
    return std::pow (10.0, -3.0 * t / t60);
}

// A sine at each frequency, each decaying with its own time, starting at
// sample `delay`; the two channels differ in phase.
inline juce::AudioBuffer<float> decayingSines (const std::vector<double>& frequencies, const std::vector<double>& t60s,
                                               double sampleRate, double seconds, int delay = 0)
{
    juce::AudioBuffer<float> buffer (2, static_cast<int> (seconds * sampleRate));
    buffer.clear();
    for (size_t k = 0; k < frequencies.size(); ++k)
        for (int c = 0; c < 2; ++c)
            for (int i = delay; i < buffer.getNumSamples(); ++i)
            {
                const auto t = (i - delay) / sampleRate;
                const auto phase = juce::MathConstants<double>::twoPi * frequencies[k] * t
                                   + 0.7 * static_cast<double> (static_cast<size_t> (c) + k);
                buffer.addSample (c, i, static_cast<float> (0.25 * std::sin (phase) * decayGain (t, t60s[k])));
            }
    return buffer;
}

// Gaussian-ish white noise decaying with one time in every band, from sample
// `delay`, independent in the two channels.
inline juce::AudioBuffer<float> decayingNoise (double t60, double sampleRate, double seconds, int seed, int delay = 0)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (2, static_cast<int> (seconds * sampleRate));
    buffer.clear();
    for (int c = 0; c < 2; ++c)
        for (int i = delay; i < buffer.getNumSamples(); ++i)
        {
            const auto noise = random.nextFloat() + random.nextFloat() + random.nextFloat() - 1.5f;
            buffer.setSample (c, i, static_cast<float> (0.5 * noise * decayGain ((i - delay) / sampleRate, t60)));
        }
    return buffer;
}

// Adds steady white noise of the given RMS to every channel.
inline void addNoiseFloor (juce::AudioBuffer<float>& buffer, double rms, int seed)
{
    juce::Random random (seed);
    const auto scale = static_cast<float> (rms * 2.0); // three uniforms summed: variance 1/4
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.addSample (c, i, scale * (random.nextFloat() + random.nextFloat() + random.nextFloat() - 1.5f));
}
} // namespace synthetic
