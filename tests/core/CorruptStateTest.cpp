#include "core/Parameters.h"
#include "core/PluginProcessor.h"
#include "tests/support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
juce::MemoryBlock frameBytes (const std::string& text)
{
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    out.writeInt (static_cast<int> (text.size()));
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

float valueOf (LumivelleProcessor& processor, const char* id)
{
    return processor.parameters.getRawParameterValue (id)->load();
}
} // namespace

// Numbers the text reader accepts but no parameter can hold. Infinities (and
// zeros) are clamped like any out-of-range value; a value that is not a number counts
// as absent, so the parameter goes to its default as a missing value does.
TEST (CorruptState, NonNumericValuesNeverReachTheAudio)
{
    struct Case
    {
        const char* text;
        float expectedFly;
    };
    // Exponents of ten or more digits overflow JUCE's reader (found by
    // fuzzing presets); they are read as the infinity or zero they mean.
    const Case cases[] = { { "nan", 3.0f },           { "NaN", 3.0f },          { "-nan", 3.0f },
                           { "inf", 12.0f },          { "-inf", 0.3f },         { "1e7788139340", 12.0f },
                           { "-1e7788139340", 0.3f }, { "1e-7788139340", 0.3f } };

    for (const auto& c : cases)
    {
        LumivelleProcessor processor (juce::File {});
        harness::setParameter (processor, "fly", 7.0f);
        processor.prepareToPlay (48000.0, 64);

        const auto state = frameBytes (std::string (R"(<LUMIVELLE_STATE><PARAM id="fly" value=")") + c.text
                                       + R"("/><PARAM id="eq_lm_gain" value=")" + c.text + R"("/></LUMIVELLE_STATE>)");
        processor.setStateInformation (state.getData(), (int) state.getSize());

        EXPECT_EQ (valueOf (processor, "fly"), c.expectedFly) << c.text;
        EXPECT_TRUE (std::isfinite (valueOf (processor, "eq_lm_gain"))) << c.text;

        EXPECT_TRUE (harness::allFinite (harness::processConstantBlocks (processor, 0.5f, 64, 4))) << c.text;
    }
}

namespace
{
// The start of a state that sets "fly" to 5 (its default is 3).
const std::string flyAtFive = R"(<LUMIVELLE_STATE><PARAM id="fly" value="5.0"/>)";

float flyAfterRestoring (const std::string& text)
{
    LumivelleProcessor processor (juce::File {});
    const auto state = frameBytes (text);
    processor.setStateInformation (state.getData(), (int) state.getSize());
    return valueOf (processor, "fly");
}
} // namespace

// Found by fuzzing the saved state: JUCE's UTF-8 pointer trusts a lead byte,
// so the XML reader, given "<A>" and a truncated two-byte sequence, read past
// the end of the text (a heap overflow under the address checker). Text that
// is not valid UTF-8 is now refused before any parsing, like unparsable XML.
TEST (CorruptState, TextThatIsNotUtf8IsIgnored)
{
    const std::string cases[] = {
        "<A>\xce", // the smallest input found
        flyAtFive + "\xf4</LUMIVELLE_STATE>", // truncated four-byte sequence
        flyAtFive + "\x80</LUMIVELLE_STATE>", // stray continuation byte
        flyAtFive + "\xc0\xaf</LUMIVELLE_STATE>", // overlong form of '/'
        flyAtFive + "\xed\xa0\x80</LUMIVELLE_STATE>", // UTF-16 surrogate
    };

    for (const auto& text : cases)
        EXPECT_EQ (flyAfterRestoring (text), 3.0f) << "case of " << text.size() << " bytes";

    const auto accented =
        flyAtFive + "<PARAM id=\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb9\" value=\"1\"/></LUMIVELLE_STATE>";
    EXPECT_NEAR (flyAfterRestoring (accented), 5.0f, 1.0e-5f) << "valid multi-byte text is still read";
}

