#pragma once

#include "core/Parameters.h"
#include "dsp/DattorroPlate.h"
#include "dsp/OutputEQ.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

// The raw parameter values one block runs with, read once at its start.
// A host can hand over a NaN (JUCE passes a NaN normalised value on, and no
// range clamp stops one): a value that is not finite keeps the last good
// one, the default before any, so it never reaches the reverb's feedback.
// A finite value is held to its range, whatever wrote it.
class ParameterSnapshot
{
public:
    explicit ParameterSnapshot (juce::AudioProcessorValueTreeState&);

    // Audio thread: takes the current values.
    void read() noexcept;

    float operator[] (Param p) const noexcept { return values[static_cast<size_t> (p)]; }

    // What each stage is given: the one place the parameters' units meet
    // the stages' own.
    DattorroPlate::Settings plate() const noexcept;
    OutputEQ::Settings equaliser() const noexcept;
    float wetShare() const noexcept { return (*this)[Param::dryWet] / 100.0f; }

private:
    std::array<const std::atomic<float>*, numParameters> sources {};
    std::array<float, numParameters> values {};
};
