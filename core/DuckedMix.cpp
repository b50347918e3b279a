#include "core/DuckedMix.h"

#include <cmath>

void DuckedMix::prepare (double sampleRate)
{
    const auto fs = static_cast<float> (sampleRate);
    mixSmoothed.reset (static_cast<int> (std::floor (0.05 * sampleRate)));
    outputAttack = 1.0f - std::exp (-1.0f / (0.012f * fs));
    outputRelease = 1.0f - std::exp (-1.0f / (0.25f * fs));
    outputEnvelope = 0.0f;
}

float DuckedMix::followDryLevel (float level) noexcept
{
    const auto k = level <= outputEnvelope ? outputRelease : outputAttack;
    outputEnvelope += (level - outputEnvelope) * k;
    return outputEnvelope;
}

void DuckedMix::process (juce::AudioBuffer<float>& wet, const juce::AudioBuffer<float>& dry,
                         int numChannels, int numSamples) noexcept
{
    if (numChannels < 1)
        return;

    const auto* dryLeft = dry.getReadPointer (0);
    const auto* dryRight = dry.getReadPointer (numChannels >= 2 ? 1 : 0);
    auto* const* out = wet.getArrayOfWritePointers();
    const auto* const* dryChannels = dry.getArrayOfReadPointers();

    for (int i = 0; i < numSamples; ++i)
    {
        const auto v = mixSmoothed.getNextValue();
        const auto level = juce::jmax (std::abs (dryLeft[i]), std::abs (dryRight[i]));
        const auto duck = (1.0f - duckingDepth * followDryLevel (level)) * duckingMakeUp;
        const auto dryShare = 1.0f - v;
        const auto wetShare = v * duck;

        for (int c = 0; c < numChannels; ++c)
            out[c][i] = (dryShare * dryChannels[c][i] + wetShare * out[c][i]) * outputGain;
    }
}
