#pragma once

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Paths that are not regular files, for the readers that must refuse them:
// a FIFO (opening it for reading blocks until a writer comes), a symbolic
// link to /dev/zero (a device that never ends) and a folder, each named
// name + extension in folder; plus a link to a regular file, which is read.
struct SpecialFile
{
    const char* what;
    std::filesystem::path path;
    bool isRegular;
};

inline std::vector<SpecialFile> makeSpecialFiles (const std::filesystem::path& folder, const std::string& extension,
                                                  const std::filesystem::path& regularTarget)
{
    std::vector<SpecialFile> files {
        { "a FIFO", folder / ("Pipe" + extension), false },
        { "a link to /dev/zero", folder / ("Zero" + extension), false },
        { "a folder", folder / ("Folder" + extension), false },
        { "a link to a regular file", folder / ("Link" + extension), true },
    };
    mkfifo (files[0].path.c_str(), 0600);
    std::filesystem::create_symlink ("/dev/zero", files[1].path);
    std::filesystem::create_directory (files[2].path);
    std::filesystem::create_symlink (regularTarget, files[3].path);
    return files;
}

// Runs call on a thread of its own and says whether it returned within the
// limit, so that a reader that blocks fails its test instead of hanging it.
// A call still blocked then is released by opening every FIFO in fifos for
// writing and closing it again (the reader sees the end of the file), so the
// thread can be joined.
inline bool returnsWithin (std::chrono::milliseconds limit, const std::function<void()>& call,
                           const std::vector<std::filesystem::path>& fifos)
{
    std::promise<void> done;
    auto finished = done.get_future();
    std::thread runner (
        [&]
        {
            call();
            done.set_value();
        });

    const auto inTime = finished.wait_for (limit) == std::future_status::ready;
    while (finished.wait_for (std::chrono::milliseconds (10)) != std::future_status::ready)
        for (const auto& fifo : fifos)
            if (const auto writer = open (fifo.c_str(), O_WRONLY | O_NONBLOCK); writer >= 0)
                close (writer);
    runner.join();
    return inTime;
}
