/*
 * Adapts the model runtime's file reader to JUCE: it turns a juce::File into a native path and
 * turns each read outcome into a short refusal phrase, where an empty string means the bytes were
 * read.
 */
#include "core/state/RegularFile.h"

#include "neural/RegularFile.h"

namespace
{
juce::String tooLarge (std::size_t maxBytes)
{
    // From 1 MB (1 << 20 bytes) up, the limit is given in whole MB, rounded down, so a limit of 3
    // MB plus 1 byte reads as 3 MB; below that it is given in bytes.
    if (maxBytes >= (1u << 20))
        return "it is larger than " + juce::String (static_cast<juce::int64> (maxBytes >> 20)) + " MB";
    return "it is larger than " + juce::String (static_cast<juce::int64> (maxBytes)) + " bytes";
}
} // namespace

std::filesystem::path nativePathOf (const juce::File& file)
{
#if JUCE_WINDOWS
    return std::filesystem::path (file.getFullPathName().toWideCharPointer());
#else
    return std::filesystem::path (file.getFullPathName().toStdString());
#endif
}

juce::String readRegularFile (const std::filesystem::path& file, std::size_t maxBytes, juce::MemoryBlock& bytes)
{
    // The model runtime's reader: one place decides what may be read.
    bytes.reset();
    const auto read = neural::read_regular_file (file, maxBytes);
    using Outcome = neural::FileText::Outcome;
    switch (read.outcome)
    {
        case Outcome::read:
            // bytes was reset before the read, so it stays empty on every refusal.
            bytes.append (read.text.data(), read.text.size());
            return {};
        case Outcome::missing:
            return "it does not exist";
        case Outcome::not_regular:
            return read.kind == "a folder" ? "it is a folder, not a file"
                                           : "it is " + read.kind + ", not a regular file";
        case Outcome::too_large:
            return tooLarge (maxBytes);
        case Outcome::unreadable:
            break;
    }
    return "it cannot be read";
}
