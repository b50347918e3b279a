#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace neural
{
// What reading one file gave.
struct FileText
{
    enum class Outcome
    {
        read,
        missing,
        not_regular, // a folder, FIFO, device or socket, after following symbolic links
        too_large,
        unreadable
    };

    Outcome outcome = Outcome::unreadable;
    std::string text; // the whole file, when read
    std::string kind; // what the path is when it is not a regular file: "a FIFO", "a folder", ...
};

// Reads a regular file of at most max_bytes. Anything else is refused before
// it is opened: a FIFO would block the reader until something writes to it,
// and a device such as /dev/zero never ends. The size the file system reports
// only refuses a file early; the read itself stops after max_bytes + 1 bytes,
// since a file may grow or report a size that is not its length.
FileText read_regular_file (const std::filesystem::path& file, std::uintmax_t max_bytes);
} // namespace neural
