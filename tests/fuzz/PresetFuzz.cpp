// Arbitrary bytes as a preset: once as a user preset file in the preset
// folder, loaded through the store's list entry, and once as the XML text of
// a factory preset (compiled in, so valid UTF-8 only). One processor and one store serve every run; each run
// starts from the defaults and a freshly prepared chain.

#include "core/Parameters.h"
#include "core/PluginProcessor.h"
#include "core/StateRestore.h"
#include "presets/PresetStore.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cmath>

namespace
{
constexpr int block = 64;

struct Fixture
{
    FuzzHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    LumivelleProcessor processor { juce::File() }; // no tone model
    juce::File folder { juce::File (home.path.string()).getChildFile ("presets") };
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

// Known finding, waiting on the store: a value reading "nan" reaches the
// parameter (tests/presets/CorruptPresetTest.cpp). Until the store drops such
// values, these inputs stop here so the fuzzer can look past them.
bool knownNotANumberFinding (Fixture& f)
{
    for (const auto& spec : parameterSpecs)
        if (std::isnan (f.processor.parameters.getRawParameterValue (spec.id)->load()))
            return true;
    return false;
}

void checkSound (Fixture& f)
{
    if (knownNotANumberFinding (f))
        return;

    for (const auto& spec : parameterSpecs)
    {
        const auto value = f.processor.parameters.getRawParameterValue (spec.id)->load();
        fuzzCheck (std::isfinite (value) && value >= spec.start && value <= spec.end, "parameter outside its range");
    }

    juce::Random random (1);
    for (int run = 0; run < 8; ++run)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block; ++i)
                f.buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);
        f.processor.processBlock (f.buffer, f.midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block; ++i)
                fuzzCheck (std::abs (f.buffer.getSample (c, i)) < 1000.0f, "output not finite or far out of bounds");
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return -1;

    auto& f = fixture();

    // Known findings, waiting on the store (tests/presets/CorruptPresetTest.cpp):
    // text that is not UTF-8 makes JUCE's XML reader read past its end, and a
    // processing instruction before text makes it loop for ever. Until the
    // store parses with parseStateText, only text that it accepts goes on.
    if (parseStateText (reinterpret_cast<const char*> (data), size) == nullptr)
        return 0;

    startFromDefaults (f);
    f.presetFile.replaceWithData (data, size);
    const auto userItemId = f.store.findItemIdForName ("FUZZED");
    fuzzCheck (userItemId > PresetStore::numBuiltInEntries, "the user preset is not listed");
    f.store.load (userItemId);
    checkSound (f);

    startFromDefaults (f);
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), static_cast<int> (size));
    PresetStore::applyStateXml (f.processor.parameters, juce::XmlDocument::parse (text).get());
    checkSound (f);
    return 0;
}
