/*
 * Scans the bundle once on construction and keeps only the first description found; create builds
 * each new instance from that one description.
 */
#include "PluginLoader.h"

PluginLoader::PluginLoader (const juce::File& bundle)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle.getFullPathName());

    if (! found.isEmpty())
    {
        description = *found.getFirst();
        hasDescription = true;
    }
}

std::unique_ptr<juce::AudioPluginInstance> PluginLoader::create (double sampleRate, int blockSize, juce::String& error)
{
    return format.createInstanceFromDescription (description, sampleRate, blockSize, error);
}
