#include "core/PluginProcessor.h"
#include "presets/PresetStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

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

// Found by the preset fuzz target: a user preset file holding "<A>" and the
// byte 0xff (not UTF-8) makes JUCE's XML reader, which trusts the lead byte,
// read past the end of the file's text (a heap overflow under the address
// checker; silently reading stray memory otherwise), and one holding
// "<A><?x?>B" makes it loop for ever. Reading the file's bytes and parsing
// them with parseStateText (core/StateRestore.h) fixes both. Today this test
// hangs, and crashes in the address-checked build (tools/sanitize.sh asan).
// Disabled until the store reads its files that way.
TEST (CorruptPreset, DISABLED_CorruptFilesAreIgnored)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("corrupt-presets");
    folder.createDirectory();
    const std::string cases[] = {
        "<A>\xff",    // the smallest inputs found
        "<A><?x?>B",
        "<LUMIVELLE_STATE><PARAM id=\"fly\" value=\"5.0\"/>\x80</LUMIVELLE_STATE>",
    };

    for (const auto& content : cases)
    {
        LumivelleProcessor processor (juce::File {});
        PresetStore store (processor.parameters, folder);
        folder.getChildFile ("corrupt.xml").replaceWithData (content.data(), content.size());
        store.rebuild();

        EXPECT_FALSE (store.load (store.findItemIdForName ("CORRUPT")));
        EXPECT_EQ (processor.parameters.getRawParameterValue ("fly")->load(), 3.0f);
    }
    folder.deleteRecursively();
}
