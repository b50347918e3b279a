#pragma once

#include <string_view>

// How deeply the elements of an XML text nest, found without recursion so
// that it is safe on any text: JUCE's reader recurses once per level and a
// few hundred thousand levels overflow a thread's stack.
//
// Only the plain form that states and presets are written in is measured:
// elements and attributes with ASCII names, quoted attribute values without
// '<', comments, CDATA sections and the leading declaration. For anything
// else (a document type, a tag this scanner cannot follow, a close tag with
// no open one) the answer is notPlainXml, and the text should be refused
// rather than handed to a reader whose depth cannot be bounded.
inline constexpr int notPlainXml = -1;
int plainXmlDepth (std::string_view text) noexcept;
