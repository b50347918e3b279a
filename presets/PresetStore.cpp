/*
 * Builds the preset list as four parallel arrays (names, display files, native paths, factory XML)
 * with one element per entry, where entry i is item ID i + 1: DEFAULT first, then the embedded
 * factory presets, then the user's files. load chooses the source by which array holds data for
 * the entry. Saving, renaming and deleting turn names into paths in the preset folder and leave
 * the file work to PresetFiles. None of them changes the list, so callers must call rebuild() to
 * see the result.
 */
#include "presets/PresetStore.h"

#include "core/state/RegularFile.h"
#include "core/state/StateRestore.h"
#include "presets/PresetFiles.h"

#include <BinaryData.h>

#include <algorithm>
#include <vector>

namespace
{
// data points into the plug-in's embedded resources and is not owned; size is in bytes.
struct FactoryPreset
{
    juce::String displayName;
    const char* data;
    int size;
};

// Every embedded .xml file, in the build's order, named after its file.
std::vector<FactoryPreset> findFactoryPresets()
{
    std::vector<FactoryPreset> presets;
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const auto file = juce::String::fromUTF8 (BinaryData::originalFilenames[i]);
        if (! file.endsWithIgnoreCase (".xml"))
            continue;
        int size = 0;
        const auto* data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size);
        // The display name drops ".xml" and is upper case: "Warm Pad.xml" is listed as "WARM PAD".
        presets.push_back ({ file.dropLastCharacters (4).toUpperCase(), data, size });
    }
    // The count must match numBuiltInEntries, or the boundary between built-in and user entries
    // that addUserEntries and getNumUserPresets rely on would be wrong.
    jassert ((int) presets.size() == PresetStore::numBuiltInEntries - 1);
    return presets;
}

const std::vector<FactoryPreset>& factoryPresets()
{
    // Built once, on first use, and kept for the rest of the program.
    static const auto presets = findFactoryPresets();
    return presets;
}

juce::File asFileIn (const juce::File& folder, const juce::String& fileName)
{
    // Joins the strings directly instead of calling getChildFile, for the reason given in
    // fileForSaving.
    return juce::File (folder.getFullPathName() + juce::File::getSeparatorString() + fileName);
}
} // namespace

PresetStore::PresetStore (juce::AudioProcessorValueTreeState& tree, juce::File folder)
    : parameters (tree), presetFolder (std::move (folder))
{}

juce::File PresetStore::getDefaultPresetFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Lumivelle/Presets");
}

juce::String PresetStore::displayNameFor (const juce::File& presetFile)
{
    // Only the last extension goes: "a.b.xml" is listed as "A.B".
    return presetFile.getFileNameWithoutExtension().toUpperCase();
}

juce::String PresetStore::sanitiseName (const juce::String& typedName)
{
    // Control characters become spaces; leading dots would hide the file
    // (and "." or ".." would name a folder), so they go, with the spaces
    // around them.
    auto name = typedName.replaceCharacters ("/:*?\"<>|\\", "---------");
    for (juce::juce_wchar c = 1; c < 32; ++c)
        name = name.replaceCharacter (c, ' ');
    // Trims, strips leading dots and spaces, then trims again: "  ..hidden " becomes "hidden", and
    // "." or ".." becomes empty; trailing dots are kept.
    return name.trim().trimCharactersAtStart (". ").trim();
}

std::filesystem::path PresetStore::fileForSaving (const juce::String& sanitisedName) const
{
    // Built by hand rather than with getChildFile, which reads "~", ".." and
    // separators as paths: the file must be a direct child of the folder.
    const auto file = asFileIn (presetFolder, sanitisedName + ".xml");
    // A name that sanitising would still change is refused, so only the output of sanitiseName
    // passes; the parent check catches any path the name could still make.
    if (sanitisedName.isEmpty() || sanitisedName != sanitiseName (sanitisedName)
        || file.getParentDirectory() != presetFolder)
        return {};

    // Matching by display name makes names that differ only in case one preset: "foo" finds an
    // existing "FOO.xml" and returns that file's path, so the file is replaced, not duplicated;
    // when several files match, the first in sorted order wins.
    const auto name = displayNameFor (file);
    for (const auto& existing : PresetFiles::findUserFiles (presetFolder))
        if (displayNameFor (asFileIn (presetFolder, existing.fileName)) == name)
            return existing.path;
    return nativePathOf (file);
}

bool PresetStore::exists (const std::filesystem::path& presetFile)
{
    std::error_code error;
    return std::filesystem::is_regular_file (presetFile, error);
}

bool PresetStore::createPresetFolder() const
{
    return presetFolder.createDirectory().wasOk();
}

void PresetStore::addEntry (const juce::String& name, const juce::File& file, const std::filesystem::path& path,
                            const juce::String& xml)
{
    // Every entry adds one element to each of the four arrays, which keeps them indexed alike.
    presetNames.add (name);
    presetFiles.add (file);
    presetPaths.push_back (path);
    factoryPresetXml.add (xml);
}

void PresetStore::rebuild()
{
    presetNames.clear();
    presetFiles.clear();
    presetPaths.clear();
    factoryPresetXml.clear();

    // DEFAULT has no file, path or XML; load recognises it by its item ID alone.
    addEntry ("DEFAULT", {}, {}, {});

    for (const auto& preset : factoryPresets())
        addEntry (preset.displayName, {}, {}, juce::String::fromUTF8 (preset.data, preset.size));

    addUserEntries();
}

