#pragma once

namespace neural
{
// accumulator += a × b, bin by bin, for spectra stored as separate real and
// imaginary arrays (which vectorise without shuffles). Built for the
// baseline instruction set and for AVX2, picked when the processor has it;
// neither fuses multiplies into adds, so both give the same bits.
void multiply_accumulate (float* accumulator_real, float* accumulator_imag, const float* a_real, const float* a_imag,
                          const float* b_real, const float* b_imag, int bins) noexcept;
} // namespace neural
