#pragma once

// The two cross-coupled halves of the plate's tank over a run: their
// inputs, modulated allpasses and delays.
#include "dsp/plate/LoopFilter.h"
#include "dsp/plate/RingStretches.h"

#include <utility>

namespace plate_detail
{
struct TankHalf
{
    LineView modulatedLine, firstDelay, allpassLine, secondDelay;
    float modulationBase = 0.0f;
    Position firstDelayRead = 1;
    Position allpassDelay = 1;
};

// Per-sample inputs of the tank and scratch space for a run.
struct TankRun
{
    const float* diffused;
    const float* tankGain;
    const float* modulationLeft;
    const float* modulationRight;
    float* left; // the left half's signal
    float* right; // the right half's signal
    float* scratch; // one run of samples
    CubicReads& cubic;
};

// Where each half's output line is read for the other half's input, and what
// it read one sample before the run.
struct CrossFeed
{
    Position leftOutputDelay, rightOutputDelay;
    float previousLeftOutput, previousRightOutput;
};

// u = x + G × the other half's output one sample earlier: the stored value
// for the first sample, then the line itself. Both halves read before either
// writes; the run is short enough that they read only earlier samples.
inline void tankInputs (const TankHalf& leftHalf, const TankHalf& rightHalf, const CrossFeed& cross, const TankRun& run,
                        Position start, int length) noexcept
{
    const auto crossInput = [&] (LineView otherOutput, Position delay, float previous, float* signal)
    {
        signal[0] = previous;
        readStretch (otherOutput, start - delay, signal + 1, length - 1);
        for (size_t i = 0; i < (size_t) length; ++i)
            signal[i] = run.diffused[i] + run.tankGain[i] * signal[i];
    };
    crossInput (rightHalf.secondDelay, cross.rightOutputDelay, cross.previousRightOutput, run.left);
    crossInput (leftHalf.secondDelay, cross.leftOutputDelay, cross.previousLeftOutput, run.right);
}

// Each half's input through its modulated allpass into its first delay.
inline void tankToFirstDelays (const TankHalf& leftHalf, const TankHalf& rightHalf, const CrossFeed& cross,
                               const TankRun& run, Position start, int length) noexcept
{
    tankInputs (leftHalf, rightHalf, cross, run, start, length);

    modulatedAllpassRun (leftHalf.modulatedLine, start, leftHalf.modulationBase, run.modulationLeft, run.cubic,
                         run.scratch, run.left, length);
    modulatedAllpassRun (rightHalf.modulatedLine, start, rightHalf.modulationBase, run.modulationRight, run.cubic,
                         run.scratch, run.right, length);

    writeStretch (leftHalf.firstDelay, start, run.left, length);
    writeStretch (rightHalf.firstDelay, start, run.right, length);
}

// The loop-filtered signals of both halves through their second allpass into
// their second delay.
inline void loopToSecondDelays (const TankHalf& leftHalf, const TankHalf& rightHalf, float* leftLoop, float* rightLoop,
                                Position start, int length) noexcept
{
    for (const auto& [half, signal] : { std::pair { &leftHalf, leftLoop }, std::pair { &rightHalf, rightLoop } })
    {
        allpassStretch (half->allpassLine, start, half->allpassDelay, 0.625f, signal, length);
        writeStretch (half->secondDelay, start, signal, length);
    }
}
} // namespace plate_detail
