#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The plug-in's component state inside a VST3 instance's host state: JUCE's
// host saves an XML wrapper holding it base64-encoded. Empty when there is
// none.
juce::MemoryBlock componentStateOf (const juce::MemoryBlock& hostState);
juce::MemoryBlock componentStateOf (juce::AudioPluginInstance&);
