#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// A preset as hosts list it: the name in their menus, a stable name for
// identifiers and file names, and the plug-in's own state blob.
struct HostPreset
{
    juce::String label; // "Small Church"
    juce::String slug; // "small-church": part of URIs hosts store, so it must never change
    juce::MemoryBlock state; // what the processor's getStateInformation gives
};

// The plug-in's state at its defaults, labelled "Default", slug "default".
HostPreset defaultPreset();
inline constexpr const char* defaultPresetSlug = "default";

// Each factory file loaded into a fresh processor the way the preset bar
// loads a preset file, and the state the processor then saves. A file that
// is refused, is not a Lumivelle state, or names a parameter that does not
// exist, leaves one out or gives one a value outside its range is broken:
// the text says which and why, and no preset is returned.
struct FactoryPresets
{
    std::vector<HostPreset> presets;
    juce::String error;
};
FactoryPresets readFactoryPresets (const juce::Array<juce::File>& factoryFiles);

// "small church.xml" -> "Small Church": every word capitalised, as hosts'
// own preset names are.
juce::String hostLabelFor (const juce::File& factoryFile);

// "10000 Guardians.xml" -> "10000-guardians": lower-case letters, digits and
// dashes, safe in a URI.
juce::String slugFor (const juce::File& factoryFile);
