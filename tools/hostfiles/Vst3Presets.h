#pragma once

#include "FactoryStates.h"

// The component state JUCE's VST3 wrapper saves for a processor state: the
// state itself, then the wrapper's own private section (the bypass, off),
// framed the way the wrapper's setState finds and strips it again.
juce::MemoryBlock vst3ComponentState (const juce::MemoryBlock& processorState);

// Writes <folder>/<label>.vstpreset, a VST3 preset file made by the SDK's
// preset-file code: the processor class ID and the component state. Returns
// an error text, or empty.
juce::String writeVst3Preset (const juce::File& folder, const HostPreset& preset);
