#include "core/state/StateRestore.h"

#include "core/state/NumberText.h"
#include "core/state/RegularFile.h"
#include "core/state/XmlNesting.h"
#include "core/state/Utf8Validation.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <string_view>

namespace
{
const juce::Identifier idProperty ("id"), valueProperty ("value"), childType ("PARAM");
} // namespace

void dropValuesThatAreNotNumbers (juce::ValueTree& restored)
{
    for (auto child : restored)
    {
        // An element may carry "value" more than once (JUCE keeps every
        // attribute), and every reader takes the first: drop unusable ones
        // until the first is a number.
        while (child.hasProperty (valueProperty))
        {
            // Text is read here before JUCE's own conversions see it; one they
            // would overflow on is replaced by the number it means.
            const auto& value = child.getProperty (valueProperty);
            const auto text = value.toString();
            const double number = value.isString() ? readNumber (text) : static_cast<double> (value);
            if (std::isnan (number))
            {
                child.removeProperty (valueProperty, nullptr);
                continue;
            }
            if (value.isString() && hasOverlongExponent (text))
                child.setProperty (valueProperty, number, nullptr);
            break;
        }
    }
}

void replaceParameterState (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree restored)
{
    dropValuesThatAreNotNumbers (restored);

    for (auto* parameter : parameters.processor.getParameters())
    {
        const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr || restored.getChildWithProperty (idProperty, ranged->getParameterID()).isValid())
            continue;

        juce::ValueTree child (childType);
        child.setProperty (idProperty, ranged->getParameterID(), nullptr);
        child.setProperty (valueProperty, ranged->convertFrom0to1 (ranged->getValue()), nullptr);
        restored.appendChild (child, nullptr);
    }

    if (restored.getType() != parameters.state.getType())
    {
        juce::ValueTree canonical (parameters.state.getType());
        canonical.copyPropertiesAndChildrenFrom (restored, nullptr);
        restored = canonical;
    }

    parameters.replaceState (restored);
}

namespace
{
// JUCE's XML reader loops for ever on a processing instruction followed by
// text inside an element ("<A><?x?>B"): it skips the instruction as white
// space, finds text, rolls back to read the text and stops at the '<' again.
// States and presets hold no instruction but the leading declaration, so
// text with any other one is refused.
bool hasInstructionAfterDeclaration (std::string_view text)
{
    auto start = text.find_first_not_of (" \t\r\n");
    if (start == std::string_view::npos)
        return false;

    if (text.substr (start, 2) == "<?")
    {
        const auto end = text.find ("?>", start + 2);
        if (end == std::string_view::npos)
            return true;
        start = end + 2;
    }
    return text.find ("<?", start) != std::string_view::npos;
}

bool isNameStart (char c)
{
    return std::isalpha (static_cast<unsigned char> (c)) || c == '_' || c == ':';
}
bool isNameChar (char c)
{
    return isNameStart (c) || std::isdigit (static_cast<unsigned char> (c)) || c == '.' || c == '-';
}
bool isDecimal (char c)
{
    return std::isdigit (static_cast<unsigned char> (c)) != 0;
}
bool isHex (char c)
{
    return std::isxdigit (static_cast<unsigned char> (c)) != 0;
}

// Length of the run at the start of `text` whose characters pass `accept`.
template <typename Predicate>
size_t runOf (std::string_view text, Predicate accept)
{
    size_t n = 0;
    while (n < text.size() && accept (text[n]))
        ++n;
    return n;
}

// Every '&' must open a complete reference: "&name;", "&#digits;" or
// "&#xhex;". JUCE's XML reader is lenient with anything else in ways that
// read past the end of the text: a reference cut off by the end ("&#x4"),
// or an unknown "entity" whose name is itself XML ("&<u>&#X;"), which it
// parses as a document of its own.
bool hasMalformedReference (std::string_view text)
{
    for (auto at = text.find ('&'); at != std::string_view::npos; at = text.find ('&', at + 1))
    {
        const auto rest = text.substr (at + 1);
        size_t prefix = 0, body = 0;
        if (rest.substr (0, 2) == "#x" || rest.substr (0, 2) == "#X")
        {
            prefix = 2;
            body = runOf (rest.substr (prefix), isHex);
        }
        else if (rest.substr (0, 1) == "#")
        {
            prefix = 1;
            body = runOf (rest.substr (prefix), isDecimal);
        }
        else if (! rest.empty() && isNameStart (rest[0]))
        {
            body = runOf (rest, isNameChar);
        }

        const auto end = prefix + body;
        if (body == 0 || end >= rest.size() || rest[end] != ';')
            return true;
    }
    return false;
}

// A document type declaration lets the text define entities that expand to
// more XML, parsed as above. States and presets never have one.
bool hasDocumentTypeDeclaration (std::string_view text)
{
    return text.find ("<!DOCTYPE") != std::string_view::npos;
}

juce::String tooLargeReason()
{
    return "it is larger than " + juce::String (maxStateTextBytes >> 20) + " MB";
}

std::string_view withoutByteOrderMark (std::string_view text)
{
    constexpr std::string_view mark = "\xef\xbb\xbf";
    return text.substr (0, mark.size()) == mark ? text.substr (mark.size()) : text;
}
} // namespace

