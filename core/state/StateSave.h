#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Writes the parameter tree as a state blob that parseSavedState accepts:
// what a session saves, it must be able to restore. Elements other than the
// parameters, kept from an earlier restore for hosts and later versions, are
// dropped when keeping them would pass a restore limit (escaping alone can
// make an accepted state grow past the size limit when written again).
void writeRestorableState (const juce::ValueTree& state, juce::MemoryBlock& destination);
