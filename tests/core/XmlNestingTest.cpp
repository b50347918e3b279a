#include "core/state/XmlNesting.h"

#include <gtest/gtest.h>

#include <string>

// The depth must never be below what JUCE's reader would recurse to: every
// way a tag could hide structure from the scanner is refused instead.
TEST (XmlNesting, MeasuresPlainTextAndRefusesWhatItCannotFollow)
{
    const std::pair<std::string, int> cases[] = {
        { R"(<?xml version="1.0" encoding="UTF-8"?><S><PARAM id="fly" value="3"/></S>)", 1 },
        { "<a><b><c/></b></a>", 2 },
        { "<a>text > more<b x='1' y=\"2\">t</b></a>", 2 },
        { "<a><!-- <b><b> --><![CDATA[<c><c>]]></a>", 1 },
        { "<a x=\">\"><b/></a>", 1 },
        { "< a>", notPlainXml }, // a gap before the name
        { "<a x=\"</b>\"><a>", notPlainXml }, // markup inside a value
        { "<a x=\"/>\"><a></a></a>", 2 }, // a value that looks like an end
        { "<a<!----><a<!---->>", notPlainXml }, // comments inside a tag
        { "<a \"><a><a><a>", notPlainXml }, // a quote that opens no value
        { "<a x=y><a>", notPlainXml }, // an unquoted value
        { "<!DOCTYPE a><a/>", notPlainXml },
        { "</a><a><a>", notPlainXml }, // an end with no start
        { "<a><!-- never closed", notPlainXml },
        { "<a x=\"never closed><a><a>", notPlainXml },
        { "", 0 },
    };

    for (const auto& [text, depth] : cases)
        EXPECT_EQ (plainXmlDepth (text), depth) << text;

    std::string deep;
    for (int i = 0; i < 300000; ++i)
        deep += "<a>";
    EXPECT_EQ (plainXmlDepth (deep), 300000);
}
