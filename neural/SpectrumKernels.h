#pragma once

namespace neural
{
// accumulator += a × b, bin by bin, for spectra stored as separate real and
// imaginary arrays (which vectorise without shuffles).
using MultiplyAccumulate = void (*) (float* accumulator_real, float* accumulator_imag, const float* a_real,
                                     const float* a_imag, const float* b_real, const float* b_imag, int bins) noexcept;

// The copy for this processor: one built for the baseline instruction set
// and one for AVX2. Neither fuses multiplies into adds, so both give the
// same bits. Asked when a convolution is set up, not on the audio thread.
MultiplyAccumulate multiply_accumulate_for_this_cpu() noexcept;
} // namespace neural
