#pragma once

#include "neural/dsp.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

// One mono block through the model: the output the model writes for `input`.
inline std::vector<float> run (neural::DSP& model, std::vector<float> input)
{
    std::vector<float> output (input.size());
    float* inputs[] = { input.data() };
    float* outputs[] = { output.data() };
    model.process (inputs, outputs, int (input.size()));
    return output;
}

// The direct form computed exactly enough to judge the models by: sum of
// taps[m] * x[n - m] in double precision, samples before `history_start`
// counting as silence. Eight partial sums keep the longest filters quick
// without losing precision.
inline std::vector<double> reference_sums (const std::vector<float>& taps, const std::vector<float>& x,
                                           std::size_t history_start = 0)
{
    std::vector<double> y (x.size());
    for (std::size_t n = 0; n < x.size(); ++n)
    {
        const std::size_t oldest = n >= history_start ? history_start : 0;
        const std::size_t count = std::min (taps.size(), n - oldest + 1);
        std::array<double, 8> partial {};
        std::size_t m = 0;
        for (; m + 8 <= count; m += 8)
            for (std::size_t k = 0; k < 8; ++k)
                partial[k] += double (taps[m + k]) * double (x[n - m - k]);
        double sum = 0.0;
        for (; m < count; ++m)
            sum += double (taps[m]) * double (x[n - m]);
        for (const double value : partial)
            sum += value;
        y[n] = sum;
    }
    return y;
}

// y[n] = bias + the reference sum, rounded once.
inline std::vector<float> with_bias (const std::vector<double>& sums, float bias)
{
    std::vector<float> y (sums.size());
    for (std::size_t n = 0; n < sums.size(); ++n)
        y[n] = float (sums[n] + double (bias));
    return y;
}

inline std::vector<float> reference_filter (const std::vector<float>& taps, float bias, const std::vector<float>& x,
                                            std::size_t history_start = 0)
{
    return with_bias (reference_sums (taps, x, history_start), bias);
}
