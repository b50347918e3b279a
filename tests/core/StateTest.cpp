/*
 * Tests how LumivelleProcessor saves and restores its parameters as a framed XML blob. A frame
 * holds the four bytes VC2!, a little-endian 32-bit length, the UTF-8 text and a terminating zero
 * byte. The frame helpers build such blobs by hand, including broken ones; restore passes them to
 * setStateInformation, and valueOf reads the resulting raw value. A fresh processor holds fly at
 * 3.0, so a refused restore shows up as fly still at 3.0. The last tests tie restore to saving:
 * which root name is written back, and that whatever is saved after a restore restores again
 * unchanged.
 */
#include "core/PluginProcessor.h"
#include "core/state/StateRestore.h"
#include "presets/PresetStore.h"
#include "tests/support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Takes any length field, so a test can give one that disagrees with the text. Passing
// withTerminator as false leaves off the trailing zero byte.
juce::MemoryBlock frame (const juce::String& xmlText, int lengthField, bool withTerminator = true)
{
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    // JUCE's writeInt writes little-endian, matching the littleEndianInt the format test reads
    // back.
    out.writeInt (lengthField);
    out.write (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8());
    if (withTerminator)
        out.writeByte (0);
    return out.getMemoryBlock();
}

// A frame whose text holds a zero byte between the two parts.
juce::MemoryBlock frame (const juce::String& before, const juce::String& after)
{
    // The text is built first so the length field can count its bytes including the inner zero.
    // For example, 3 bytes before and 4 after give a length of 8.
    juce::MemoryOutputStream text;
    text.write (before.toRawUTF8(), before.getNumBytesAsUTF8());
    text.writeByte (0);
    text.write (after.toRawUTF8(), after.getNumBytesAsUTF8());

    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    out.writeInt (static_cast<int> (text.getDataSize()));
    out << text.getMemoryBlock();
    out.writeByte (0);
    return out.getMemoryBlock();
}

// The length field is the UTF-8 byte count of the text, not its character count. The trailing zero
// byte is not included.
juce::MemoryBlock frame (const juce::String& xmlText)
{
    return frame (xmlText, static_cast<int> (xmlText.getNumBytesAsUTF8()));
}

float valueOf (LumivelleProcessor& processor, const char* id)
{
    // Raw values are in each parameter's own units (7.5 for fly), not normalised to 0..1.
    return processor.parameters.getRawParameterValue (id)->load();
}

void restore (LumivelleProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

const juce::String flyState = R"(<LUMIVELLE_STATE><PARAM id="fly" value="7.5"/></LUMIVELLE_STATE>)";
} // namespace

TEST (State, FreshStateIsTheFramedSingleLineDocument)
{
    LumivelleProcessor processor;
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    // The blob must exceed 9 bytes: 4 of magic, 4 of length and 1 terminator, plus at least one
    // byte of text.
    ASSERT_GT (state.getSize(), 9u);
    const auto* bytes = static_cast<const char*> (state.getData());
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);

    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    // The length field counts only the text, so it equals the total size minus those 9 bytes.
    EXPECT_EQ (length, state.getSize() - 9);
    EXPECT_EQ (bytes[state.getSize() - 1], 0);

    // The text begins right after the 8-byte header and runs for exactly length bytes.
    const juce::String text (juce::CharPointer_UTF8 (bytes + 8), length);
    EXPECT_TRUE (text.startsWith (R"(<?xml version="1.0" encoding="UTF-8"?> <LUMIVELLE_STATE>)")) << text;
    // The whole document is one line: the declaration and the root are separated by a space, not a
    // newline.
    EXPECT_FALSE (text.containsChar ('\n'));
    // Parameters appear in a fixed order, with dry_wet directly followed by eq_hm_freq, and values
    // are written with one decimal.
    EXPECT_TRUE (text.contains (R"(<PARAM id="dry_wet" value="100.0"/><PARAM id="eq_hm_freq")")) << text;
    EXPECT_TRUE (text.endsWith (R"(<PARAM id="reverb_width" value="100.0"/></LUMIVELLE_STATE>)")) << text;
}

