#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// The render tool's files are written whole or not at all, and only where a
// regular file may be replaced: a render must never turn a device, a pipe or
// the user's input into something else, nor leave a truncated file behind.
namespace AtomicFile
{
// Why a file cannot be written there, or empty. An existing file must be a
// regular one (a symbolic link counts as the file it leads to) and its
// folder must exist.
juce::String whyNotWritable (const juce::File& file);

// Whether two paths name one file, by identity (device and inode) rather than
// by spelling: symbolic links, "..", and a case-insensitive volume's other
// spellings all count. Two files not made yet are one file when they would
// take the same name in the same folder.
bool sameFile (const juce::File& a, const juce::File& b);

// Writes `writeContent` to a new file beside the file a path finally names
// (through any symbolic links), flushes it to disk and closes it; only when
// every step succeeded does it take the target's place. Otherwise the new
// file is removed, an existing file keeps its content, and the reason comes
// back. `writeContent` returns false when it could not produce its content.
juce::String write (const juce::File& file, const std::function<bool (juce::OutputStream&)>& writeContent);
} // namespace AtomicFile
