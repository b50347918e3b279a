#pragma once

// The per-sample pieces of the plate's tank: its loop filters, smoothed
// settings and the oscillators that modulate it.
#include "dsp/ModulationSine.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

namespace plate_detail
{
struct LoopFilterSettings
{
    float liftCoefficient, liftAmount, glowCoefficient, glowAmount;
};

struct LoopFilterState
{
    float damp, lift, glow;
};

// Damping, lift and glow of one half for one sample.
inline float loopFilter (float s, float damping, float tankGain, LoopFilterState& state,
                         const LoopFilterSettings& settings) noexcept
{
    state.damp += damping * (s - state.damp);
    float v = state.damp * tankGain;

    state.lift += settings.liftCoefficient * (v - state.lift);
    v = v - settings.liftAmount * state.lift;

    state.glow += settings.glowCoefficient * (v - state.glow);
    return v - settings.glowAmount * (v - state.glow);
}

// The per-sample values of a smoothed parameter over a run.
inline void fillNext (juce::SmoothedValue<float>& smoothed, float* out, int length) noexcept
{
    if (! smoothed.isSmoothing())
    {
        std::fill_n (out, length, smoothed.getTargetValue());
        return;
    }
    for (int i = 0; i < length; ++i)
        out[i] = smoothed.getNextValue();
}

inline void advancePhase (float& phase, float increment) noexcept
{
    constexpr float twoPi = juce::MathConstants<float>::twoPi;
    phase += increment;
    if (phase > twoPi)
        phase -= twoPi;
}

// Samples of delay the oscillators add, from the phases a run visits.
inline void modulationFromPhases (const float* phases, float depth, float* out, int length) noexcept
{
    for (size_t i = 0; i < (size_t) length; ++i)
        out[i] = modulationSine (phases[i]) * depth;
}
} // namespace plate_detail