TEST (State, RoundTripReproducesEveryValue)
{
    LumivelleProcessor source;
    const std::pair<const char*, float> settings[] = {
        { "fly", 7.3f },      { "dry_wet", 42.5f },    { "reverb_hp", 333.0f },       { "eq_hm_freq", 4000.0f },
        { "eq_lm_q", 0.37f }, { "eq_lm_gain", -6.5f }, { "reverb_predelay", 199.5f },
    };
    for (const auto& [id, value] : settings)
        harness::setParameter (source, id, value);

    juce::MemoryBlock state;
    source.getStateInformation (state);
    LumivelleProcessor restored;
    restore (restored, state);

    // Every parameter is compared, not only the ones set, so a value that is lost or reset to its
    // default on restore also fails here.
    for (auto* parameter : source.getParameters())
    {
        const auto id = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter)->getParameterID();
        EXPECT_FLOAT_EQ (valueOf (restored, id.toRawUTF8()), valueOf (source, id.toRawUTF8())) << id;
    }
    // The pairwise check would pass even if both sides were off. This line pins eq_hm_freq to the
    // value actually set.
    EXPECT_NEAR (valueOf (restored, "eq_hm_freq"), 4000.0f, 0.001f);
}

TEST (State, MalformedFramesChangeNothing)
{
    const auto good = frame (flyState);
    auto wrongMagic = good;
    // This is the same frame as good, with its first magic byte changed and everything else still
    // valid.
    static_cast<char*> (wrongMagic.getData())[0] = 'X';

    const struct
    {
        const char* what;
        juce::MemoryBlock block;
    } cases[] = {
        { "empty", {} },
        { "eight bytes", juce::MemoryBlock (good.getData(), 8) },
        { "wrong magic", wrongMagic },
        { "zero length", frame (flyState, 0) },
        { "negative length", frame (flyState, -5) },
        { "unparsable xml", frame ("<LUMIVELLE_STATE><PARAM id=") },
        { "other root", frame (R"(<PARAM id="fly" value="7.5"/>)") },
        { "zero byte cuts a tag", frame (R"(<LUMIVELLE_STATE><PARAM id="fly" va)", "lue=\"7.5\"/></LUMIVELLE_STATE>") },
    };

    for (const auto& c : cases)
    {
        LumivelleProcessor processor;
        restore (processor, c.block);
        // Each case passes only if the restore left fly at its fresh 3.0. In the zero-byte case,
        // the text ends inside the tag and cannot be parsed.
        EXPECT_FLOAT_EQ (valueOf (processor, "fly"), 3.0f) << c.what;
    }
}

TEST (State, AcceptedVariants)
{
    struct Case
    {
        const char* what;
        juce::MemoryBlock block;
        float expectedFly;
    };
    // Differs from flyState only in the case of the root tag.
    const auto lowerCase = juce::String (flyState).replace ("LUMIVELLE_STATE", "lumivelle_state");
    // A length field larger than the data, with no terminator, is still read. A zero byte inside
    // the text ends it before the garbage. 250 is clamped to 12, the top of fly's range. A leading
    // UTF-8 byte-order mark does not stop the parse.
    const Case cases[] = {
        { "exact", frame (flyState), 7.5f },
        { "root tag in lower case", frame (lowerCase), 7.5f },
        { "length beyond the data", frame (flyState, 100000, false), 7.5f },
        { "zero byte ends the text", frame (flyState, "<garbage"), 7.5f },
        { "value above range is clamped", frame (R"(<LUMIVELLE_STATE><PARAM id="fly" value="250"/></LUMIVELLE_STATE>)"),
          12.0f },
        { "UTF-8 byte-order mark", frame (juce::String::fromUTF8 ("\xef\xbb\xbf") + flyState), 7.5f },
    };

    for (const auto& c : cases)
    {
        LumivelleProcessor processor;
        restore (processor, c.block);
        EXPECT_FLOAT_EQ (valueOf (processor, "fly"), c.expectedFly) << c.what;
    }
}

TEST (State, PartialStateTouchesOnlyWhatItNames)
{
    LumivelleProcessor processor;
    // dry_wet and reverb_width are moved away from their defaults first, so the test can tell an
    // untouched value from a reset one.
    auto* mix = processor.parameters.getParameter ("dry_wet");
    mix->setValueNotifyingHost (mix->convertTo0to1 (25.0f));
    auto* width = processor.parameters.getParameter ("reverb_width");
    width->setValueNotifyingHost (width->convertTo0to1 (30.0f));

    // The blob names fly with a value and reverb_width without one. It also names an id that no
    // parameter has, which is ignored.
    restore (
        processor,
        frame (
            R"(<LUMIVELLE_STATE><PARAM id="fly" value="5.0"/><PARAM id="reverb_width"/><PARAM id="nonsense" value="1"/></LUMIVELLE_STATE>)"));

    EXPECT_FLOAT_EQ (valueOf (processor, "fly"), 5.0f);
    // dry_wet is not named in the blob, so it keeps 25. The tolerance covers the round trip
    // through the normalised value.
    EXPECT_NEAR (valueOf (processor, "dry_wet"), 25.0f, 1.0e-4f);
    EXPECT_FLOAT_EQ (valueOf (processor, "reverb_width"), 100.0f); // named without a value: default
}

