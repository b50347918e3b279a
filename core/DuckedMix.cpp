/*
 * Mixes the dry copy into the processed block one chunk at a time. For each chunk, the ramped mix
 * and a peak envelope of the dry signal are first turned into per-sample dry and wet shares. Those
 * shares are then applied to every channel, and the sum is raised by outputGain. The ramp and the
 * envelope carry over from one call to the next, and prepare must run first to set their rates.
 */
#include "core/DuckedMix.h"

#include <algorithm>
#include <array>
#include <cmath>

void DuckedMix::prepare (double sampleRate)
{
    const auto fs = static_cast<float> (sampleRate);
    // The ramp lasts 50 ms, for example 2400 samples at 48 kHz.
    mixSmoothed.reset (static_cast<int> (std::floor (0.05 * sampleRate)));
    // One-pole coefficients with time constants of 12 ms for attack and 250 ms for release.
    outputAttack = 1.0f - std::exp (-1.0f / (0.012f * fs));
    outputRelease = 1.0f - std::exp (-1.0f / (0.25f * fs));
    outputEnvelope = 0.0f;
}

// The shares of one chunk: they depend on the ramp and on the dry envelope,
// both sample-by-sample recursions, so they are worked out first, for all
// channels at once.
void DuckedMix::computeShares (const float* dryLeft, const float* dryRight, float* dryShare, float* wetShare,
                               int numSamples) noexcept
{
    const float attack = outputAttack, release = outputRelease;
    float envelope = outputEnvelope;

    for (size_t i = 0; i < (size_t) numSamples; ++i)
    {
        const auto v = mixSmoothed.getNextValue();
        const auto level = juce::jmax (std::abs (dryLeft[i]), std::abs (dryRight[i]));
        // The envelope rises fast and falls slowly. The wet share it gives runs from 1.87 × v at
        // envelope 0 down to (1 − 0.12) × 1.87 ≈ 1.65 × v at envelope 1.
        envelope += (level - envelope) * (level <= envelope ? release : attack);
        dryShare[i] = 1.0f - v;
        wetShare[i] = v * ((1.0f - duckingDepth * envelope) * duckingMakeUp);
    }
    outputEnvelope = envelope;
}

void DuckedMix::process (juce::AudioBuffer<float>& wet, const juce::AudioBuffer<float>& dry,
                         int numChannels, int numSamples) noexcept
{
    if (numChannels < 1)
        return;

    std::array<float, chunkLength> dryShare, wetShare;

    for (int start = 0; start < numSamples; start += chunkLength)
    {
        const int length = std::min (chunkLength, numSamples - start);
        // With one channel, channel 0 stands in for both sides of the envelope.
        computeShares (dry.getReadPointer (0, start), dry.getReadPointer (numChannels >= 2 ? 1 : 0, start),
                       dryShare.data(), wetShare.data(), length);

        for (int c = 0; c < numChannels; ++c)
        {
            const float* dryChannel = dry.getReadPointer (c, start);
            float* out = wet.getWritePointer (c, start);
            for (size_t i = 0; i < (size_t) length; ++i)
                out[i] = (dryShare[i] * dryChannel[i] + wetShare[i] * out[i]) * outputGain;
        }
    }
}
