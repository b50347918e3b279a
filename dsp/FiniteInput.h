#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A single NaN or infinity from the host would otherwise circulate in the
// plate's feedback loops and silence the instance for good. Non-finite
// samples become 0; finite samples are left untouched, bit for bit.
// The common case costs one vectorised pass over each channel.
class FiniteInput
{
public:
    static void zeroNonFiniteSamples (juce::AudioBuffer<float>&) noexcept;

    static bool containsNonFinite (const float* samples, int numSamples) noexcept;
    static void zeroNonFinite (float* samples, int numSamples) noexcept;
};