// A root read in another case must not stay on the live tree: it would be
// saved that way and refused by every preset load after it.
TEST (State, RestoredTreeKeepsTheCanonicalRoot)
{
    LumivelleProcessor processor;
    restore (processor, frame (juce::String (flyState).replace ("LUMIVELLE_STATE", "lumivelle_state")));
    ASSERT_FLOAT_EQ (valueOf (processor, "fly"), 7.5f);

    // The live tree uses the upper-case root name even though the blob had it in lower case.
    EXPECT_EQ (processor.parameters.state.getType().toString(), "LUMIVELLE_STATE");
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    const auto savedXml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), static_cast<int> (saved.getSize()));
    ASSERT_NE (savedXml, nullptr);
    EXPECT_EQ (savedXml->getTagName(), "LUMIVELLE_STATE");

    // A preset load must still succeed after the lower-case restore. fly moving away from 7.5
    // shows the preset was applied.
    PresetStore store (processor.parameters, juce::File::getSpecialLocation (juce::File::tempDirectory));
    store.rebuild();
    EXPECT_TRUE (store.load (store.findItemIdForName ("DARK HALLS")));
    EXPECT_NE (valueOf (processor, "fly"), 7.5f);
}

// Whatever a restore accepts, the state saved after it restores again, and
// saving once more gives the same blob. Elements the plug-in does not know
// are kept while they fit, and dropped when writing them again would pass
// a restore limit: escaping turns each '>' of an attribute into "&gt;" and
// each character beyond ASCII into a numeric reference.
TEST (State, WhatIsSavedAfterAnyAcceptedRestoreRestoresAgain)
{
    const auto stateWith = [] (const juce::String& note)
    {
        return R"(<LUMIVELLE_STATE><PARAM id="fly" value="7.5"/><LATER note=")" + note + R"("/></LUMIVELLE_STATE>)";
    };
    // Filled up to the largest text a restore accepts.
    const auto filledWith = [&stateWith] (const juce::String& character)
    {
        // The bytes left for the note are the size limit minus the size of the state with an empty
        // note.
        const auto room = static_cast<int> (maxStateTextBytes - stateWith ({}).getNumBytesAsUTF8());
        // The count is rounded down to whole characters. A two-byte é gives room / 2 copies, so
        // the text never exceeds the limit.
        return stateWith (
            juce::String::repeatedString (character, room / static_cast<int> (character.getNumBytesAsUTF8())));
    };
    struct Case
    {
        const char* what;
        juce::String text;
        bool keepsTheUnknownElement;
    };
    const Case cases[] = {
        { "a small unknown element", stateWith (juce::CharPointer_UTF8 ("a > b, \xc3\xa9t\xc3\xa9")), true },
        { "'>' up to the size limit", filledWith (">"), false },
        { "accented letters up to the size limit", filledWith (juce::CharPointer_UTF8 ("\xc3\xa9")), false },
    };

    for (const auto& c : cases)
    {
        // Each text must pass the restore checks on its own, so the first restore is always an
        // accepted one.
        ASSERT_TRUE (whyStateTextIsRefused (c.text.toRawUTF8(), c.text.getNumBytesAsUTF8()).isEmpty()) << c.what;
        LumivelleProcessor first;
        restore (first, frame (c.text));
        ASSERT_FLOAT_EQ (valueOf (first, "fly"), 7.5f) << c.what;
        ASSERT_TRUE (first.parameters.state.getChildWithName ("LATER").isValid()) << c.what;

        juce::MemoryBlock saved;
        first.getStateInformation (saved);
        LumivelleProcessor second;
        restore (second, saved);
        EXPECT_FLOAT_EQ (valueOf (second, "fly"), 7.5f) << c.what;
        // Escaping on save makes the filled notes longer than the limit, so their element is
        // dropped on the second restore. Only the small note survives.
        EXPECT_EQ (second.parameters.state.getChildWithName ("LATER").isValid(), c.keepsTheUnknownElement) << c.what;

        juce::MemoryBlock savedAgain;
        second.getStateInformation (savedAgain);
        // Saving after the second restore gives the same bytes, so the blob stays stable from the
        // first save on.
        EXPECT_EQ (savedAgain, saved) << c.what;
    }
}
