#pragma once

#include "RenderOptions.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

// --measure: the room-acoustics figures of the processor's impulse response
// at the command line's settings; and the decay part of --plot.
namespace Measure
{
inline constexpr double sampleRate = 48000.0;
// Silence before the impulse while the settings reach their values.
inline constexpr double settleSeconds = 0.5;

struct Impulse
{
    juce::AudioBuffer<float> input, response;
    juce::String settings; // every parameter's value
    juce::String error;
    std::uint32_t silencedBlocks = 0; // by the processor's output guard
};

// A unit impulse on both channels through a fresh processor at the options'
// settings; Mix is 100 % unless --set gives it.
Impulse renderImpulse (const RenderOptions& options);

// Runs --measure (with --json and --plot). Returns the exit code.
int run (const RenderOptions& options);

// Draws --plot for an ordinary render. Returns an error text, or empty.
juce::String plotRender (const RenderOptions& options, const juce::AudioBuffer<float>& input,
                         const juce::AudioBuffer<float>& output, double sampleRate);
} // namespace Measure
