#include "presets/PresetStore.h"

#include "core/state/StateRestore.h"

#include <BinaryData.h>

#include <algorithm>
#include <vector>

namespace
{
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
        presets.push_back ({ file.dropLastCharacters (4).toUpperCase(), data, size });
    }
    jassert ((int) presets.size() == PresetStore::numBuiltInEntries - 1);
    return presets;
}

const std::vector<FactoryPreset>& factoryPresets()
{
    static const auto presets = findFactoryPresets();
    return presets;
}

// Case-insensitive by full path, so "A.xml" and "a.xml" sort next to each other.
bool comesBefore (const juce::File& a, const juce::File& b)
{
    return a.getFullPathName().toUpperCase().compare (b.getFullPathName().toUpperCase()) < 0;
}
} // namespace

PresetStore::PresetStore (juce::AudioProcessorValueTreeState& tree, juce::File folder)
    : parameters (tree), presetFolder (std::move (folder))
{}

juce::File PresetStore::getDefaultPresetFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Lumivelle/Presets");
}

juce::Array<juce::File> PresetStore::findUserPresetFiles (const juce::File& folder)
{
    auto files = folder.findChildFiles (juce::File::findFiles, false, "*.xml", juce::File::FollowSymlinks::yes);
    std::stable_sort (files.begin(), files.end(), comesBefore);
    return files;
}

juce::String PresetStore::displayNameFor (const juce::File& presetFile)
{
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
    return name.trim().trimCharactersAtStart (". ").trim();
}

juce::File PresetStore::presetFileFor (const juce::String& sanitisedName) const
{
    // Built by hand rather than with getChildFile, which reads "~", ".." and
    // separators as paths: the file must be a direct child of the folder.
    const juce::File file (presetFolder.getFullPathName() + juce::File::getSeparatorString() + sanitisedName + ".xml");
    if (sanitisedName.isEmpty() || sanitisedName != sanitiseName (sanitisedName)
        || file.getParentDirectory() != presetFolder)
        return {};
    return file;
}

bool PresetStore::createPresetFolder() const
{
    return presetFolder.createDirectory().wasOk();
}

void PresetStore::addEntry (const juce::String& name, const juce::File& file, const juce::String& xml)
{
    presetNames.add (name);
    presetFiles.add (file);
    factoryPresetXml.add (xml);
}

void PresetStore::rebuild()
{
    presetNames.clear();
    presetFiles.clear();
    factoryPresetXml.clear();

    addEntry ("DEFAULT", {}, {});

    for (const auto& preset : factoryPresets())
        addEntry (preset.displayName, {}, juce::String::fromUTF8 (preset.data, preset.size));

    for (const auto& file : findUserPresetFiles (presetFolder))
        addEntry (displayNameFor (file), file, {});
}

int PresetStore::findItemIdForName (const juce::String& displayName) const
{
    const auto index = presetNames.indexOf (displayName);
    return index < 0 ? 0 : index + 1;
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
    if (juce::isPositiveAndBelow (index, presetFiles.size()) && presetFiles[index].existsAsFile())
    {
        // A user file comes from outside: it goes through the same guarded
        // parser as host state, never straight into JUCE's XML reader.
        return applyStateXml (parameters, parseStateFile (presetFiles[index]).get());
    }

    if (juce::isPositiveAndBelow (index, factoryPresetXml.size()) && factoryPresetXml[index].isNotEmpty())
    {
        const auto& text = factoryPresetXml[index];
        return applyStateXml (parameters, parseStateText (text.toRawUTF8(), text.getNumBytesAsUTF8()).get());
    }

    return false;
}

bool PresetStore::applyStateXml (juce::AudioProcessorValueTreeState& tree, const juce::XmlElement* xml)
{
    if (xml == nullptr)
        return false;

    const auto state = juce::ValueTree::fromXml (*xml);

    if (! state.isValid() || state.getType() != tree.state.getType())
        return false;

    replaceParameterState (tree, state);
    return true;
}

void PresetStore::resetToDefaults (juce::AudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            ranged->setValueNotifyingHost (ranged->getDefaultValue());
}

bool PresetStore::saveCurrentState (const juce::String& sanitisedName) const
{
    const auto file = presetFileFor (sanitisedName);
    if (file == juce::File())
        return false;

    const auto state = parameters.copyState();

    if (! state.isValid())
        return false;

    const auto xml = state.createXml();

    // writeTo writes a temporary file beside the target and then moves it over
    // the target, so a failed write leaves an existing preset as it was.
    return xml != nullptr && xml->writeTo (file);
}
