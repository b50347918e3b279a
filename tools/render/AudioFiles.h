#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The audio files the render tool reads and writes.
namespace AudioFiles
{
struct Loaded
{
    juce::AudioBuffer<float> buffer;
    double sampleRate = 0.0;
    juce::String warning; // set when the header claims more audio than the file holds
};

// Reads a whole WAV or AIFF file. Only what the file really holds is read
// and allocated for, whatever its header claims; a shortfall is told in the
// warning. Returns why the file cannot be read, or empty.
juce::String read (const juce::File& file, Loaded& audio);

// Writes a 32-bit float WAV, whole or not at all (see AtomicFile).
juce::String writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate);
} // namespace AudioFiles
