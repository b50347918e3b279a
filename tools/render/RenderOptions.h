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
    juce::String preset; // --preset: a preset's name as the editor lists it, or a preset file
    bool listPresets = false; // --list-presets
    bool listParameters = false; // --list-parameters
    juce::File modelFile; // empty: the plug-in's own model location
    std::optional<double> tailSeconds;
    int blockSize = 512;
    bool showHelp = false;
    bool showVersion = false;

    // --snapshot: paint the editor to a PNG instead of rendering audio.
    juce::File snapshot;
    int windowWidth = 840;
    float displayScale = 1.0f; // --scale: physical pixels per window pixel, as on a dense screen
    juce::String hoverKnob;
    std::optional<float> backdropLevel;
    bool showEQ = false;
    bool spectrum = false; // --spectrum: the EQ panel's spectrum of the demo phrase

    // --measure: print the impulse response's acoustics figures instead.
    bool measure = false;
    bool json = false;
    // --plot: also draw a picture of the render (or of the measured response).
    juce::File plot;

    // Parses argv; on failure returns a message for the user instead.
    static RenderOptions parse (const juce::StringArray& args, juce::String& error);
    static juce::String usage();
};
