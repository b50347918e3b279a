/*
 * Checks the embedded factory presets and the BinaryData lookup. Each preset's bytes must equal a
 * document rebuilt from FactoryPresetTable, parse to one PARAM per parameter in ascending id
 * order, and be found by identifier along with its file name. The lookup tests also show that
 * unknown, empty and null names return nothing, and that a different name with the same hash still
 * finds a resource.
 */
#include "FactoryPresetTable.h"
#include "core/Parameters.h"

#include <BinaryData.h>
#include <juce_core/juce_core.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{
using FactoryPresetTable::presets;

// The document each preset must be, line by line, from the value table.
std::string expectedDocument (const FactoryPresetTable::Preset& preset)
{
    std::map<std::string, std::string> values;
    for (const auto& [id, value] : FactoryPresetTable::sharedValues)
        values[id] = value;
    // reverb_hp is the same 150.0 in every preset and sits in neither table. With the eight shared
    // and six reverb values it makes 15 entries.
    values["reverb_hp"] = "150.0";
    for (size_t i = 0; i < preset.reverbValues.size(); ++i)
        values[FactoryPresetTable::reverbIds[i]] = preset.reverbValues[i];

    // Each line ends in CR LF, with an empty line after the declaration.
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<LUMIVELLE_STATE>\r\n";
    for (const auto& [id, value] : values) // std::map: ascending byte order
        text += "  <PARAM id=\"" + id + "\" value=\"" + value + "\"/>\r\n";
    return text + "</LUMIVELLE_STATE>\r\n";
}

juce::StringArray sortedParameterIDs()
{
    juce::StringArray ids;
    for (const auto& spec : parameterSpecs)
        ids.add (spec.id);
    // A case-sensitive sort, to compare against the children in document order.
    ids.sort (false);
    return ids;
}
} // namespace

TEST (FactoryPresets, AreByteExactDocumentsWithCrLfLinesAndATerminatingZero)
{
    for (const auto& preset : presets)
    {
        SCOPED_TRACE (preset.originalName);
        EXPECT_EQ (preset.size, preset.expectedSize);
        EXPECT_EQ (std::string (preset.data, static_cast<size_t> (preset.size)), expectedDocument (preset));
        // Reads one byte past the document to check the terminating zero.
        EXPECT_EQ (preset.data[preset.size], '\0');
    }
}

TEST (FactoryPresets, ParseToTheFifteenParametersInAscendingIdOrder)
{
    const auto expectedIds = sortedParameterIDs();

    for (const auto& preset : presets)
    {
        SCOPED_TRACE (preset.originalName);
        const auto xml = juce::parseXML (juce::String::fromUTF8 (preset.data, preset.size));
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getTagName(), stateType);

        juce::StringArray ids;
        for (auto* param : xml->getChildIterator())
        {
            EXPECT_EQ (param->getTagName(), "PARAM");
            // Exactly two attributes, id first and value second, as the rebuilt document writes
            // them.
            EXPECT_EQ (param->getNumAttributes(), 2);
            EXPECT_EQ (param->getAttributeName (0), "id");
            EXPECT_EQ (param->getAttributeName (1), "value");
            ids.add (param->getStringAttribute ("id"));
        }
        EXPECT_EQ (ids, expectedIds);
    }
}

TEST (BinaryDataLookup, FindsEachPresetByIdentifierAndItsOriginalName)
{
    for (const auto& preset : presets)
    {
        SCOPED_TRACE (preset.identifier);
        int size = -1;
        // Pointer equality: the lookup returns the embedded array itself.
        EXPECT_EQ (BinaryData::getNamedResource (preset.identifier, size), preset.data);
        EXPECT_EQ (size, preset.size);
        EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (preset.identifier), preset.originalName);
    }
}

TEST (BinaryDataLookup, UnknownEmptyAndNullNamesGiveNothing)
{
    for (const char* name : { "unknown_xml", "", static_cast<const char*> (nullptr) })
    {
        int size = -1;
        EXPECT_EQ (BinaryData::getNamedResource (name, size), nullptr);
        // A failed lookup still sets size, to 0.
        EXPECT_EQ (size, 0);
    }

    EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename ("unknown_xml"), nullptr);
}

TEST (BinaryDataLookup, MatchesOnTheNameHashAlone)
{
    // Lookup compares hashes, not names: another name with the same hash
    // finds the resource, while the name table does not know it.
    const juce::String identifier ("Dark_Halls_xml");
    // The hash folds each character as h * 31 + c, so the two prefixes match: 31 * 68 + 97 = 2205
    // = 31 * 69 + 66, and the rest of the name is the same.
    const auto collision = identifier.replace ("Da", "EB"); // 31 * 'D' + 'a' == 31 * 'E' + 'B'
    ASSERT_NE (collision, identifier);

    int size = 0;
    EXPECT_EQ (BinaryData::getNamedResource (collision.toRawUTF8(), size), BinaryData::Dark_Halls_xml);
    EXPECT_EQ (size, BinaryData::Dark_Halls_xmlSize);
    // Null here shows the file name table is keyed by the exact name.
    EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename (collision.toRawUTF8()), nullptr);
}
