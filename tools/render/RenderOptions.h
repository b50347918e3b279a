#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

// What one invocation of lumivelle-render asks for, parsed from its arguments.
struct RenderOptions
{
    juce::File input;
    juce::File output;
    bool demo = false;
    std::vector<std::pair<juce::String, juce::String>> settings; // --set id=value, in order
    juce::File stateFile;
    juce::String preset;      // --preset: a preset's name as the editor lists it, or a preset file
    bool listPresets = false; // --list-presets
    std::optional<double> tailSeconds;
    int blockSize = 512;
    bool showHelp = false;

    // Parses argv; on failure returns a message for the user instead.
    static RenderOptions parse (const juce::StringArray& args, juce::String& error);
    static juce::String usage();
};
