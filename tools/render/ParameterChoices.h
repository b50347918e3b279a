#pragma once

#include "RenderOptions.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The command line's parameter choices, in the order they apply: --preset,
// then --state, then each --set (warnings for clamped values go to stderr).
namespace ParameterChoices
{
// Returns an error text, or empty.
juce::String apply (juce::AudioProcessorValueTreeState& tree, const RenderOptions& options);

// Whether --set names this parameter.
bool isSet (const RenderOptions& options, const juce::String& parameterID);

// One line with every parameter's value, for titles.
juce::String describe (juce::AudioProcessorValueTreeState& tree);
} // namespace ParameterChoices
