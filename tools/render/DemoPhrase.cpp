/*
 * Synthesises a four-second stereo test phrase at any sample rate. It holds six decaying plucked
 * tones a quarter second apart, alternating between sides, followed by four noise clicks in the
 * centre.
 */
#include "DemoPhrase.h"

#include <cmath>

namespace
{
void addPluck (juce::AudioBuffer<float>& buffer, double sampleRate, double startSeconds, double frequency, float gain,
               float pan)
{
    const auto start = static_cast<int> (startSeconds * sampleRate);
    // Clipped at the buffer's end. In this phrase the last pluck ends at 1.25 + 1.2 = 2.45 s, so
    // the clip never takes effect.
    const auto length = juce::jmin (static_cast<int> (1.2 * sampleRate), buffer.getNumSamples() - start);
    const auto twoPi = juce::MathConstants<double>::twoPi;

    for (int i = 0; i < length; ++i)
    {
        const auto t = i / sampleRate;
        // Rises linearly over the first 2.5 ms, where t·400 reaches 1, while decaying as e^(−4t),
        // which is about 0.008 by 1.2 s.
        const auto envelope = std::exp (-4.0 * t) * juce::jmin (1.0, t * 400.0);
        // A fundamental plus the second and third harmonics at 0.35 and 0.12 of its level.
        const auto tone = std::sin (twoPi * frequency * t) + 0.35 * std::sin (twoPi * 2.0 * frequency * t)
                          + 0.12 * std::sin (twoPi * 3.0 * frequency * t);
        const auto sample = static_cast<float> (gain * envelope * tone);
        // A pan of −0.4 sends 1.4 times the sample to the left and 0.6 times to the right.
        buffer.addSample (0, start + i, sample * (1.0f - pan));
        buffer.addSample (1, start + i, sample * (1.0f + pan));
    }
}

void addClick (juce::AudioBuffer<float>& buffer, double sampleRate, double startSeconds, float gain,
               juce::Random& random)
{
    const auto start = static_cast<int> (startSeconds * sampleRate);
    const auto length = juce::jmin (static_cast<int> (0.03 * sampleRate), buffer.getNumSamples() - start);

    for (int i = 0; i < length; ++i)
    {
        // e^(−200t) falls to e^−6 ≈ 0.0025 by the end of the 30 ms click.
        const auto envelope = std::exp (-200.0 * i / sampleRate);
        // Noise between −1 and 1, with the same value written to both channels.
        const auto sample = static_cast<float> (gain * envelope) * (random.nextFloat() * 2.0f - 1.0f);
        buffer.addSample (0, start + i, sample);
        buffer.addSample (1, start + i, sample);
    }
}
} // namespace

juce::AudioBuffer<float> makeDemoPhrase (double sampleRate)
{
    juce::AudioBuffer<float> phrase (2, static_cast<int> (4.0 * sampleRate));
    phrase.clear();
    // The fixed seed makes the click noise identical from call to call.
    juce::Random random (20261212);

    const double notes[] = { 220.0, 277.18, 329.63, 440.0, 329.63, 277.18 };
    for (int n = 0; n < 6; ++n)
        addPluck (phrase, sampleRate, 0.25 * n, notes[n], 0.3f, n % 2 == 0 ? -0.4f : 0.4f);

    // Clicks at 2.0, 2.35, 2.7 and 3.05 s; the last ends at 3.08 s, inside the four seconds.
    for (int k = 0; k < 4; ++k)
        addClick (phrase, sampleRate, 2.0 + 0.35 * k, 0.5f, random);

    return phrase;
}
