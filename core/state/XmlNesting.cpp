/*
 * Measures element nesting by one forward scan. plainXmlDepth jumps from one '<' to the next,
 * readMarkup classifies each piece of markup as opening, closing, standing alone or failing, and
 * TagReader walks the characters of a single tag. A running depth rises on each open tag and falls
 * on each close, and its maximum is the answer. Markup the readers cannot follow, or a close below
 * depth zero, ends the scan with notPlainXml. Nothing recurses, so depth costs no stack.
 */
#include "core/state/XmlNesting.h"

namespace
{
// Names are ASCII only: any byte of a multi-byte UTF-8 character ends a name, and the tag then
// fails.
bool isNameChar (char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
           || c == ':' || c == '.';
}

bool isSpace (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Reads forward through one tag; every step either advances or fails.
class TagReader
{
public:
    TagReader (std::string_view textToRead, std::size_t start) noexcept : text (textToRead), at (start) {}

    bool name() noexcept
    {
        const auto start = at;
        while (at < text.size() && isNameChar (text[at]))
            ++at;
        return at > start;
    }

    void spaces() noexcept
    {
        while (at < text.size() && isSpace (text[at]))
            ++at;
    }

    bool take (char c) noexcept
    {
        if (at >= text.size() || text[at] != c)
            return false;
        ++at;
        return true;
    }

    bool quotedValue() noexcept
    {
        if (at >= text.size() || (text[at] != '"' && text[at] != '\''))
            return false;
        const auto quote = text[at++];
        const auto end = text.find (quote, at);
        // A value with no closing quote, or with a '<' before that quote, fails the tag; XML
        // allows no '<' in attribute values.
        if (end == std::string_view::npos || text.substr (at, end - at).find ('<') != std::string_view::npos)
            return false;
        at = end + 1;
        return true;
    }

    bool attribute() noexcept
    {
        if (! name())
            return false;
        spaces();
        if (! take ('='))
            return false;
        spaces();
        return quotedValue();
    }

    std::size_t position() const noexcept { return at; }

private:
    std::string_view text;
    std::size_t at;
};

enum class Tag
{
    opens,
    closes,
    stands,
    fails
};

// An element's start tag from the '<' at `start`; `end` receives the
// position after it.
Tag readStartTag (std::string_view text, std::size_t start, std::size_t& end) noexcept
{
    TagReader reader (text, start + 1);
    if (! reader.name())
        return Tag::fails;

    for (;;)
    {
        reader.spaces();
        // After the name and after each attribute, the loop accepts '>' for an open tag, '/>' for
        // an empty one, or another attribute. No space is required between attributes, so <a
        // x='1'y='2'> passes.
        if (reader.take ('>'))
            break;
        if (reader.take ('/'))
        {
            if (! reader.take ('>'))
                return Tag::fails;
            end = reader.position();
            return Tag::stands;
        }
        if (! reader.attribute())
            return Tag::fails;
    }
    end = reader.position();
    return Tag::opens;
}

Tag readEndTag (std::string_view text, std::size_t start, std::size_t& end) noexcept
{
    // Skips the "</" and requires a name, optional spaces and '>'. The name is not compared with
    // the open tag's; only the count of opens and closes matters.
    TagReader reader (text, start + 2);
    if (! reader.name())
        return Tag::fails;
    reader.spaces();
    if (! reader.take ('>'))
        return Tag::fails;
    end = reader.position();
    return Tag::closes;
}

// Comments, CDATA sections and instructions: skipped whole, as the reader
// skips them. `end` receives the position after the closing mark.
bool skipSection (std::string_view text, std::size_t start, std::string_view opening, std::string_view closing,
                  std::size_t& end) noexcept
{
    // The search for the closing mark starts after the opening, so "<!-->" is not a closed comment
    // and fails.
    const auto close = text.find (closing, start + opening.size());
    if (close == std::string_view::npos)
        return false;
    end = close + closing.size();
    return true;
}

Tag readMarkup (std::string_view text, std::size_t start, std::size_t& end) noexcept
{
    const auto rest = text.substr (start);
    const auto startsWith = [rest] (std::string_view prefix)
    {
        return rest.substr (0, prefix.size()) == prefix;
    };

    for (const auto& [opening, closing] :
         { std::pair<std::string_view, std::string_view> { "<!--", "-->" }, { "<![CDATA[", "]]>" }, { "<?", "?>" } })
        if (startsWith (opening))
            return skipSection (text, start, opening, closing, end) ? Tag::stands : Tag::fails;

    // Any other "<!" form, such as a document type declaration, is refused.
    if (startsWith ("<!"))
        return Tag::fails;
    if (startsWith ("</"))
        return readEndTag (text, start, end);
    return readStartTag (text, start, end);
}
} // namespace

int plainXmlDepth (std::string_view text) noexcept
{
    int depth = 0, deepest = 0;

    // Text between pieces of markup is never examined: the next search starts at end, just past
    // the piece that was read.
    for (auto at = text.find ('<'); at != std::string_view::npos; at = text.find ('<', at))
    {
        std::size_t end = at;
        switch (readMarkup (text, at, end))
        {
            case Tag::opens:
                // For example, "<a><b/></a>" opens a (depth 1, deepest 1), b stands alone, and the
                // close returns depth to 0, so the result is 1.
                deepest = depth + 1 > deepest ? depth + 1 : deepest;
                ++depth;
                break;
            case Tag::closes:
                if (--depth < 0)
                    return notPlainXml;
                break;
            case Tag::stands:
                break;
            case Tag::fails:
                return notPlainXml;
        }
        at = end;
    }
    return deepest;
}
