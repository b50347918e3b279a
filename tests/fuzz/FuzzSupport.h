#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

// The entry point libFuzzer calls with each input.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

// A broken invariant is a finding: abort so the fuzzer keeps the input.
inline void fuzzCheck (bool condition, const char* what)
{
    if (! condition)
    {
        std::fprintf (stderr, "fuzz invariant broken: %s\n", what);
        std::abort();
    }
}

// Fuzz runs never touch the real user's folders: HOME points at a private
// temporary folder for the life of the process.
struct FuzzHome
{
    FuzzHome()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "lumivelle-fuzz-home-XXXXXX").string();
        if (mkdtemp (pattern.data()) == nullptr)
            std::abort();
        path = pattern;
        setenv ("HOME", path.c_str(), 1);
        setenv ("XDG_CONFIG_HOME", (path / ".config").c_str(), 1);
    }

    ~FuzzHome()
    {
        std::error_code ignored;
        std::filesystem::remove_all (path, ignored);
    }

    std::filesystem::path path;
};
