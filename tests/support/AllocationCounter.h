#pragma once

#include <cstddef>

// Counts heap allocations made by the current thread while a guard is alive.
// The test binary replaces malloc, calloc, realloc and every operator new
// (see tests/AllocationCounter.cpp), so allocations inside JUCE's containers
// are seen as well as plain `new`.
//
//     ScopedAllocationCount count;
//     runAudioCallback();
//     EXPECT_EQ (count.get(), 0u);
class ScopedAllocationCount
{
public:
    ScopedAllocationCount() noexcept;
    ~ScopedAllocationCount();

    std::size_t get() const noexcept;
    // Bytes asked for by those allocations (whatever was freed since).
    std::size_t bytes() const noexcept;

    ScopedAllocationCount (const ScopedAllocationCount&) = delete;
    ScopedAllocationCount& operator= (const ScopedAllocationCount&) = delete;

private:
    std::size_t countAtStart;
    std::size_t bytesAtStart;
    bool wasCounting;
};
