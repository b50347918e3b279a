#include "AtomicFile.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AtomicFile
{
namespace
{
namespace fs = std::filesystem;
using FileStatus = struct stat;

// As the system resolves a path to open: links followed, each relative one
// from its own folder. The hop limit is the system's usual one; a path still
// naming a link after it loops.
constexpr int maximumLinkHops = 40;

fs::path finalTarget (const juce::File& file)
{
    fs::path path (file.getFullPathName().toStdString());
    std::error_code error;
    for (int hop = 0; hop < maximumLinkHops && fs::is_symlink (path, error); ++hop)
    {
        const auto next = fs::read_symlink (path, error);
        if (error)
            break;
        // Not normalised: ".." after a linked folder is that folder's
        // parent, which only the system knows.
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return path;
}

juce::String describe (const juce::File& file, const fs::path& target)
{
    const auto name = file.getFullPathName();
    if (fs::path (name.toStdString()) == target)
        return name;
    std::error_code error;
    const auto resolved = fs::weakly_canonical (target, error);
    return name + " (a link to " + juce::String ((error ? target : resolved).string()) + ")";
}

juce::String kindOf (fs::file_status status)
{
    if (fs::is_directory (status))
        return "a folder";
    if (fs::is_character_file (status) || fs::is_block_file (status))
        return "a device";
    if (fs::is_fifo (status))
        return "a FIFO (named pipe)";
    if (fs::is_socket (status))
        return "a socket";
    return "something other than a file";
}

juce::String reasonFor (int error)
{
    return juce::String (std::generic_category().message (error));
}

// An unbuffered stream over a file descriptor that keeps its first error:
// every write reaches the system at once, so a full disk or a size limit is
// seen by the write that meets it.
class DescriptorStream final : public juce::OutputStream
{
public:
    explicit DescriptorStream (int descriptorToUse) : descriptor (descriptorToUse) {}

    void flush() override {}
    juce::int64 getPosition() override { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        if (error != 0)
            return false;
        if (::lseek (descriptor, static_cast<off_t> (newPosition), SEEK_SET) < 0)
            return fail (errno);
        position = newPosition;
        return true;
    }

    bool write (const void* data, size_t bytes) override
    {
        const auto* next = static_cast<const char*> (data);
        while (bytes > 0 && error == 0)
        {
            const auto written = ::write (descriptor, next, bytes);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return fail (written < 0 ? errno : EIO);
            next += written;
            bytes -= static_cast<size_t> (written);
            position += written;
        }
        return error == 0;
    }

    int error = 0;

private:
    bool fail (int reason)
    {
        error = reason;
        return false;
    }

    int descriptor;
    juce::int64 position = 0;
};

// A new file with a short name of its own beside the target, so renaming it
// over the target is one step on one file system, and a target name that
// only just fits cannot make it too long. Removed unless it took the
// target's place.
class TemporaryBeside
{
public:
    explicit TemporaryBeside (const fs::path& target)
    {
        for (int attempt = 0; attempt < 100; ++attempt)
        {
            path = target.parent_path()
                   / (".lumivelle-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()) + ".tmp")
                         .toStdString();
            // Created as any new file is, with the user's umask applied.
            descriptor = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (descriptor >= 0 || errno != EEXIST)
                break;
        }
        created = descriptor >= 0;
        if (! created)
            error = errno;
    }

    ~TemporaryBeside()
    {
        if (descriptor >= 0)
            ::close (descriptor);
        if (created && ! placed)
            ::unlink (path.c_str());
    }

    TemporaryBeside (const TemporaryBeside&) = delete;
    TemporaryBeside& operator= (const TemporaryBeside&) = delete;

    // A replaced file keeps its permissions.
    int keepModeOf (const fs::path& target) const
    {
        FileStatus existing {};
        if (::stat (target.c_str(), &existing) != 0)
            return 0;
        return ::fchmod (descriptor, existing.st_mode & 07777) == 0 ? 0 : errno;
    }

    // Flushed to the disk and closed, each checked: a disk that fills up or a
    // network volume that fails may say so only here.
    int finish()
    {
        auto synced = ::fsync (descriptor) == 0 ? 0 : errno;
        // A file system that cannot sync says so; the data went out by write.
        if (synced == EINVAL || synced == ENOTSUP || synced == ENOSYS)
            synced = 0;
        const auto closed = ::close (descriptor) == 0 ? 0 : errno;
        descriptor = -1;
        return synced != 0 ? synced : closed;
    }

    int replace (const fs::path& target)
    {
        if (::rename (path.c_str(), target.c_str()) != 0)
            return errno;
        placed = true;
        return 0;
    }

    fs::path path;
    int descriptor = -1;
    int error = 0;

private:
    bool created = false, placed = false;
};
} // namespace

juce::String whyNotWritable (const juce::File& file)
{
    const auto target = finalTarget (file);
    std::error_code error;
    if (fs::is_symlink (target, error))
        return file.getFullPathName() + ": too many levels of symbolic links";

    if (const auto status = fs::status (target, error); fs::exists (status))
    {
        if (! fs::is_regular_file (status))
            return describe (file, target) + " is " + kindOf (status) + ", not a regular file";
    }
    else if (! fs::is_directory (target.parent_path(), error))
        return "no such folder: " + juce::String (target.parent_path().string());

    if (::access (target.parent_path().c_str(), W_OK) != 0)
        return "cannot write " + describe (file, target) + ": " + reasonFor (errno);
    return {};
}

bool sameFile (const juce::File& a, const juce::File& b)
{
    const auto first = finalTarget (a);
    const auto second = finalTarget (b);
    std::error_code error;
    if (fs::exists (first, error) || fs::exists (second, error))
        return fs::equivalent (first, second, error);

    return first.filename() == second.filename() && fs::equivalent (first.parent_path(), second.parent_path(), error);
}

juce::String write (const juce::File& file, const std::function<bool (juce::OutputStream&)>& writeContent)
{
    if (auto why = whyNotWritable (file); why.isNotEmpty())
        return why;

    const auto target = finalTarget (file);
    const auto cannotWrite = [&] (const juce::String& reason)
    {
        return "cannot write " + describe (file, target) + ": " + reason + "; nothing was changed";
    };

    TemporaryBeside temporary (target);
    if (temporary.error != 0)
        return cannotWrite (reasonFor (temporary.error));
    if (const auto error = temporary.keepModeOf (target); error != 0)
        return cannotWrite (reasonFor (error));

    DescriptorStream stream (temporary.descriptor);
    const auto complete = writeContent (stream);
    const auto finished = temporary.finish();
    if (stream.error != 0 || finished != 0)
        return cannotWrite (reasonFor (stream.error != 0 ? stream.error : finished));
    if (! complete)
        return cannotWrite ("the content could not be encoded");

    if (const auto error = temporary.replace (target); error != 0)
        return cannotWrite (reasonFor (error));
    return {};
}
} // namespace AtomicFile
