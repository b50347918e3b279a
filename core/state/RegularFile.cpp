#include "core/state/RegularFile.h"

#include <fstream>
#include <system_error>

namespace
{
juce::String describe (std::filesystem::file_type type)
{
    switch (type)
    {
        case std::filesystem::file_type::not_found:
            return "it does not exist";
        case std::filesystem::file_type::directory:
            return "it is a folder, not a file";
        case std::filesystem::file_type::fifo:
            return "it is a FIFO (named pipe), not a regular file";
        case std::filesystem::file_type::block:
        case std::filesystem::file_type::character:
            return "it is a device, not a regular file";
        case std::filesystem::file_type::socket:
            return "it is a socket, not a regular file";
        case std::filesystem::file_type::none:
        case std::filesystem::file_type::regular:
        case std::filesystem::file_type::symlink:
        case std::filesystem::file_type::unknown:
            break;
    }
    return "it is not a regular file";
}

juce::String tooLarge (std::size_t maxBytes)
{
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
    bytes.reset();
    std::error_code error;
    const auto status = std::filesystem::status (file, error);
    if (status.type() != std::filesystem::file_type::regular)
        return error && status.type() != std::filesystem::file_type::not_found ? "it cannot be read"
                                                                               : describe (status.type());

    if (const auto reported = std::filesystem::file_size (file, error); ! error && reported > maxBytes)
        return tooLarge (maxBytes);

    std::ifstream stream (file, std::ios::binary);
    if (! stream.is_open())
        return "it cannot be read";

    // Pieces appended as they come: memory follows what was read, not what
    // the file claims.
    char piece[1 << 14];
    while (bytes.getSize() <= maxBytes)
    {
        const auto wanted = juce::jmin (sizeof (piece), maxBytes + 1 - bytes.getSize());
        stream.read (piece, static_cast<std::streamsize> (wanted));
        bytes.append (piece, static_cast<std::size_t> (stream.gcount()));
        if (stream.eof())
            break;
        if (! stream)
            return "it cannot be read";
    }
    if (bytes.getSize() > maxBytes)
    {
        bytes.reset();
        return tooLarge (maxBytes);
    }
    return {};
}
