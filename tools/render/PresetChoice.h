#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Chooses presets from the command line the way the editor's preset bar
// offers them: "DEFAULT", the factory presets and the user's preset folder.
namespace PresetChoice
{
// Applies the entry whose display name matches (case does not matter), or
// else the preset file at that path. Returns an error text, or empty.
juce::String apply (juce::AudioProcessorValueTreeState& tree, const juce::String& nameOrPath);

// The list as the bar shows it, one "ID  NAME" line per entry.
juce::String describeList (juce::AudioProcessorValueTreeState& tree);
} // namespace PresetChoice
