/*
 * Resolves a preset named on the command line. It checks the display names in a PresetStore first,
 * then falls back to a state file at that path, and reports any failure as text. Each call builds
 * and rebuilds its own store, so nothing carries over between calls. describeList prints the same
 * entries with the same 1-based IDs.
 */
#include "PresetChoice.h"

#include "core/state/StateRestore.h"
#include "presets/PresetStore.h"

namespace PresetChoice
{
juce::String apply (juce::AudioProcessorValueTreeState& tree, const juce::String& nameOrPath)
{
    PresetStore store (tree);
    store.rebuild();

    // Names are matched trimmed and upper-cased. IDs count from 1 (0 or less means no match), so
    // id - 1 indexes names and files.
    if (const auto id = store.findItemIdForName (nameOrPath.trim().toUpperCase()); id > 0)
    {
        if (store.load (id))
            return {};
        return "preset \"" + store.getNames()[id - 1]
               + "\" could not be loaded (unreadable, or not a "
                 "Lumivelle state): "
               + store.getFiles()[id - 1].getFullPathName();
    }

    // Only reached when no name matches, so an entry's name wins over a file of the same name.
    // Relative paths resolve against the working directory.
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (nameOrPath);
    if (file.existsAsFile())
    {
        juce::String whyRefused;
        // When parsing returns null, the reason it wrote into whyRefused is quoted in the error.
        const auto xml = parseStateFile (file, &whyRefused);
        if (xml == nullptr)
            return "preset file is refused (" + whyRefused + "): " + file.getFullPathName();
        // The file parsed but was not applied, so the error names its root element.
        if (PresetStore::applyStateXml (tree, xml.get()))
            return {};
        return "preset file is not a Lumivelle state (its root element is <" + xml->getTagName()
               + ">): " + file.getFullPathName();
    }

    return "no preset named \"" + nameOrPath
           + "\" and no such file; presets: " + store.getNames().joinIntoString (", ");
}

juce::String describeList (juce::AudioProcessorValueTreeState& tree)
{
    PresetStore store (tree);
    store.rebuild();

    juce::String text;
    for (int i = 0; i < store.getNumEntries(); ++i)
    {
        text << juce::String (i + 1).paddedLeft (' ', 3) << "  " << store.getNames()[i];
        // Entries without a file print no path.
        if (const auto& file = store.getFiles()[i]; file != juce::File())
            text << "  (" << file.getFullPathName() << ")";
        text << "\n";
    }
    return text;
}
} // namespace PresetChoice
