#include "neural/SpectrumKernels.h"

#include "dsp/SimdDispatch.h"

namespace neural
{
LUMIVELLE_CLONES_AVX2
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
