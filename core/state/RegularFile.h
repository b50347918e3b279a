#pragma once

#include <juce_core/juce_core.h>

#include <filesystem>

// The path the operating system knows a file by. Where file names are bytes,
// this is the file's UTF-8 text; a name listed from a folder keeps its own
// bytes in a std::filesystem::path even when they are not UTF-8.
std::filesystem::path nativePathOf (const juce::File&);

// Reads a regular file (symbolic links followed) of at most maxBytes into
// bytes, and returns why it is refused, or an empty string when it was read.
// Anything but a regular file is refused before it is opened: a FIFO would
// block the reader until something writes to it, and a device such as
// /dev/zero never ends. The size the file system reports only refuses a file
// early; the read itself stops after maxBytes + 1 bytes. A file over the
// limit is refused as "larger than" the limit in whole MB from 1 MB up.
juce::String readRegularFile (const std::filesystem::path& file, std::size_t maxBytes, juce::MemoryBlock& bytes);
