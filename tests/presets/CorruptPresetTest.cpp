#include "core/PluginProcessor.h"
#include "presets/PresetStore.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/SmallStack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

// The fault CorruptState covers for host state, on the preset path: a preset
// whose value reads "nan" would set the parameter to NaN, which no range
// clamps, and the reverb's feedback would hold NaN for good.
TEST (CorruptPreset, ValueThatIsNotANumberNeverReachesTheAudio)
{
    LumivelleProcessor processor (juce::File {});
    processor.prepareToPlay (48000.0, 64);

    const auto xml = juce::XmlDocument::parse (R"(<LUMIVELLE_STATE><PARAM id="fly" value="nan"/></LUMIVELLE_STATE>)");
    PresetStore::applyStateXml (processor.parameters, xml.get());
    EXPECT_TRUE (std::isfinite (processor.parameters.getRawParameterValue ("fly")->load()));

    EXPECT_TRUE (harness::allFinite (harness::processConstantBlocks (processor, 0.5f, 64, 2)));
}

// Found by the preset fuzz target: a user preset file holding "<A>" and the
// byte 0xff (not UTF-8) made JUCE's XML reader, which trusts the lead byte,
// read past the end of the file's text, and one holding "<A><?x?>B" made it
// loop for ever. The store now parses files through the guarded parser.
TEST (CorruptPreset, CorruptFilesAreIgnored)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("corrupt-presets");
    folder.createDirectory();
    const std::string cases[] = {
        "<A>\xff", // the smallest inputs found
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

namespace
{
std::string repeated (const std::string& text, int times)
{
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}
} // namespace

// Structure no preset has is refused before JUCE's recursive reader, even
// on a host's small thread stack; a byte-order mark is not structure.
TEST (CorruptPreset, DeepFilesAreRefusedAndMarkedFilesLoad)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("deep-presets");
    folder.createDirectory();
    const std::string param = R"(<PARAM id="fly" value="5.0"/>)";
    const std::pair<std::string, bool> cases[] = {
        { "<LUMIVELLE_STATE>" + param + repeated ("<a>", 50000) + "</LUMIVELLE_STATE>", false },
        { "\xef\xbb\xbf<LUMIVELLE_STATE>" + param + "</LUMIVELLE_STATE>", true },
    };

    runOnSmallStack (
        [&]
        {
            for (const auto& [content, loads] : cases)
            {
                LumivelleProcessor processor (juce::File {});
                PresetStore store (processor.parameters, folder);
                folder.getChildFile ("case.xml").replaceWithData (content.data(), content.size());
                store.rebuild();

                EXPECT_EQ (store.load (store.findItemIdForName ("CASE")), loads) << content.substr (0, 40);
                EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue ("fly")->load(), loads ? 5.0f : 3.0f);
            }
        });
    folder.deleteRecursively();
}