// Found by fuzzing: a processing instruction followed by text inside an
// element made JUCE's XML reader loop for ever (the host's message thread
// would hang on session load). Such text is refused; the leading declaration
// and instructions-free text still load.
TEST (CorruptState, InstructionInsideTheStateIsRefusedNotHung)
{
    const std::pair<std::string, float> cases[] = {
        { "<A><?x?>B", 3.0f }, // the smallest input found
        { flyAtFive + "<?x?>B</LUMIVELLE_STATE>", 3.0f },
        { flyAtFive + "<?x?></LUMIVELLE_STATE>", 3.0f },
        { R"(<?xml version="1.0" encoding="UTF-8"?> )" + flyAtFive + "</LUMIVELLE_STATE>", 5.0f },
    };

    for (const auto& [text, expectedFly] : cases)
        EXPECT_NEAR (flyAfterRestoring (text), expectedFly, 1.0e-5f) << "case of " << text.size() << " bytes";
}

// Found by fuzzing: JUCE's XML reader read past the end of the text (a heap
// overflow under the address checker) when the text ended inside a
// hexadecimal character reference, and when an unknown "entity" named a bit
// of XML, which it parses as a document of its own. Text with an '&' that
// opens no complete reference, or with a document type declaration (whose
// entities may expand to XML too), is refused; well-formed references load.
TEST (CorruptState, MalformedReferencesAndTypeDeclarationsAreRefused)
{
    const std::pair<std::string, float> cases[] = {
        { "<A>&#x", 3.0f }, // the smallest inputs found
        { "<T>&<u>&#X;", 3.0f },
        { flyAtFive + "&#x4", 3.0f },
        { R"(<LUMIVELLE_STATE><PARAM id="fly" value="&#x35)", 3.0f },
        { flyAtFive + "&#;</LUMIVELLE_STATE>", 3.0f },
        { flyAtFive + "Tom & Jerry</LUMIVELLE_STATE>", 3.0f },
        { R"(<!DOCTYPE s [<!ENTITY p "<PARAM id='fly' value='5'/>">]><LUMIVELLE_STATE>&p;</LUMIVELLE_STATE>)", 3.0f },
        { flyAtFive + "&#x41;&#65;&amp;&lt;&max;</LUMIVELLE_STATE>", 5.0f },
        { R"(<LUMIVELLE_STATE><PARAM id="fly" value="&#x35;"/></LUMIVELLE_STATE>)", 5.0f },
    };

    for (const auto& [text, expectedFly] : cases)
        EXPECT_NEAR (flyAfterRestoring (text), expectedFly, 1.0e-5f) << text;
}

// Found by fuzzing: JUCE keeps every attribute of an element, so a value
// given twice survived as a second "value" property when the first was
// dropped as not a number, and reached the parameter as NaN.
TEST (CorruptState, RepeatedValuesAreCheckedUntilOneIsANumber)
{
    const std::pair<std::string, float> cases[] = {
        { R"(<LUMIVELLE_STATE><A id="fly"value="nAn"value="nAn"></)", 3.0f }, // the smallest input found
        { R"(<LUMIVELLE_STATE><PARAM id="fly" value="nan" value="nan" value="nan"/></LUMIVELLE_STATE>)", 3.0f },
        { R"(<LUMIVELLE_STATE><PARAM id="fly" value="nan" value="5"/></LUMIVELLE_STATE>)", 5.0f },
        { R"(<LUMIVELLE_STATE><PARAM id="fly" value="5" value="nan"/></LUMIVELLE_STATE>)", 5.0f },
    };

    for (const auto& [text, expectedFly] : cases)
        EXPECT_NEAR (flyAfterRestoring (text), expectedFly, 1.0e-5f) << text;
}

// A host's generic editor hands typed text to the parameter: the same
// guarded reading, and never a value that is not a number.
TEST (CorruptState, HostTypedValuesAreReadSafely)
{
    LumivelleProcessor processor (juce::File {});
    auto* fly = processor.parameters.getParameter ("fly");
    struct Case
    {
        const char* text;
        float normalised;
    };
    const Case cases[] = { { "6.15", fly->convertTo0to1 (6.15f) },
                           { "1e7788139340", 1.0f },
                           { "-1e7788139340", 0.0f },
                           { "nan", 0.0f },
                           { "soft", 0.0f } };
    for (const auto& c : cases)
        EXPECT_EQ (fly->getValueForText (c.text), c.normalised) << c.text;
}
