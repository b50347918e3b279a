// Heap replacement for the test binary behind tests/support/AllocationCounter.h.
// Lives at the top of tests/ so every test build links it exactly once.

#include "tests/support/AllocationCounter.h"

#include <cstdlib>
#include <new>

// glibc's own entry points, used so the replacements below can forward.
extern "C" void* __libc_malloc (std::size_t);
extern "C" void* __libc_calloc (std::size_t, std::size_t);
extern "C" void* __libc_realloc (void*, std::size_t);
extern "C" void __libc_free (void*);

namespace
{
// Plain thread_local integers need no dynamic initialisation, so touching
// them from inside malloc cannot recurse.
thread_local bool countingThisThread = false;
thread_local std::size_t allocationsThisThread = 0;
thread_local std::size_t bytesThisThread = 0;

// Counts only while a guard on this thread has set the flag, so allocations outside any guard, or
// on other threads, pass uncounted.
void noteAllocation (std::size_t bytes) noexcept
{
    if (countingThisThread)
    {
        ++allocationsThisThread;
        bytesThisThread += bytes;
    }
}

void* allocateOrThrow (std::size_t size)
{
    // Goes through the replaced malloc, which counts it; a zero size is raised to one byte because
    // malloc may return null for zero, which would throw here.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAlignedOrThrow (std::size_t size, std::align_val_t alignment)
{
    noteAllocation (size);
    const auto align = static_cast<std::size_t> (alignment);
    // aligned_alloc wants a size that is a multiple of the alignment, and it is not replaced here,
    // so the asked size is counted above: 100 bytes at 64 rounds to 128, and 0 becomes one
    // alignment.
    const std::size_t rounded = (size + align - 1) / align * align;
    if (void* p = std::aligned_alloc (align, rounded == 0 ? align : rounded))
        return p;
    throw std::bad_alloc();
}
} // namespace

// Saving the counters and the previous flag lets guards nest: each reports the difference since it
// began, so an inner guard's allocations count in the outer one too.
ScopedAllocationCount::ScopedAllocationCount() noexcept
    : countAtStart (allocationsThisThread), bytesAtStart (bytesThisThread), wasCounting (countingThisThread)
{
    countingThisThread = true;
}

ScopedAllocationCount::~ScopedAllocationCount()
{
    // Restoring rather than clearing keeps an enclosing guard counting.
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

extern "C" {
void* malloc (std::size_t size)
{
    noteAllocation (size);
    // Forwards to glibc's entry point, since calling malloc here would recurse into this function.
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size)
{
    noteAllocation (count * size);
    return __libc_calloc (count, size);
}

void* realloc (void* pointer, std::size_t size)
{
    // Counted as one allocation of the new size, whether the block grows, shrinks or starts from
    // null.
    noteAllocation (size);
    return __libc_realloc (pointer, size);
}

void free (void* pointer)
{
    // Frees are not counted, so bytes() sums requests only.
    __libc_free (pointer);
}
}

void* operator new (std::size_t size)
{
    return allocateOrThrow (size);
}
void* operator new[] (std::size_t size)
{
    return allocateOrThrow (size);
}
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    return std::malloc (size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    return std::malloc (size == 0 ? 1 : size);
}
void* operator new (std::size_t size, std::align_val_t alignment)
{
    return allocateAlignedOrThrow (size, alignment);
}
void* operator new[] (std::size_t size, std::align_val_t alignment)
{
    return allocateAlignedOrThrow (size, alignment);
}

// Every new form above got its memory from malloc or aligned_alloc, so each delete form hands it
// to free.
void operator delete (void* p) noexcept
{
    std::free (p);
}
void operator delete[] (void* p) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::size_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::size_t) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::size_t, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept
{
    std::free (p);
}
