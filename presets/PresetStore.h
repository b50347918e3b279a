#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <filesystem>
#include <vector>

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

    // The name a user preset file is listed under: file name without its last extension, upper case.
    static juce::String displayNameFor (const juce::File& presetFile);

    // Trims the typed name, replaces the characters that are unsafe in file
    // names on some systems and drops leading dots; empty when nothing is left.
    static juce::String sanitiseName (const juce::String& typedName);

    const juce::File& getPresetFolder() const noexcept { return presetFolder; }
    bool createPresetFolder() const;

    // Rebuilds the lists from scratch. A user preset is listed under its
    // display name, marked where that name alone would not tell it apart:
    // "DARK HALLS (USER)" beside the factory preset, and "FOO (foo.xml)" and
    // "FOO (FOO.xml)" for two files whose names differ only in case.
    void rebuild();

    int getNumEntries() const noexcept { return presetNames.size(); }
    int getNumUserPresets() const noexcept { return presetNames.size() - numBuiltInEntries; }
    const juce::StringArray& getNames() const noexcept { return presetNames; }
    // The user entries' files, for showing (a name that is not UTF-8 shows as
    // readableFileName gives it); empty files for the built-in entries.
    const juce::Array<juce::File>& getFiles() const noexcept { return presetFiles; }

    // Item ID of the first entry with this display name, or 0.
    int findItemIdForName (const juce::String& displayName) const;
    // Item ID of the user entry listed from this file, or 0.
    int findItemIdForFile (const std::filesystem::path& file) const;

    // Applies the entry with this item ID. Returns false when nothing was
    // applied (unknown ID, missing file, unreadable or foreign XML).
    bool load (int itemId);

    // The file a preset of this (sanitised) name is saved as: the user preset
    // file of that name in the folder now, in whatever case it is written,
    // since names that differ only in case are one preset; otherwise
    // <folder>/<name>.xml. Empty for a name that is not sanitised or would
    // not give a direct child of the folder.
    std::filesystem::path fileForSaving (const juce::String& sanitisedName) const;
    // Whether that file is a user preset already (saving replaces it).
    static bool exists (const std::filesystem::path& presetFile);

    // Writes the current state to a file in the preset folder, replacing it
    // if it exists (see PresetFiles::replaceWithText). Returns why it failed,
    // or an empty string.
    juce::String saveCurrentState (const std::filesystem::path& presetFile) const;

    // The user entry's file as the folder lists it; empty for DEFAULT and the
    // factory presets, which cannot be renamed or deleted.
    std::filesystem::path userFileOf (int itemId) const;

    // Renames the user entry's file to newFile (see fileForSaving), replacing
    // another preset only when mayReplace; deletes the user entry's file.
    // Each returns why it failed, with the files as they were, or an empty
    // string. The list is not rebuilt.
    juce::String renameUserPreset (int itemId, const std::filesystem::path& newFile, bool mayReplace) const;
    juce::String deleteUserPreset (int itemId) const;

    // Shared by the entries and by tools that load a preset by file.
    static bool applyStateXml (juce::AudioProcessorValueTreeState&, const juce::XmlElement*);
    static void resetToDefaults (juce::AudioProcessor&);

private:
    void addEntry (const juce::String& name, const juce::File& file, const std::filesystem::path& path,
                   const juce::String& xml);
    void addUserEntries();

    juce::AudioProcessorValueTreeState& parameters;
    juce::File presetFolder;

    juce::StringArray presetNames;
    juce::Array<juce::File> presetFiles;
    std::vector<std::filesystem::path> presetPaths; // the user entries' files as the folder lists them
    juce::StringArray factoryPresetXml;

    JUCE_DECLARE_NON_COPYABLE (PresetStore)
};
