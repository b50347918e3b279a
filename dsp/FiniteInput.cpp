#include "dsp/FiniteInput.h"

#include <cstdint>
#include <cstring>

namespace
{
// Tested on the bits rather than with std::isfinite, so that the check
// survives fast-math builds and compiles to plain integer vector code.
constexpr std::uint32_t exponentBits = 0x7f800000u;

inline std::uint32_t bitsOf (float sample) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &sample, sizeof bits);
    return bits;
}

inline bool isNonFinite (float sample) noexcept
{
    return (bitsOf (sample) & exponentBits) == exponentBits;
}
} // namespace

bool FiniteInput::containsNonFinite (const float* samples, int numSamples) noexcept
{
    // No early exit: a branch-free reduction vectorises.
    std::uint32_t found = 0;
    for (int i = 0; i < numSamples; ++i)
        found |= static_cast<std::uint32_t> (isNonFinite (samples[i]));
    return found != 0;
}

void FiniteInput::zeroNonFinite (float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        samples[i] = isNonFinite (samples[i]) ? 0.0f : samples[i];
}

void FiniteInput::zeroNonFiniteSamples (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numSamples = buffer.getNumSamples();

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        // Read-only pass first: writing would mark a host's read-only
        // buffer dirty and cost a store per sample for nothing.
        if (containsNonFinite (buffer.getReadPointer (channel), numSamples))
            zeroNonFinite (buffer.getWritePointer (channel), numSamples);
    }
}
