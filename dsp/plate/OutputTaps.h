#pragma once

// The plate's 32 output taps: where they read the tank, with what weight,
// and their sums over a run.
#include "dsp/plate/RingStretches.h"

#include <array>
#include <iterator>
#include <utility>

namespace plate_detail
{
// clang-format off
enum TankDelayIndex { delay1, delay2, delay3, delay4 };
// clang-format on

struct Tap
{
    TankDelayIndex line;
    float weight;
    int referenceDelay;
};

// Output taps, summed in this order within each group.
// clang-format off
constexpr Tap leftMainTaps[] = {
    { delay2, 1.0f, 266 }, { delay2, 1.0f, 2974 }, { delay3, 1.0f, 1996 }, { delay2, -1.0f, 1990 }, { delay3, -1.0f, 1066 }
};
constexpr Tap leftExtraTaps[] = {
    { delay2, 1.0f, 719 }, { delay3, -1.0f, 431 }, { delay2, -1.0f, 1453 }, { delay3, 1.0f, 1571 },
    { delay2, 1.0f, 2431 }, { delay3, -1.0f, 2803 }, { delay2, -1.0f, 3307 }, { delay3, 1.0f, 3593 },
    { delay3, 0.9f, 97 }, { delay3, -0.9f, 233 }, { delay3, 0.9f, 419 }
};
constexpr Tap rightMainTaps[] = {
    { delay4, 1.0f, 353 }, { delay1, 1.0f, 2673 }, { delay4, -1.0f, 2111 }, { delay1, -1.0f, 335 }, { delay1, -1.0f, 121 }
};
constexpr Tap rightExtraTaps[] = {
    { delay4, 1.0f, 887 }, { delay1, -1.0f, 953 }, { delay4, -1.0f, 1499 }, { delay1, 1.0f, 1747 },
    { delay4, 1.0f, 2557 }, { delay1, -1.0f, 3181 }, { delay4, -1.0f, 3011 }, { delay1, 1.0f, 3907 },
    { delay1, -0.9f, 149 }, { delay1, 0.9f, 307 }, { delay1, -0.9f, 487 }
};
// clang-format on

constexpr size_t mainTapCount = std::size (leftMainTaps);
constexpr size_t extraTapCount = std::size (leftExtraTaps);

using TankDelays = std::array<LineView, 4>;

// One tap group's weighted sum for every sample of a run, tap by tap. A tap
// reads the sample written `delay` samples before, always one the run has
// already written, so the sums can follow the whole run's tank.
template <size_t count>
inline void sumTapsRun (const Tap (&taps)[count], const std::array<Position, count>& delays, const TankDelays& lines,
                        Position start, float* sum, int length) noexcept
{
    std::fill_n (sum, length, 0.0f);
    for (size_t t = 0; t < count; ++t)
        accumulateStretch (lines[(size_t) taps[t].line], start - delays[t], taps[t].weight, sum, length);
}

// The same sums in one pass over all taps of a side, for runs in which no
// tap's stretch wraps (nearly all of them). The weights are constants here,
// so a weight of ±1 costs no multiplication; the order of the additions is
// that of the tables.
template <const auto& taps, size_t... t>
inline float tapSum (const float* const* sources, size_t i, std::index_sequence<t...>) noexcept
{
    float sum = 0.0f;
    ((sum += taps[t].weight * sources[t][i]), ...);
    return sum;
}

template <const auto& mainTaps, const auto& extraTaps>
inline bool sumSideInOnePass (const std::array<Position, std::size (mainTaps)>& mainDelays,
                              const std::array<Position, std::size (extraTaps)>& extraDelays, const TankDelays& lines,
                              Position start, float* __restrict mainSum, float* __restrict extraSum,
                              int length) noexcept
{
    constexpr size_t mainCount = std::size (mainTaps), extraCount = std::size (extraTaps);
    std::array<const float*, mainCount> mainSources;
    std::array<const float*, extraCount> extraSources;

    const auto source = [&] (const Tap& tap, Position delay, const float*& pointer)
    {
        const auto& line = lines[(size_t) tap.line];
        pointer = line.at (start - delay);
        return line.untilWrap (start - delay) >= length;
    };
    bool contiguous = true;
    for (size_t t = 0; t < mainCount; ++t)
        contiguous &= source (mainTaps[t], mainDelays[t], mainSources[t]);
    for (size_t t = 0; t < extraCount; ++t)
        contiguous &= source (extraTaps[t], extraDelays[t], extraSources[t]);
    if (! contiguous)
        return false;

    for (size_t i = 0; i < (size_t) length; ++i)
    {
        mainSum[i] = tapSum<mainTaps> (mainSources.data(), i, std::make_index_sequence<mainCount>());
        extraSum[i] = tapSum<extraTaps> (extraSources.data(), i, std::make_index_sequence<extraCount>());
    }
    return true;
}

template <const auto& mainTaps, const auto& extraTaps>
inline void sumSide (const std::array<Position, std::size (mainTaps)>& mainDelays,
                     const std::array<Position, std::size (extraTaps)>& extraDelays, const TankDelays& lines,
                     Position start, float* mainSum, float* extraSum, int length) noexcept
{
    if (sumSideInOnePass<mainTaps, extraTaps> (mainDelays, extraDelays, lines, start, mainSum, extraSum, length))
        return;

    sumTapsRun (mainTaps, mainDelays, lines, start, mainSum, length);
    sumTapsRun (extraTaps, extraDelays, lines, start, extraSum, length);
}

template <size_t count>
inline std::array<Position, count> tapDelays (const Tap (&taps)[count], double sampleRate, float size,
                                              int (*workingLength) (double, double, float))
{
    std::array<Position, count> delays {};
    for (size_t i = 0; i < count; ++i)
        delays[i] = (Position) workingLength (taps[i].referenceDelay, sampleRate, size);
    return delays;
}
} // namespace plate_detail
