#include "tools/render/AtomicFile.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <sstream>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace
{
namespace fs = std::filesystem;

juce::File asFile (const fs::path& path)
{
    return juce::File (juce::String (path.string()));
}

std::string contentOf (const fs::path& path)
{
    std::ifstream in (path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void put (const fs::path& path, const std::string& content)
{
    std::ofstream (path, std::ios::binary) << content;
}

// Every entry under a folder, with what it is: its type, its link target,
// its permissions and its content's size and hash. Equal descriptions mean
// nothing changed.
std::map<std::string, std::string> describeTree (const fs::path& folder)
{
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator (folder))
    {
        const auto status = entry.symlink_status();
        auto& description = entries[entry.path().lexically_relative (folder).string()];
        description = std::to_string (static_cast<int> (status.type())) + " "
                      + std::to_string (static_cast<int> (status.permissions()));
        if (fs::is_symlink (status))
            description += " -> " + fs::read_symlink (entry.path()).string();
        else if (fs::is_regular_file (status))
        {
            const auto content = contentOf (entry.path());
            description += " " + std::to_string (content.size()) + " bytes, hash "
                           + std::to_string (std::hash<std::string> {}(content));
        }
    }
    return entries;
}

bool holdsTemporaryFile (const fs::path& folder)
{
    for (const auto& entry : fs::recursive_directory_iterator (folder))
        if (entry.path().filename().string().rfind (".lumivelle-", 0) == 0)
            return true;
    return false;
}

// A file system without room for what is written. A small tmpfs where the
// test may mount one; otherwise (no privilege, as on most CI runners) a file
// size limit on this process, which fails the write that meets it the same
// way. Either way the real write path meets the failure.
class NoRoom
{
public:
    static constexpr rlim_t capacity = 64 * 1024;

    explicit NoRoom (const fs::path& where) : folder (where)
    {
        fs::create_directory (folder);
        mounted = ::mount ("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") == 0;
        if (mounted)
            return;
        ::getrlimit (RLIMIT_FSIZE, &previousLimit);
        const rlimit limit { capacity, previousLimit.rlim_max };
        ::setrlimit (RLIMIT_FSIZE, &limit);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    }

    ~NoRoom()
    {
        if (mounted)
        {
            ::umount (folder.c_str());
            return;
        }
        ::setrlimit (RLIMIT_FSIZE, &previousLimit);
        std::signal (SIGXFSZ, previousHandler);
    }

    NoRoom (const NoRoom&) = delete;
    NoRoom& operator= (const NoRoom&) = delete;

    fs::path folder;

private:
    bool mounted = false;
    rlimit previousLimit {};
    void (*previousHandler) (int) = SIG_DFL;
};

// A device node of our own where the test may make one; otherwise a link to
// the null device, which an unprivileged test cannot harm either way.
fs::path makeDevice (const fs::path& folder)
{
    const auto device = folder / "device.wav";
    if (::mknod (device.c_str(), S_IFCHR | 0666, makedev (1, 3)) != 0)
        fs::create_symlink ("/dev/null", device);
    return device;
}

struct WriteCase
{
    const char* name;
    // Makes the situation under the folder; returns the path to write to.
    std::function<fs::path (const fs::path& folder)> setUp;
    const char* refusal = nullptr; // a pattern of the message; none: the write succeeds
    bool encodes = true; // whether the content reports itself written
    bool noRoom = false; // the folder "full" has no room for the content
};
} // namespace

// The render, --plot and --snapshot all write through this: a regular file
// (or the one a link leads to) is replaced whole; anything else is refused;
// a failed write changes nothing and leaves no temporary file behind.
TEST (AtomicFile, ReplacesOnlyRegularFilesAndOnlyWhenTheWriteSucceeds)
{
    const std::vector<WriteCase> cases {
        { "a new file",
          [] (const fs::path& f)
          {
              return f / "new.wav";
          } },
        { "an existing file, keeping its permissions",
          [] (const fs::path& f)
          {
              put (f / "old.wav", "old");
              fs::permissions (f / "old.wav", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
              return f / "old.wav";
          } },
        { "a link: its target is replaced, the link stays",
          [] (const fs::path& f)
          {
              put (f / "real.wav", "old");
              fs::create_symlink ("real.wav", f / "link.wav");
              return f / "link.wav";
          } },
        { "a relative link into another folder, through a linked folder",
          [] (const fs::path& f)
          {
              fs::create_directories (f / "takes" / "day1");
              put (f / "takes" / "real.wav", "old");
              fs::create_symlink ("takes/day1", f / "today");
              fs::create_symlink ("../real.wav", f / "takes" / "day1" / "link.wav");
              return f / "today" / "link.wav";
          } },
        { "a link to a file not made yet: the file is made",
          [] (const fs::path& f)
          {
              fs::create_symlink ("made.wav", f / "link.wav");
              return f / "link.wav";
          } },
        { "a folder",
          [] (const fs::path& f)
          {
              fs::create_directory (f / "folder.wav");
              return f / "folder.wav";
          },
          "folder.wav is a folder, not a regular file" },
        { "a FIFO",
          [] (const fs::path& f)
          {
              ::mkfifo ((f / "fifo.wav").c_str(), 0644);
              return f / "fifo.wav";
          },
          "fifo.wav is a FIFO \\(named pipe\\), not a regular file" },
        { "a device", makeDevice, "device.wav( \\(a link to /dev/null\\))? is a device, not a regular file" },
        { "a link to a FIFO",
          [] (const fs::path& f)
          {
              ::mkfifo ((f / "fifo").c_str(), 0644);
              fs::create_symlink ("fifo", f / "link.wav");
              return f / "link.wav";
          },
          "link.wav \\(a link to .*/fifo\\) is a FIFO" },
        { "a link loop",
          [] (const fs::path& f)
          {
              fs::create_symlink ("b.wav", f / "a.wav");
              fs::create_symlink ("a.wav", f / "b.wav");
              return f / "a.wav";
          },
          "a.wav: too many levels of symbolic links" },
        { "a missing folder", [] (const fs::path& f) { return f / "none" / "x.wav"; }, "no such folder: .*/none$" },
        { "content that cannot be made",
          [] (const fs::path& f)
          {
              put (f / "old.wav", "old");
              return f / "old.wav";
          },
          "cannot write .*old.wav: the content could not be encoded; nothing was changed", false },
        { "a full file system",
          [] (const fs::path& f)
          {
              put (f / "full" / "old.wav", "old");
              return f / "full" / "old.wav";
          },
          "cannot write .*old.wav: (No space left on device|File too large); nothing was changed", true, true },
    };

    const std::string content (256 * 1024, 'x'); // more than NoRoom holds

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TemporaryFolder folder ("lumivelle-atomic");
        std::optional<NoRoom> noRoom;
        if (c.noRoom)
            noRoom.emplace (folder.path / "full");

        const auto path = c.setUp (folder.path);
        const auto before = describeTree (folder.path);
        std::error_code ignored;
        const auto wasLink = fs::is_symlink (path, ignored);
        const auto target = wasLink ? fs::canonical (path.parent_path()) / fs::read_symlink (path) : path;
        const auto permissionsBefore = fs::status (target, ignored).permissions();
        const auto existed = fs::exists (target, ignored);

        const auto error = AtomicFile::write (asFile (path), [&] (juce::OutputStream& stream)
                                              { return stream.write (content.data(), content.size()) && c.encodes; });

        EXPECT_FALSE (holdsTemporaryFile (folder.path));
        if (c.refusal != nullptr)
        {
            EXPECT_TRUE (std::regex_search (error.toStdString(), std::regex (c.refusal))) << error;
            EXPECT_EQ (describeTree (folder.path), before);
            continue;
        }

        EXPECT_TRUE (error.isEmpty()) << error;
        EXPECT_EQ (fs::is_symlink (path), wasLink);
        EXPECT_TRUE (contentOf (path) == content);
        if (existed)
        {
            EXPECT_EQ (fs::status (target).permissions(), permissionsBefore);
        }
    }
}

// The input must never be an output, however the two are spelt.
TEST (AtomicFile, SameFileIsJudgedByIdentityNotSpelling)
{
    TemporaryFolder folder ("lumivelle-identity");
    const auto& f = folder.path;
    fs::create_directory (f / "work");
    put (f / "work" / "take.wav", "take");
    put (f / "work" / "other.wav", "other");
    fs::create_symlink ("work", f / "worklink");
    fs::create_hard_link (f / "work" / "take.wav", f / "work" / "hard.wav");
    fs::create_symlink ("take.wav", f / "work" / "soft.wav");

    struct Pair
    {
        fs::path a, b;
        bool same;
    };
    const std::vector<Pair> pairs {
        { f / "work" / "take.wav", f / "worklink" / "take.wav", true },
        { f / "work" / "take.wav", f / "work" / "hard.wav", true },
        { f / "work" / "take.wav", f / "work" / "soft.wav", true },
        { f / "work" / "take.wav", f / "work" / "other.wav", false },
        { f / "work" / "take.wav", f / "work" / "new.wav", false },
        { f / "work" / "new.wav", f / "worklink" / "new.wav", true },
        { f / "work" / "new.wav", f / "work" / "new.png", false },
    };
    for (const auto& pair : pairs)
        EXPECT_EQ (AtomicFile::sameFile (asFile (pair.a), asFile (pair.b)), pair.same) << pair.a << " and " << pair.b;
}
