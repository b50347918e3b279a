// Arbitrary bytes as a preset: once as a user preset file in the preset
// folder, loaded through the store's list entry, and once as the XML text of
// a factory preset. One processor and one store serve every run; each run
// starts from the defaults and a freshly prepared chain.

#include "core/Parameters.h"
#include "core/PluginProcessor.h"
#include "core/StateRestore.h"
#include "presets/PresetStore.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/ProcessorChecks.h"

#include <cmath>

namespace
{
constexpr int block = 64;

struct Fixture
{
    FuzzHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    LumivelleProcessor processor { juce::File() }; // no tone model
    juce::File folder { juce::File (home.path().string()).getChildFile ("presets") };
    juce::File presetFile { folder.getChildFile ("fuzzed.xml") };
    PresetStore store { processor.parameters, folder };
    juce::AudioBuffer<float> buffer { 2, block };
    juce::MidiBuffer midi;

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

void startFromDefaults (Fixture& f)
{
    PresetStore::resetToDefaults (f.processor);
    f.processor.prepareToPlay (48000.0, block);
}

void checkSound (Fixture& f)
{
    fuzzchecks::checkParametersInRange (f.processor);
    fuzzchecks::checkOutputSound (f.processor, f.buffer, f.midi);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return -1;

    auto& f = fixture();

    startFromDefaults (f);
    f.presetFile.replaceWithData (data, size);
    const auto userItemId = f.store.findItemIdForName ("FUZZED");
    fuzzCheck (userItemId > PresetStore::numBuiltInEntries, "the user preset is not listed");
    f.store.load (userItemId);
    checkSound (f);

    startFromDefaults (f);
    // The factory path parses its compiled-in text the way the store does.
    PresetStore::applyStateXml (f.processor.parameters, parseStateText (reinterpret_cast<const char*> (data), size).get());
    checkSound (f);
    return 0;
}
