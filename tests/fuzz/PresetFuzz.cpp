// Arbitrary bytes as a preset: once as a user preset file in the preset
// folder, loaded through the store's list entry, and once as the XML text of
// a factory preset. One processor and one store serve every run.

#include "core/PluginProcessor.h"
#include "core/state/StateRestore.h"
#include "presets/PresetStore.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/ProcessorChecks.h"

namespace
{
struct Fixture
{
    FuzzHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    fuzzchecks::FreshProcessor fresh;
    juce::File folder { juce::File (home.path().string()).getChildFile ("presets") };
    juce::File presetFile { folder.getChildFile ("fuzzed.xml") };
    PresetStore store { fresh.processor.parameters, folder };

    Fixture()
    {
        store.createPresetFolder();
        presetFile.replaceWithText ("<LUMIVELLE_STATE/>");
        store.rebuild();
    }
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return -1;

    auto& f = fixture();

    f.fresh.startFromDefaults();
    f.presetFile.replaceWithData (data, size);
    const auto userItemId = f.store.findItemIdForName ("FUZZED");
    fuzzCheck (userItemId > PresetStore::numBuiltInEntries, "the user preset is not listed");
    f.store.load (userItemId);
    f.fresh.checkSound();
    const auto fromFile = f.fresh.currentValues();
    const bool takenFromFile = f.fresh.stateReplaced();

    f.fresh.startFromDefaults();
    // The factory path parses its compiled-in text the way the store does.
    PresetStore::applyStateXml (f.fresh.processor.parameters,
                                parseStateText (reinterpret_cast<const char*> (data), size).get());
    // Where it ends as the file path did, the sound was just checked.
    if (f.fresh.stateReplaced() == takenFromFile && f.fresh.currentValues() == fromFile)
        f.fresh.checkParametersInRange();
    else
        f.fresh.checkSound();
    return 0;
}
