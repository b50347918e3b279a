/*
 * Chooses one of two builds of the same bin-by-bin complex multiply-accumulate: the baseline one,
 * or, in an x86 dispatch build on a processor with AVX2, one compiled for AVX2. Both wrappers call
 * one shared loop, so they differ only in target, and the choice is made by whoever asks, once.
 */
#include "neural/SpectrumKernels.h"

#include "dsp/SimdDispatch.h"

namespace neural
{
namespace
{
// Chosen explicitly rather than by the loader's indirect functions: those run
// before a sanitizer's runtime has started, and crash under the thread
// sanitizer.
inline void multiply_accumulate_bins (float* __restrict accumulator_real, float* __restrict accumulator_imag,
                                      const float* __restrict a_real, const float* __restrict a_imag,
                                      const float* __restrict b_real, const float* __restrict b_imag, int bins) noexcept
{
    // Each bin adds (ar + i·ai)(br + i·bi) = (ar·br − ai·bi) + i(ar·bi + ai·br); the restrict
    // qualifiers require that the accumulators share no memory with a or b.
    for (int k = 0; k < bins; ++k)
    {
        accumulator_real[k] += a_real[k] * b_real[k] - a_imag[k] * b_imag[k];
        accumulator_imag[k] += a_real[k] * b_imag[k] + a_imag[k] * b_real[k];
    }
}

LUMIVELLE_FLATTEN
void multiply_accumulate_baseline (float* accumulator_real, float* accumulator_imag, const float* a_real,
                                   const float* a_imag, const float* b_real, const float* b_imag, int bins) noexcept
{
    multiply_accumulate_bins (accumulator_real, accumulator_imag, a_real, a_imag, b_real, b_imag, bins);
}

#if LUMIVELLE_X86_DISPATCH
LUMIVELLE_FLATTEN LUMIVELLE_TARGET_AVX2 void multiply_accumulate_avx2 (float* accumulator_real, float* accumulator_imag,
                                                                       const float* a_real, const float* a_imag,
                                                                       const float* b_real, const float* b_imag,
                                                                       int bins) noexcept
{
    multiply_accumulate_bins (accumulator_real, accumulator_imag, a_real, a_imag, b_real, b_imag, bins);
}
#endif
} // namespace

MultiplyAccumulate multiply_accumulate_for_this_cpu() noexcept
{
#if LUMIVELLE_X86_DISPATCH
    // Without the dispatch build or without AVX2 the baseline copy is returned.
    if (simd::cpuHasAvx2())
        return multiply_accumulate_avx2;
#endif
    return multiply_accumulate_baseline;
}
} // namespace neural