void PresetStore::addUserEntries()
{
    // All the display names are computed first, so that duplicates can be counted across the whole
    // folder.
    const auto userFiles = PresetFiles::findUserFiles (presetFolder);
    juce::StringArray names;
    for (const auto& userFile : userFiles)
        names.add (displayNameFor (asFileIn (presetFolder, userFile.fileName)));

    const auto isBuiltInName = [this] (const juce::String& name)
    {
        const auto index = presetNames.indexOf (name);
        // presetNames also holds the user entries added so far, but indexOf returns the first
        // match and the built-in entries come first, so the index check limits the test to them.
        return index >= 0 && index < numBuiltInEntries;
    };

    for (size_t i = 0; i < userFiles.size(); ++i)
    {
        const auto& file = userFiles[i];
        auto name = names[static_cast<int> (i)];
        // The duplicate test comes first: when "FOO.xml" and "foo.xml" both give "FOO", each gets
        // its own file name as a suffix even if "FOO" is also a factory name, and "(USER)" is
        // added only to a name that is otherwise unique.
        if (std::count (names.begin(), names.end(), name) > 1)
            name << " (" << file.fileName << ")";
        else if (isBuiltInName (name))
            name << " (USER)";
        addEntry (name, asFileIn (presetFolder, file.fileName), file.path, {});
    }
}

int PresetStore::findItemIdForName (const juce::String& displayName) const
{
    const auto index = presetNames.indexOf (displayName);
    // IDs are one-based, so 0 is free to mean no match.
    return index < 0 ? 0 : index + 1;
}

int PresetStore::findItemIdForFile (const std::filesystem::path& file) const
{
    const auto found = std::find (presetPaths.begin(), presetPaths.end(), file);
    // An empty path is refused first, because the built-in entries store empty paths and would
    // otherwise match entry 0, DEFAULT.
    return file.empty() || found == presetPaths.end() ? 0 : static_cast<int> (found - presetPaths.begin()) + 1;
}

bool PresetStore::load (int itemId)
{
    if (itemId <= 0)
        return false;

    if (itemId == defaultItemId)
    {
        resetToDefaults (parameters.processor);
        return true;
    }

    const auto index = itemId - 1;

    // A user entry never falls back to anything else, even when its file is gone.
    if (juce::isPositiveAndBelow (index, static_cast<int> (presetPaths.size()))
        && ! presetPaths[static_cast<size_t> (index)].empty())
    {
        // A user file comes from outside: it goes through the same guarded
        // reader and parser as host state, never straight into JUCE's.
        return applyStateXml (parameters, parseStateFile (presetPaths[static_cast<size_t> (index)]).get());
    }

    // Factory entries are the only ones with non-empty XML text, so a user entry or an
    // out-of-range index falls through to false.
    if (juce::isPositiveAndBelow (index, factoryPresetXml.size()) && factoryPresetXml[index].isNotEmpty())
    {
        const auto& text = factoryPresetXml[index];
        return applyStateXml (parameters, parseStateText (text.toRawUTF8(), text.getNumBytesAsUTF8()).get());
    }

    return false;
}

std::filesystem::path PresetStore::userFileOf (int itemId) const
{
    // Item ID 0 gives index -1, which is out of range, so the result is an empty path, just as for
    // DEFAULT and the factory entries.
    const auto index = itemId - 1;
    return juce::isPositiveAndBelow (index, static_cast<int> (presetPaths.size()))
               ? presetPaths[static_cast<size_t> (index)]
               : std::filesystem::path();
}

juce::String PresetStore::renameUserPreset (int itemId, const std::filesystem::path& newFile, bool mayReplace) const
{
    const auto file = userFileOf (itemId);
    if (file.empty())
        return "factory presets cannot be renamed";
    // The new file must sit directly in the preset folder, as fileForSaving ensures; an empty path
    // is what fileForSaving returns for a refused name.
    if (newFile.empty() || newFile.parent_path() != nativePathOf (presetFolder))
        return "the name does not make a file name in the preset folder";
    return PresetFiles::renameFile (file, newFile, mayReplace);
}

juce::String PresetStore::deleteUserPreset (int itemId) const
{
    const auto file = userFileOf (itemId);
    return file.empty() ? juce::String ("factory presets cannot be deleted") : PresetFiles::removeFile (file);
}

bool PresetStore::applyStateXml (juce::AudioProcessorValueTreeState& tree, const juce::XmlElement* xml)
{
    if (xml == nullptr)
        return false;

    const auto state = juce::ValueTree::fromXml (*xml);

    // The root's type must match the tree's state type, so XML saved with another root is not
    // applied.
    if (! state.isValid() || state.getType() != tree.state.getType())
        return false;

    replaceParameterState (tree, state);
    return true;
}

void PresetStore::resetToDefaults (juce::AudioProcessor& processor)
{
    // Only ranged parameters are reset; setValueNotifyingHost lets the host see each change.
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            ranged->setValueNotifyingHost (ranged->getDefaultValue());
}

juce::String PresetStore::saveCurrentState (const std::filesystem::path& presetFile) const
{
    if (presetFile.empty() || presetFile.parent_path() != nativePathOf (presetFolder))
        return "the name does not make a file name in the preset folder";

    // A folder or a FIFO of that name is not replaced by a preset. (A name
    // too long to check is left for the write to report.)
    std::error_code error;
    // status follows links: a link to a regular file may be replaced, but a link to a folder is
    // refused.
    const auto type = std::filesystem::status (presetFile, error).type();
    if (! error && type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::regular)
        return "something that is not a preset file has its name in the preset folder";

    const auto state = parameters.copyState();
    // createXml can return null, which is reported below rather than writing an empty preset.
    const auto xml = state.isValid() ? state.createXml() : nullptr;
    if (xml == nullptr)
        return "the settings could not be read";

    // The default text format: the layout the factory presets have.
    return PresetFiles::replaceWithText (presetFolder, presetFile, xml->toString());
}
