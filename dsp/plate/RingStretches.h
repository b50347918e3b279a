#pragma once

// Delay-line access for the plate's runs: whole stretches of a ring at a
// time, split where the ring wraps, and the allpasses built on them.
#include "dsp/DelayLine.h"

#include <cstdint>

namespace plate_detail
{
using Position = std::uint32_t;

// Pointer and mask of one line, held in registers by the loops.
struct LineView
{
    float* data = nullptr;
    Position mask = 0;

    float read (Position position) const noexcept { return data[position & mask]; }
    void write (Position position, float value) noexcept { data[position & mask] = value; }
    float* at (Position position) const noexcept { return data + (position & mask); }

    // Samples from `position` up to the end of the buffer, where the ring wraps.
    int untilWrap (Position position) const noexcept { return (int) (mask + 1 - (position & mask)); }
};

inline LineView viewOf (DelayLine& line) noexcept
{
    return { line.data(), line.getMask() };
}

// The stretches below split a run where a ring wraps, so that each piece is a
// plain loop over contiguous memory the compiler can vectorise. Reads and
// writes of one line may overlap in memory (short delays); the compiler checks
// that at run time and falls back to scalar code, so the results are those of
// the sample-by-sample order in every case.

// x[i] = line[start + i].
inline void readStretch (LineView line, Position start, float* x, int length) noexcept
{
    for (int done = 0; done < length;)
    {
        const Position position = start + (Position) done;
        const int n = std::min (length - done, line.untilWrap (position));
        std::copy_n (line.at (position), n, x + done);
        done += n;
    }
}

// line[start + i] = x[i].
inline void writeStretch (LineView line, Position start, const float* x, int length) noexcept
{
    for (int done = 0; done < length;)
    {
        const Position position = start + (Position) done;
        const int n = std::min (length - done, line.untilWrap (position));
        std::copy_n (x + done, n, line.at (position));
        done += n;
    }
}

// sum[i] += weight * line[start + i].
inline void accumulateStretch (LineView line, Position start, float weight, float* sum, int length) noexcept
{
    for (int done = 0; done < length;)
    {
        const Position position = start + (Position) done;
        const int n = std::min (length - done, line.untilWrap (position));
        const float* tap = line.at (position);
        float* out = sum + done;
        for (int i = 0; i < n; ++i)
            out[i] += weight * tap[i];
        done += n;
    }
}

// Allpass over a run, x filtered in place. Reads the delayed sample before
// writing, as a lattice allpass does.
inline void allpassStretch (LineView line, Position start, Position delay, float coefficient, float* x,
                            int length) noexcept
{
    for (int done = 0; done < length;)
    {
        const Position position = start + (Position) done;
        const int n = std::min ({ length - done, line.untilWrap (position), line.untilWrap (position - delay) });
        float* written = line.at (position);
        const float* delayed = line.at (position - delay);
        float* signal = x + done;
        for (int i = 0; i < n; ++i)
        {
            const float e = delayed[i];
            const float v = signal[i] - coefficient * e;
            written[i] = v;
            signal[i] = coefficient * v + e;
        }
        done += n;
    }
}

// Catmull-Rom read at a fractional delay. The segment runs from the sample at
// delay j + 1 (f = 0) to the one at delay j (f = 1), so the effective delay
// is j + 1 - f.
inline float readCubic (LineView line, Position position, float delay) noexcept
{
    const int j = (int) delay;
    const float f = delay - (float) j;
    const int newest = std::max (j, 1) - 1;

    const float p0 = line.read (position - (Position) (j + 2));
    const float p1 = line.read (position - (Position) (j + 1));
    const float p2 = line.read (position - (Position) j);
    const float p3 = line.read (position - (Position) newest);

    return p1
           + f
                 * (0.5f * (p2 - p0)
                    + f * (p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3 + f * (0.5f * (p3 - p0) + 1.5f * (p1 - p2))));
}

// The four neighbours and the fraction of each sample's cubic read.
struct CubicReads
{
    std::array<float, DattorroPlate::maxRun> p0, p1, p2, p3, fraction;
};

// Gathers the neighbours of every sample of a run. The delay moves, so the
// reads are scattered; the run is short enough that none of them reaches a
// sample the run itself writes.
inline void gatherCubicReads (LineView line, Position start, float baseDelay, const float* modulation,
                              CubicReads& reads, int length) noexcept
{
    for (size_t i = 0; i < (size_t) length; ++i)
    {
        const Position position = start + (Position) i;
        const float delay = baseDelay + modulation[i];
        const int j = (int) delay;
        const int newest = std::max (j, 1) - 1;

        reads.fraction[i] = delay - (float) j;
        reads.p0[i] = line.read (position - (Position) (j + 2));
        reads.p1[i] = line.read (position - (Position) (j + 1));
        reads.p2[i] = line.read (position - (Position) j);
        reads.p3[i] = line.read (position - (Position) newest);
    }
}

// The modulated allpass over a run, x in place. The Catmull-Rom segment runs
// from the sample at delay j + 1 (f = 0) to the one at delay j (f = 1), so the
// effective delay is j + 1 - f.
inline void modulatedAllpassRun (LineView line, Position start, float baseDelay, const float* modulation,
                                 CubicReads& reads, float* written, float* x, int length) noexcept
{
    gatherCubicReads (line, start, baseDelay, modulation, reads, length);

    for (size_t i = 0; i < (size_t) length; ++i)
    {
        const float f = reads.fraction[i];
        const float p0 = reads.p0[i], p1 = reads.p1[i], p2 = reads.p2[i], p3 = reads.p3[i];
        const float delayed =
            p1
            + f
                  * (0.5f * (p2 - p0)
                     + f * (p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3 + f * (0.5f * (p3 - p0) + 1.5f * (p1 - p2))));
        const float v = x[i] - 0.75f * delayed;
        written[i] = v;
        x[i] = 0.75f * v + delayed;
    }

    writeStretch (line, start, written, length);
}
} // namespace plate_detail
