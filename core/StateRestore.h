#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Replaces the parameter tree's state with a restored one (host state or a
// preset). A parameter the restored state does not name keeps its current
// value: JUCE's replaceState would otherwise reset it to its default,
// because it attaches an empty child for it.
void replaceParameterState (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree restored);

// The text reader turns "nan" into a NaN, which no parameter range clamps:
// it would reach the audio thread and stay in the reverb's feedback for
// good. Removes such "value" attributes from the PARAM children, so the
// parameters they name get their defaults, as for a missing value. Anything
// that restores a state tree from text should call this first.
void dropValuesThatAreNotNumbers (juce::ValueTree& restored);
