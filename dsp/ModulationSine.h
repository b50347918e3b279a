#pragma once

#include <cmath>

// The sine of the plate's modulation oscillators, for phases in [0, 2π] (a
// float one rounding step past 2π included, since the oscillators wrap only
// once they exceed it).
//
// It is evaluated in double precision (within about 1e-15 of the true sine,
// where a float rounding step is 6e-8), so the float it returns is the float
// nearest to the sine: for every float phase in that range it equals
// (float) std::sin ((double) phase), checked exhaustively. It is written without calls or data-dependent branches so that a loop over a
// block of phases compiles to vector code.
namespace modulation_sine
{
constexpr double pi = 3.141592653589793;

// Odd Taylor series of sin up to x^19: on |x| <= π/2 the first omitted term is
// below 3e-16.
inline double oddSeries (double x) noexcept
{
    const double x2 = x * x;
    double sum = -1.0 / 121645100408832000.0;        // -1/19!
    sum = sum * x2 + 1.0 / 355687428096000.0;        // 1/17!
    sum = sum * x2 - 1.0 / 1307674368000.0;          // -1/15!
    sum = sum * x2 + 1.0 / 6227020800.0;             // 1/13!
    sum = sum * x2 - 1.0 / 39916800.0;               // -1/11!
    sum = sum * x2 + 1.0 / 362880.0;                 // 1/9!
    sum = sum * x2 - 1.0 / 5040.0;                   // -1/7!
    sum = sum * x2 + 1.0 / 120.0;                    // 1/5!
    sum = sum * x2 - 1.0 / 6.0;                      // -1/3!
    sum = sum * x2 + 1.0;
    return sum * x;
}
} // namespace modulation_sine

inline float modulationSine (float phase) noexcept
{
    using modulation_sine::pi;

    // sin(p) = (-1)^k sin(p - kπ) with k the nearest whole number to p / π
    // (0, 1 or 2 here) brings the argument into [-π/2, π/2]. Adding and
    // taking off 1.5 * 2^52 rounds to a whole number without a call or a
    // branch, so the loop stays vectorisable under strict floating-point
    // rules. p - kπ is exact in double for these p, so even the tiniest sines
    // near 0, π and 2π keep their full float precision.
    constexpr double roundingShift = 6755399441055744.0;
    const double p = phase;
    const double k = (p * (1.0 / pi) + roundingShift) - roundingShift;
    const double sign = 1.0 - 2.0 * k * (2.0 - k); // +1, -1, +1 for k = 0, 1, 2
    return (float) modulation_sine::oddSeries ((p - k * pi) * sign);
}
