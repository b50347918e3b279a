/*
 * Lists the user's preset files in a folder under names shown as text, writes a preset through a
 * temporary file that is then renamed over the target, and renames or removes preset files. Each
 * operation returns an error string that is empty on success. readableFileName turns raw name
 * bytes into text, and findUserFiles uses it to filter and sort the folder's entries. The rename
 * and remove operations check what is at a path before acting, so that a folder or another
 * non-regular entry is not replaced or removed. Every std::filesystem call here takes an
 * error_code, so failures come back as values, never as exceptions.
 */
#include "presets/PresetFiles.h"

#include "core/state/RegularFile.h"
#include "core/state/Utf8Validation.h"

#include <algorithm>
#include <string>
#include <system_error>
#include <type_traits>

namespace PresetFiles
{
namespace
{
// The length of the well-formed UTF-8 sequence that starts the bytes, or 0.
std::size_t validSequenceLength (const char* bytes, std::size_t available)
{
    // Tries lengths from 1 up to 4, capped by the bytes that remain, and takes the first that
    // isValidUtf8 accepts; for the two bytes C3 A9, length 1 is tried first, then length 2.
    for (std::size_t length = 1; length <= std::min<std::size_t> (4, available); ++length)
        if (isValidUtf8 (bytes, length))
            return length;
    return 0;
}

juce::String readableBytes (const std::string& bytes)
{
    // A name that is valid UTF-8 throughout is converted in one step; the byte-by-byte walk below
    // is only for names that are not.
    if (isValidUtf8 (bytes.data(), bytes.size()))
        return juce::String::fromUTF8 (bytes.data(), static_cast<int> (bytes.size()));

    juce::String text;
    for (std::size_t i = 0; i < bytes.size();)
    {
        // Valid sequences are copied as they are; any other byte is consumed alone, so the loop
        // always advances by at least one byte.
        if (const auto length = validSequenceLength (bytes.data() + i, bytes.size() - i); length > 0)
        {
            text += juce::String::fromUTF8 (bytes.data() + i, static_cast<int> (length));
            i += length;
            continue;
        }
        // Bytes from 0xA0 up are read as Latin-1 code points, so a lone 0xE9 becomes é (U+00E9);
        // lower bytes, such as 0x85, become U+FFFD.
        const auto byte = static_cast<unsigned char> (bytes[i++]);
        text += juce::String::charToString (byte >= 0xa0 ? static_cast<juce::juce_wchar> (byte)
                                                         : static_cast<juce::juce_wchar> (0xfffd));
    }
    return text;
}

bool hasPresetExtension (const juce::String& fileName)
{
    // ".xml" alone would be a preset without a name.
    if (fileName.length() <= 4)
        return false;
    // Whether the extension must match in case follows the file system's own rule.
    return juce::File::areFileNamesCaseSensitive() ? fileName.endsWith (".xml") : fileName.endsWithIgnoreCase (".xml");
}

// Names are ordered by their upper-case form, and ties are broken by path: "foo.xml" and "FOO.xml"
// compare equal by name, so their paths decide, and the order stays the same from one listing to
// the next.
bool comesBefore (const UserFile& a, const UserFile& b)
{
    if (const auto order = a.fileName.toUpperCase().compare (b.fileName.toUpperCase()); order != 0)
        return order < 0;
    return a.path < b.path;
}
} // namespace

juce::String readableFileName (const std::filesystem::path& fileName)
{
    // Where native paths are bytes they go through readableBytes; where they are wide characters
    // they are already Unicode and go straight to juce::String.
    if constexpr (std::is_same_v<std::filesystem::path::value_type, char>)
        return readableBytes (fileName.native());
    else
        return juce::String (fileName.c_str());
}

std::vector<UserFile> findUserFiles (const juce::File& folder)
{
    std::vector<UserFile> files;
    std::error_code error;
    // The loop stops at the first error, including a failure to open the folder, so a missing
    // folder gives an empty list.
    for (std::filesystem::directory_iterator entry (nativePathOf (folder), error), end; ! error && entry != end;
         entry.increment (error))
    {
        auto fileName = readableFileName (entry->path().filename());
        std::error_code statusError;
        // is_regular_file follows symbolic links, and with an error_code it returns false when the
        // status cannot be read, so such an entry is left out.
        if (hasPresetExtension (fileName) && std::filesystem::is_regular_file (entry->path(), statusError))
            files.push_back ({ entry->path(), std::move (fileName) });
    }
    std::sort (files.begin(), files.end(), comesBefore);
    return files;
}

juce::String replaceWithText (const juce::File& folder, const std::filesystem::path& target, const juce::String& text)
{
    // The temporary file is in the same folder as the target, so the final rename stays within one
    // file system.
    const auto temporary = folder.getNonexistentChildFile (".saving", ".tmp", false);
    {
        // The inner scope closes the stream before the rename below.
        juce::FileOutputStream out (temporary);
        if (out.failedToOpen())
            return "the preset folder cannot be written to (" + out.getStatus().getErrorMessage() + ")";
        out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        // On POSIX systems flush also syncs the file to the disk.
        out.flush();
        if (out.getStatus().failed())
        {
            const auto reason = out.getStatus().getErrorMessage();
            temporary.deleteFile();
            return "writing failed (" + reason + ")";
        }
    }

    std::error_code error;
    // std::filesystem::rename replaces an existing file at target; on failure only the temporary
    // file is deleted, and target is not touched.
    std::filesystem::rename (nativePathOf (temporary), target, error);
    if (error)
    {
        temporary.deleteFile();
        return juce::String (error.message());
    }
    return {};
}

namespace
{
// symlink_status reports a link as a link, not as what it points to; an error other than not_found
// gives unknown, which callers treat as something present that is not a preset.
std::filesystem::file_type typeOf (const std::filesystem::path& file)
{
    std::error_code error;
    const auto type = std::filesystem::symlink_status (file, error).type();
    return error && type != std::filesystem::file_type::not_found ? std::filesystem::file_type::unknown : type;
}

// Follows links, so a link to a regular file counts as a preset file.
bool isPresetFile (const std::filesystem::path& file)
{
    std::error_code error;
    return std::filesystem::is_regular_file (file, error);
}
} // namespace

juce::String renameFile (const std::filesystem::path& from, const std::filesystem::path& to, bool mayReplace)
{
    if (! isPresetFile (from))
        return "the preset file is no longer there";

    std::error_code error;
    const auto targetType = typeOf (to);
    // Names the same file as from, for example a case-only rename on a file system that ignores
    // case, is not a conflict; if equivalent fails, it returns false and the target is treated as
    // another file.
    const auto sameFile =
        targetType != std::filesystem::file_type::not_found && std::filesystem::equivalent (from, to, error);
    if (targetType != std::filesystem::file_type::not_found && ! sameFile)
    {
        if (! isPresetFile (to))
            return "something that is not a preset file has that name in the preset folder";
        if (! mayReplace)
            return "a preset of that name exists already";
    }

    std::filesystem::rename (from, to, error);
    return error ? juce::String (error.message()) : juce::String();
}

juce::String removeFile (const std::filesystem::path& file)
{
    // A missing file and a non-regular entry are reported apart; std::filesystem::remove deletes a
    // symbolic link itself, not what it points to.
    const auto type = typeOf (file);
    if (type == std::filesystem::file_type::not_found)
        return "the preset file is no longer there";
    if (! isPresetFile (file))
        return "it is no longer a preset file";

    std::error_code error;
    std::filesystem::remove (file, error);
    return error ? juce::String (error.message()) : juce::String();
}
} // namespace PresetFiles
