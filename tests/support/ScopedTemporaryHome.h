#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

// Test programs never read or write the real user's folders: JUCE resolves
// the application-data folder (model file, presets) from HOME, so HOME
// points at a private temporary folder for the life of this object. Create
// it before JUCE starts.
class ScopedTemporaryHome
{
public:
    explicit ScopedTemporaryHome (const char* prefix)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string (prefix) + "-XXXXXX")).string();
        if (mkdtemp (pattern.data()) == nullptr)
            std::abort();
        folder = pattern;
        setenv ("HOME", folder.c_str(), 1);
        setenv ("XDG_CONFIG_HOME", (folder / ".config").c_str(), 1);
    }

    ~ScopedTemporaryHome()
    {
        std::error_code ignored;
        std::filesystem::remove_all (folder, ignored);
    }

    ScopedTemporaryHome (const ScopedTemporaryHome&) = delete;
    ScopedTemporaryHome& operator= (const ScopedTemporaryHome&) = delete;

    const std::filesystem::path& path() const noexcept { return folder; }

private:
    std::filesystem::path folder;
};
