#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Finds the plug-in in a VST3 bundle once and creates instances of it the
// way a host does, through JUCE's VST3 hosting.
class PluginLoader
{
public:
    explicit PluginLoader (const juce::File& bundle);

    bool found() const noexcept { return hasDescription; }
    const juce::PluginDescription& getDescription() const noexcept { return description; }

    std::unique_ptr<juce::AudioPluginInstance> create (double sampleRate, int blockSize, juce::String& error);

private:
    juce::VST3PluginFormat format;
    juce::PluginDescription description;
    bool hasDescription = false;
};
