#include "core/PluginProcessor.h"
#include "presets/PresetStore.h"

#include <gtest/gtest.h>

#include <cmath>

// The fault CorruptState covers for host state, on the preset path: a preset
// whose value reads "nan" sets the parameter to NaN, which no range clamps, and from the next block
// on the reverb's feedback holds NaN for good. The store passes the parsed
// tree to replaceState directly; calling dropValuesThatAreNotNumbers
// (core/StateRestore.h) on it first, as the host-state path does, fixes it.
// Disabled until the store does that: enable it with the fix.
TEST (CorruptPreset, DISABLED_ValueThatIsNotANumberNeverReachesTheAudio)
{
    LumivelleProcessor processor (juce::File {});
    processor.prepareToPlay (48000.0, 64);

    const auto xml = juce::XmlDocument::parse (R"(<LUMIVELLE_STATE><PARAM id="fly" value="nan"/></LUMIVELLE_STATE>)");
    PresetStore::applyStateXml (processor.parameters, xml.get());
    EXPECT_TRUE (std::isfinite (processor.parameters.getRawParameterValue ("fly")->load()));

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    for (int block = 0; block < 2; ++block)
    {
        for (int i = 0; i < 64; ++i)
        {
            buffer.setSample (0, i, 0.5f);
            buffer.setSample (1, i, 0.5f);
        }
        processor.processBlock (buffer, midi);
    }
    EXPECT_TRUE (std::isfinite (buffer.getSample (0, 63)));
}
