// Lock interposition for the test binary behind tests/support/LockCounter.h.

#include "tests/support/LockCounter.h"

#include <pthread.h>

// glibc's own entry points, so the replacements below can forward. Only
// versioned aliases of them are exported, hence the explicit bindings.
extern "C" int __pthread_mutex_lock (pthread_mutex_t*);
extern "C" int __pthread_mutex_trylock (pthread_mutex_t*);
extern "C" int __pthread_rwlock_rdlock (pthread_rwlock_t*);
extern "C" int __pthread_rwlock_wrlock (pthread_rwlock_t*);
__asm__(".symver __pthread_mutex_lock, __pthread_mutex_lock@GLIBC_2.2.5");
__asm__(".symver __pthread_mutex_trylock, __pthread_mutex_trylock@GLIBC_2.2.5");
__asm__(".symver __pthread_rwlock_rdlock, __pthread_rwlock_rdlock@GLIBC_2.2.5");
__asm__(".symver __pthread_rwlock_wrlock, __pthread_rwlock_wrlock@GLIBC_2.2.5");

namespace
{
// Per-thread, so locks taken on other threads never reach this count; only locks taken while a
// guard on this thread is alive are counted.
thread_local bool countingThisThread = false;
// Never reset: each guard subtracts the value it saw at its start, so nested guards each count
// from their own start.
thread_local std::size_t locksThisThread = 0;

void noteLock() noexcept
{
    if (countingThisThread)
        ++locksThisThread;
}
} // namespace

ScopedLockCount::ScopedLockCount() noexcept : countAtStart (locksThisThread), wasCounting (countingThisThread)
{
    countingThisThread = true;
}

ScopedLockCount::~ScopedLockCount()
{
    // Restores rather than clears, so an inner guard ending leaves an enclosing guard still
    // counting.
    countingThisThread = wasCounting;
}

std::size_t ScopedLockCount::get() const noexcept
{
    // Example: a total of 5 at construction and 8 now gives 3.
    return locksThisThread - countAtStart;
}

extern "C" {
int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    // Counted before forwarding, so each call counts whether or not the lock succeeds.
    noteLock();
    return __pthread_mutex_lock (mutex);
}

int pthread_mutex_trylock (pthread_mutex_t* mutex)
{
    noteLock();
    return __pthread_mutex_trylock (mutex);
}

int pthread_rwlock_rdlock (pthread_rwlock_t* lock)
{
    noteLock();
    return __pthread_rwlock_rdlock (lock);
}

int pthread_rwlock_wrlock (pthread_rwlock_t* lock)
{
    noteLock();
    return __pthread_rwlock_wrlock (lock);
}
}
