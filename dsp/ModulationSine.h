#pragma once

#include <cmath>

// The sine of the plate's modulation oscillators, for phases in [0, 2π] (a
// float one rounding step past 2π included, since the oscillators wrap only
// once they exceed it).
//
// It is evaluated in double precision (within about 4e-16 of the true sine,
// where a float rounding step is 6e-8), so the float it returns is the float
// nearest to the sine: for every float phase in that range it equals
// (float) std::sin ((double) phase), checked exhaustively. It is written without calls or data-dependent branches so that a loop over a
// block of phases compiles to vector code.
namespace modulation_sine
{
constexpr double pi = 3.141592653589793;

// sin x for |x| <= π/2 as x times a polynomial in x²: a Chebyshev fit of
// sin(x) / x on that range, within 1.2e-16 of it. Estrin's scheme keeps the
// chain of dependent operations short.
inline double oddSeries (double x) noexcept
{
    const double t = x * x, t2 = t * t, t4 = t2 * t2;
    const double c01 = 0.9999999999999999 + t * -0.16666666666666072;
    const double c23 = 0.008333333333282726 + t * -0.00019841269824853736;
    const double c45 = 2.7557316608034622e-06 + t * -2.5051881879351066e-08;
    const double c67 = 1.6048166167666442e-10 + t * -7.374360691567403e-13;
    return x * ((c01 + t2 * c23) + t4 * (c45 + t2 * c67));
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
