#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Applies command-line parameter choices to a processor the way a host
// would: through the parameter objects, clamped to their ranges.
namespace ParameterSettings
{
// Loads a state XML file (the preset layout). Returns an error text, or empty.
juce::String applyStateFile (juce::AudioProcessorValueTreeState& tree, const juce::File& file);

// Sets one parameter from "id" and "value" text. Returns an error text, or
// empty; a value outside the range is clamped and reported in warning.
juce::String applySetting (juce::AudioProcessorValueTreeState& tree, const juce::String& id,
                           const juce::String& valueText, juce::String& warning);

juce::String listParameterIDs (const juce::AudioProcessorValueTreeState& tree);
} // namespace ParameterSettings
