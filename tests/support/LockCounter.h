#pragma once

#include <cstddef>

// Counts mutex and read-write lock acquisitions made by the current thread
// while a guard is alive. The test binary interposes the pthread lock entry
// points (see tests/LockCounter.cpp); std::mutex and JUCE's CriticalSection
// both go through them.
class ScopedLockCount
{
public:
    ScopedLockCount() noexcept;
    ~ScopedLockCount();

    std::size_t get() const noexcept;

    ScopedLockCount (const ScopedLockCount&) = delete;
    ScopedLockCount& operator= (const ScopedLockCount&) = delete;

private:
    std::size_t countAtStart;
    bool wasCounting;
};
