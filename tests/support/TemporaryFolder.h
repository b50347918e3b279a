#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// A fresh folder under the system's temporary directory, removed with its
// contents when the object goes. Test fixtures and test HOMEs live in one,
// never in the user's folders.
class TemporaryFolder
{
public:
    explicit TemporaryFolder (const char* prefix = "lumivelle-test")
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string (prefix) + "-XXXXXX")).string();
        if (mkdtemp (pattern.data()) == nullptr)
            std::abort();
        path = pattern;
    }

    ~TemporaryFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all (path, ignored);
    }

    TemporaryFolder (const TemporaryFolder&) = delete;
    TemporaryFolder& operator= (const TemporaryFolder&) = delete;

    std::filesystem::path write (const std::string& name, const std::string& content) const
    {
        const auto file = path / name;
        std::ofstream (file) << content;
        return file;
    }

    std::filesystem::path path;
};