juce::String whyStateTextIsRefused (const char* text, std::size_t length)
{
    const auto view = withoutByteOrderMark ({ text, length });
    if (view.size() > maxStateTextBytes)
        return tooLargeReason();
    if (! isValidUtf8 (view.data(), view.size()))
        return "it is not UTF-8 text";

    const auto depth = plainXmlDepth (view);
    if (depth == notPlainXml)
        return "it is not plain XML (a tag, comment or declaration is malformed or unsupported)";
    if (depth > maxStateNesting)
        return "its elements nest deeper than " + juce::String (maxStateNesting) + " levels";
    if (hasInstructionAfterDeclaration (view))
        return "it holds a processing instruction";
    if (hasMalformedReference (view))
        return "it holds an incomplete character or entity reference";
    if (hasDocumentTypeDeclaration (view))
        return "it holds a document type declaration";
    return {};
}

std::unique_ptr<juce::XmlElement> parseStateText (const char* text, std::size_t length, juce::String* whyRefused)
{
    if (auto reason = whyStateTextIsRefused (text, length); reason.isNotEmpty())
    {
        if (whyRefused != nullptr)
            *whyRefused = reason;
        return {};
    }

    const auto view = withoutByteOrderMark ({ text, length });
    auto xml = juce::parseXML (juce::String::fromUTF8 (view.data(), static_cast<int> (view.size())));
    if (xml == nullptr && whyRefused != nullptr)
        *whyRefused = "it is not valid XML";
    return xml;
}

std::unique_ptr<juce::XmlElement> parseStateFile (const std::filesystem::path& file, juce::String* whyRefused)
{
    // Room for a byte-order mark on top of the text's own limit.
    juce::MemoryBlock bytes;
    if (auto reason = readRegularFile (file, maxStateTextBytes + 3, bytes); reason.isNotEmpty())
    {
        if (whyRefused != nullptr)
            *whyRefused = std::move (reason);
        return {};
    }
    return parseStateText (static_cast<const char*> (bytes.getData()), bytes.getSize(), whyRefused);
}

std::unique_ptr<juce::XmlElement> parseStateFile (const juce::File& file, juce::String* whyRefused)
{
    return parseStateFile (nativePathOf (file), whyRefused);
}

std::unique_ptr<juce::XmlElement> parseSavedState (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 magic = 0x21324356; // "VC2!"
    constexpr int headerSize = 8;

    if (data == nullptr || sizeInBytes <= headerSize || juce::ByteOrder::littleEndianInt (data) != magic)
        return {};

    const auto declaredLength = static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));
    if (declaredLength <= 0)
        return {};

    const auto* text = static_cast<const char*> (data) + headerSize;
    const auto available = static_cast<std::size_t> (juce::jmin (declaredLength, sizeInBytes - headerSize));
    const auto* terminator = static_cast<const char*> (std::memchr (text, 0, available));
    return parseStateText (text, terminator != nullptr ? static_cast<std::size_t> (terminator - text) : available);
}
