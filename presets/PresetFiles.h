#pragma once

#include <juce_core/juce_core.h>

#include <filesystem>
#include <vector>

// The user's preset files on disk, apart from the store's list: finding them
// with names a person can read, and writing one without ever leaving it half
// written.
namespace PresetFiles
{
struct UserFile
{
    std::filesystem::path path; // as the folder lists it, so it opens even when its name is not UTF-8
    juce::String fileName; // readable: see readableFileName
};

// A file name as text. Where names are bytes they are usually UTF-8; bytes
// that are not (a name from an older system) are read as Latin-1 where that
// gives a printable character and shown as U+FFFD where it does not.
juce::String readableFileName (const std::filesystem::path& fileName);

// The regular files (symbolic links followed) directly in the folder whose
// names end in ".xml" (in any case where file names ignore case), in
// ascending order of their readable names compared without regard to case.
// Folders, FIFOs, devices and sockets are not presets and are not listed.
std::vector<UserFile> findUserFiles (const juce::File& folder);

// Replaces target, a file in folder, with the text: written to a temporary
// file with a short name in the same folder, flushed to disk and then moved
// over the target, so that the target's own name is the only one that must
// fit the file system and a failure leaves any existing file untouched.
// Returns why it failed, or an empty string.
juce::String replaceWithText (const juce::File& folder, const std::filesystem::path& target, const juce::String& text);

// Gives a preset file a new name. Another file of that name is replaced only
// when mayReplace (the user was asked); a failure leaves both names as they
// were. Returns why it failed, or an empty string.
juce::String renameFile (const std::filesystem::path& from, const std::filesystem::path& to, bool mayReplace);

// Removes a preset file: only a regular file. Returns why it failed (one
// already gone included), or an empty string.
juce::String removeFile (const std::filesystem::path& file);
} // namespace PresetFiles
