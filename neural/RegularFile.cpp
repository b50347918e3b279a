/*
 * Reads a whole file into a string only after std::filesystem::status shows it is a regular file,
 * turning each way the attempt can end into a FileText outcome. The reported size rejects large
 * files before opening, and read_at_most enforces the limit on what is really read.
 */
#include "neural/RegularFile.h"

#include <algorithm>
#include <fstream>
#include <system_error>
#include <vector>

namespace neural
{
namespace
{
std::string describe (std::filesystem::file_type type)
{
    switch (type)
    {
        case std::filesystem::file_type::directory:
            return "a folder";
        case std::filesystem::file_type::fifo:
            return "a FIFO (named pipe)";
        case std::filesystem::file_type::block:
        case std::filesystem::file_type::character:
            return "a device";
        case std::filesystem::file_type::socket:
            return "a socket";
        default:
            return "not a regular file";
    }
}

// Reads in pieces up to limit bytes: nothing is allocated for a length the
// file only claims, and only what was read is appended.
bool read_at_most (std::ifstream& stream, std::uintmax_t limit, std::string& text)
{
    // 64 KiB pieces bound the memory one read needs, whatever the file claims.
    std::vector<char> piece (std::size_t (1) << 16);
    while (text.size() < limit)
    {
        const auto wanted = std::min<std::uintmax_t> (piece.size(), limit - text.size());
        stream.read (piece.data(), static_cast<std::streamsize> (wanted));
        text.append (piece.data(), static_cast<std::size_t> (stream.gcount()));
        // A short read that hit end of file is a complete read; any other failure is not.
        if (! stream)
            return stream.eof();
    }
    return true;
}
} // namespace

FileText read_regular_file (const std::filesystem::path& file, std::uintmax_t max_bytes)
{
    FileText result;
    std::error_code error;
    const auto status = std::filesystem::status (file, error);
    // A missing path shows up both as this type and as an error, so it is tested before the error.
    if (status.type() == std::filesystem::file_type::not_found)
    {
        result.outcome = FileText::Outcome::missing;
        return result;
    }
    if (error)
        return result;
    if (status.type() != std::filesystem::file_type::regular)
    {
        result.outcome = FileText::Outcome::not_regular;
        result.kind = describe (status.type());
        return result;
    }

    const auto reported = std::filesystem::file_size (file, error);
    // If file_size fails, there is no early refusal and the read alone enforces the limit.
    if (! error && reported > max_bytes)
    {
        result.outcome = FileText::Outcome::too_large;
        return result;
    }

    std::ifstream stream (file, std::ios::binary);
    if (! stream.is_open())
        return result;
    // One byte more than reported, for the read that finds the end.
    result.text.reserve (static_cast<std::size_t> (error ? 0 : reported + 1));
    // Reading up to max_bytes + 1 exposes an over-long file: with a limit of 10, eleven bytes read
    // means too_large.
    if (! read_at_most (stream, max_bytes + 1, result.text))
    {
        result.text.clear();
        return result;
    }
    if (result.text.size() > max_bytes)
    {
        result.text.clear();
        result.outcome = FileText::Outcome::too_large;
        return result;
    }
    result.outcome = FileText::Outcome::read;
    return result;
}
} // namespace neural
