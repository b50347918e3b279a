#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// A fresh folder under the system's temporary directory, removed with its
// contents at the end of the test. Model fixtures live here, never in HOME.
class TemporaryFolder
{
public:
    TemporaryFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "lumivelle-neural-XXXXXX").string();
        if (mkdtemp (pattern.data()) == nullptr)
            std::abort();
        path = pattern;
    }

    ~TemporaryFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all (path, ignored);
    }

    std::filesystem::path write (const std::string& name, const std::string& content) const
    {
        const auto file = path / name;
        std::ofstream (file) << content;
        return file;
    }

    std::filesystem::path path;
};
