#pragma once

#include "tests/support/ScopedTemporaryHome.h"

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

// Fuzz runs never touch the real user's folders.
struct FuzzHome : ScopedTemporaryHome
{
    FuzzHome() : ScopedTemporaryHome ("lumivelle-fuzz-home") {}
};
