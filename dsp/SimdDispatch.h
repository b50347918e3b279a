#pragma once

// The switches for every per-CPU kernel in the project, in one place: which
// vector code the build may use everywhere, and how a function gets copies
// for newer processors that are picked when the program runs. Each copy does
// the same operations in the same order, so every copy gives the same bits.

// SSE2: the x86-64 baseline, used without a run-time check.
#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define LUMIVELLE_SSE2 1
#else
#define LUMIVELLE_SSE2 0
#endif

#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#define LUMIVELLE_X86_DISPATCH 1
// Inlines every call in the function, so a copy compiled for a newer
// processor carries its whole call tree with it.
#define LUMIVELLE_FLATTEN __attribute__ ((flatten))
#define LUMIVELLE_TARGET_AVX2 __attribute__ ((target ("avx2")))
#else
#define LUMIVELLE_X86_DISPATCH 0
#define LUMIVELLE_FLATTEN
#define LUMIVELLE_TARGET_AVX2
#endif

// Copies for AVX-512, AVX2 and the baseline, picked by the loader: gcc on
// Linux only (clang refuses wide vector arguments in them).
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__) && defined(__linux__)
#define LUMIVELLE_CLONES_AVX512_AVX2 __attribute__ ((target_clones ("arch=x86-64-v4", "avx2", "default")))
#define LUMIVELLE_CLONES_AVX2 __attribute__ ((target_clones ("avx2", "default")))
#else
#define LUMIVELLE_CLONES_AVX512_AVX2
#define LUMIVELLE_CLONES_AVX2
#endif

namespace simd
{
// Whether this processor runs AVX2 code; asked once.
inline bool cpuHasAvx2() noexcept
{
#if LUMIVELLE_X86_DISPATCH
    static const bool hasAvx2 = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") != 0;
    }();
    return hasAvx2;
#else
    return false;
#endif
}
} // namespace simd
