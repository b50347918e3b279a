#pragma once

#include <algorithm>
#include <cmath>

// The plate's settings turned into its filters' and loop's coefficients: pure
// functions of the setting, the sample rate and the plate's size. Corners are
// angular frequencies (rad/s), kept as the exact float literals the plate was
// tuned with, so the output stays the same to the bit.
namespace PlateCoefficients
{
inline constexpr float liftCorner = 2827.4333f; // 2π · 450 Hz: the tank's low cut
inline constexpr float glowCorner = 34557.52f; // 2π · 5500 Hz: the tank's high cut
inline constexpr float dampingCeiling = 125663.71f; // 2π · 20 000 Hz: damping at its brightest
inline constexpr float dampingFloor = 753.98224f; // 2π · 120 Hz: damping never closes further
inline constexpr float dcBlockerCorner = 62.831856f; // 2π · 10 Hz: the output's DC blocker
inline constexpr float meanTankDelaySeconds = 0.13064916f; // at the reference rate and size 1
inline constexpr float largestTankGain = 0.9899f;

// Impulse-invariant one-pole low-pass of the analog prototype ω / (s + ω):
// y += a (x − y) with a = 1 − e^(−ω / fs). Stable at any rate (0 < a < 1).
inline float onePole (float omega, float fs) noexcept
{
    return 1.0f - std::exp (-omega / fs);
}

// The pole of the DC blocker's one-pole high-pass, e^(−ω / fs).
inline float dcBlockerPole (float fs) noexcept
{
    return std::exp (-dcBlockerCorner / fs);
}

// A level follower's one-pole coefficient for a time constant in seconds.
inline float follower (float seconds, float fs) noexcept
{
    return 1.0f - std::exp (-1.0f / (seconds * fs));
}

// Gain per pass round the tank that decays 60 dB over `seconds`, with the
// tank's mean delay scaled by `size`; held below one.
inline float tankGain (float seconds, float size) noexcept
{
    const float time = std::max (seconds, 0.01f);
    const float gain = std::min (std::pow (10.0f, (size * meanTankDelaySeconds * -3.0f) / time), largestTankGain);
    return gain < 0.0f ? 0.0f : gain;
}

// The tank's damping coefficient: the brightest one-pole at this size, never
// below the floor's.
inline float damping (float fs, float size) noexcept
{
    const float nearNyquist = std::clamp (onePole (dampingCeiling, fs), 0.0f, 1.0f);
    float c = std::pow (nearNyquist / (2.0f - nearNyquist), size);
    c = 2.0f * c / (c + 1.0f);
    const float floorCoefficient = onePole (dampingFloor, fs);
    return c < floorCoefficient ? floorCoefficient : std::min (c, 1.0f);
}

// How much of the low cut the tank applies, 0…1, for Lift 0…1.
inline float lift (float amount, float size) noexcept
{
    const float x = 1.0f - 0.85f * std::clamp (amount, 0.0f, 1.0f);
    return std::clamp (1.0f - std::pow (x, size), 0.0f, 1.0f);
}

// How much of the high cut the tank applies, 0…1, for Glow 0…1 (more glow,
// less cut).
inline float glow (float amount, float size) noexcept
{
    const float y = std::clamp (1.0f - amount, 0.0f, 1.0f);
    return std::clamp (1.0f - std::pow (0.02f, y * size), 0.0f, 1.0f);
}

// The input filter's bandwidth for Color 0…1: never exactly 1, so the input
// always keeps a trace of smoothing.
inline float bandwidth (float amount) noexcept
{
    return amount < 0.1f ? 0.1f : std::min (amount, 0.9999f);
}

// Pre-delay in whole samples, rounded to the nearest, at most 200 ms.
inline int preDelaySamples (float milliseconds, double sampleRate) noexcept
{
    const float samples = std::trunc ((float) sampleRate * (milliseconds * 0.001f) + 0.5f);
    const auto limit = (float) std::trunc (0.2 * sampleRate);
    return std::max ((int) std::min (samples, limit), 0);
}
} // namespace PlateCoefficients
