#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The presets the bar offers: "DEFAULT", the factory presets compiled into
// the plug-in and the user's files in the preset folder. Entry i is the
// combo-box item with ID i + 1. Kept apart from the bar so the list, loading
// and saving can run without any component.
class PresetStore
{
public:
    static constexpr int defaultItemId = 1;
    // DEFAULT plus the factory presets (as many as the build embeds).
    static constexpr int numBuiltInEntries = 1 + LUMIVELLE_FACTORY_PRESET_COUNT;

    explicit PresetStore (juce::AudioProcessorValueTreeState& parameters,
                          juce::File presetFolder = getDefaultPresetFolder());

    // <application data>/Lumivelle/Presets
    static juce::File getDefaultPresetFolder();

    // Files directly in the folder matching "*.xml", ordered case-insensitively by full path.
    static juce::Array<juce::File> findUserPresetFiles (const juce::File& folder);

    // The name a user preset file is listed under: file name without its last extension, upper case.
    static juce::String displayNameFor (const juce::File& presetFile);

    // Trims the typed name, replaces the characters that are unsafe in file
    // names on some systems and drops leading dots; empty when nothing is left.
    static juce::String sanitiseName (const juce::String& typedName);

    const juce::File& getPresetFolder() const noexcept { return presetFolder; }
    bool createPresetFolder() const;

    // Rebuilds the three lists from scratch.
    void rebuild();

    int getNumEntries() const noexcept { return presetNames.size(); }
    int getNumUserPresets() const noexcept { return presetNames.size() - numBuiltInEntries; }
    const juce::StringArray& getNames() const noexcept { return presetNames; }
    const juce::Array<juce::File>& getFiles() const noexcept { return presetFiles; }

    // Item ID of the first entry with this display name, or 0.
    int findItemIdForName (const juce::String& displayName) const;

    // Applies the entry with this item ID. Returns false when nothing was
    // applied (unknown ID, missing file, unreadable or foreign XML).
    bool load (int itemId);

    // Writes the current state as <folder>/<name>.xml, replacing a file of that
    // name. The name must already be sanitised (one that is not is refused).
    // Returns false if nothing was written.
    bool saveCurrentState (const juce::String& sanitisedName) const;

    // Shared by the entries and by tools that load a preset by file.
    static bool applyStateXml (juce::AudioProcessorValueTreeState&, const juce::XmlElement*);
    static void resetToDefaults (juce::AudioProcessor&);

private:
    // <folder>/<name>.xml, or no file when the name is not sanitised or
    // would not give a direct child of the folder.
    juce::File presetFileFor (const juce::String& sanitisedName) const;
    void addEntry (const juce::String& name, const juce::File& file, const juce::String& xml);

    juce::AudioProcessorValueTreeState& parameters;
    juce::File presetFolder;

    juce::StringArray presetNames;
    juce::Array<juce::File> presetFiles;
    juce::StringArray factoryPresetXml;

    JUCE_DECLARE_NON_COPYABLE (PresetStore)
};
