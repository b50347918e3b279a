#include "neural/SpectrumKernels.h"

#if defined(__GNUC__) && ! defined(__clang__) && defined(__linux__) && defined(__x86_64__)
 #define LUMIVELLE_SPECTRUM_CLONES __attribute__ ((target_clones ("arch=x86-64-v3", "default")))
#else
 #define LUMIVELLE_SPECTRUM_CLONES
#endif

namespace neural
{
LUMIVELLE_SPECTRUM_CLONES
void multiply_accumulate (float* __restrict accumulator_real, float* __restrict accumulator_imag,
                          const float* __restrict a_real, const float* __restrict a_imag,
                          const float* __restrict b_real, const float* __restrict b_imag, int bins) noexcept
{
    for (int k = 0; k < bins; ++k)
    {
        accumulator_real[k] += a_real[k] * b_real[k] - a_imag[k] * b_imag[k];
        accumulator_imag[k] += a_real[k] * b_imag[k] + a_imag[k] * b_real[k];
    }
}
} // namespace neural
