#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Replaces the parameter tree's state with a restored one (host state or a
// preset). A parameter the restored state does not name keeps its current
// value: JUCE's replaceState would otherwise reset it to its default,
// because it attaches an empty child for it.
void replaceParameterState (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree restored);
