// Allocation counting for sanitizer builds, behind the same interface as
// tests/AllocationCounter.cpp. A sanitizer owns malloc, so instead of
// replacing it this listens to the sanitizer's own allocation hook, which
// sees malloc, calloc, realloc, aligned allocation and every operator new.

#include "tests/support/AllocationCounter.h"

#include <cstddef>

// Declared here: gcc's runtime exports the hook but ships no header for it.
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*onAllocation) (const volatile void*, std::size_t),
                                                          void (*onFree) (const volatile void*));

namespace
{
thread_local bool countingThisThread = false;
thread_local std::size_t allocationsThisThread = 0;
thread_local std::size_t bytesThisThread = 0;

void onAllocation (const volatile void*, std::size_t size) noexcept
{
    if (countingThisThread)
    {
        ++allocationsThisThread;
        bytesThisThread += size;
    }
}

void onFree (const volatile void*) noexcept {}

const bool hooksInstalled = __sanitizer_install_malloc_and_free_hooks (onAllocation, onFree) != 0;
} // namespace

ScopedAllocationCount::ScopedAllocationCount() noexcept
    : countAtStart (allocationsThisThread), bytesAtStart (bytesThisThread), wasCounting (countingThisThread)
{
    // Counting nothing would make every "no allocation" check pass.
    if (! hooksInstalled)
        __builtin_trap();
    countingThisThread = true;
}

ScopedAllocationCount::~ScopedAllocationCount()
{
    countingThisThread = wasCounting;
}

std::size_t ScopedAllocationCount::get() const noexcept
{
    return allocationsThisThread - countAtStart;
}

std::size_t ScopedAllocationCount::bytes() const noexcept
{
    return bytesThisThread - bytesAtStart;
}
