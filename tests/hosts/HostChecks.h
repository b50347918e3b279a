#pragma once

#include "CheckLog.h"

#include <juce_audio_processors/juce_audio_processors.h>

class PluginLoader;

// Name, buses, tail and MIDI as the host reports them.
void checkIdentity (juce::AudioPluginInstance& plugin, CheckLog& log);

// The fifteen parameters: order, names, host IDs, defaults and their texts.
void checkParameters (juce::AudioPluginInstance& plugin, CheckLog& log);

// Moves every parameter, saves the host state, restores it into a second
// instance and requires that instance to save the very same bytes.
void checkStateRoundTrip (juce::AudioPluginInstance& source, PluginLoader& loader, juce::Random& random, CheckLog& log);

struct ProcessingRound
{
    double sampleRate;
    int maxBlockSize;
    double seconds; // a noise burst for the first third, then silence
};

// One prepare / process / release round with block sizes that vary up to
// the prepared maximum: output finite, a reverb tail after the input stops.
void checkProcessing (juce::AudioPluginInstance& plugin, const ProcessingRound& round, juce::Random& random,
                      CheckLog& log);

// Opens the editor in a desktop window, lets it run, and closes it.
void checkEditor (juce::AudioPluginInstance& plugin, CheckLog& log);

// Loads every .vstpreset in the folder into a fresh instance through the
// VST3 SDK, as hosts do: each must restore exactly the state it holds, and a
// different one from the defaults and from the others. Then files of another
// plug-in, with a wrong class ID, truncated or holding a bad state must
// change nothing. Returns the number of preset files.
int checkPresetFiles (PluginLoader& loader, const juce::File& folder, CheckLog& log);
