#include "dsp/DattorroPlate.h"

#include "dsp/ModulationSine.h"

#include <algorithm>
#include <atomic>
#include <utility>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define LUMIVELLE_PLATE_SSE 1
#else
 #define LUMIVELLE_PLATE_SSE 0
#endif

#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
 #define LUMIVELLE_PLATE_FLATTEN __attribute__ ((flatten))
 #define LUMIVELLE_PLATE_AVX2_TARGET __attribute__ ((target ("avx2")))
#else
 #define LUMIVELLE_PLATE_FLATTEN
 #define LUMIVELLE_PLATE_AVX2_TARGET
#endif

namespace plate_detail
{
std::atomic<bool> avx2Allowed { true };

// Whether this processor runs the AVX2 copy of the plate's runs; asked once.
inline bool cpuHasAvx2() noexcept
{
#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
    static const bool hasAvx2 = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") != 0;
    }();
    return hasAvx2;
#else
    return false;
#endif
}

using Position = std::uint32_t;

// Pointer and mask of one line, held in registers by the loops.
struct LineView
{
    float* data = nullptr;
    Position mask = 0;

    float read (Position position) const noexcept          { return data[position & mask]; }
    void write (Position position, float value) noexcept    { data[position & mask] = value; }
    float* at (Position position) const noexcept            { return data + (position & mask); }

    // Samples from `position` up to the end of the buffer, where the ring wraps.
    int untilWrap (Position position) const noexcept        { return (int) (mask + 1 - (position & mask)); }
};

inline LineView viewOf (DelayLine& line) noexcept     { return { line.data(), line.getMask() }; }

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
inline void allpassStretch (LineView line, Position start, Position delay, float coefficient,
                            float* x, int length) noexcept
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

    return p1 + f * (0.5f * (p2 - p0)
                     + f * (p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3
                            + f * (0.5f * (p3 - p0) + 1.5f * (p1 - p2))));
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
        const float delayed = p1 + f * (0.5f * (p2 - p0)
                                        + f * (p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3
                                               + f * (0.5f * (p3 - p0) + 1.5f * (p1 - p2))));
        const float v = x[i] - 0.75f * delayed;
        written[i] = v;
        x[i] = 0.75f * v + delayed;
    }

    writeStretch (line, start, written, length);
}

struct LoopFilterSettings
{
    float liftCoefficient, liftAmount, glowCoefficient, glowAmount;
};

struct LoopFilterState
{
    float damp, lift, glow;
};

// Damping, lift and glow of one half for one sample.
inline float loopFilter (float s, float damping, float tankGain, LoopFilterState& state,
                         const LoopFilterSettings& settings) noexcept
{
    state.damp += damping * (s - state.damp);
    float v = state.damp * tankGain;

    state.lift += settings.liftCoefficient * (v - state.lift);
    v = v - settings.liftAmount * state.lift;

    state.glow += settings.glowCoefficient * (v - state.glow);
    return v - settings.glowAmount * (v - state.glow);
}

// The per-sample values of a smoothed parameter over a run.
inline void fillNext (juce::SmoothedValue<float>& smoothed, float* out, int length) noexcept
{
    if (! smoothed.isSmoothing())
    {
        std::fill_n (out, length, smoothed.getTargetValue());
        return;
    }
    for (int i = 0; i < length; ++i)
        out[i] = smoothed.getNextValue();
}

inline void advancePhase (float& phase, float increment) noexcept
{
    constexpr float twoPi = juce::MathConstants<float>::twoPi;
    phase += increment;
    if (phase > twoPi)
        phase -= twoPi;
}

// Samples of delay the oscillators add, from the phases a run visits.
inline void modulationFromPhases (const float* phases, float depth, float* out, int length) noexcept
{
    for (size_t i = 0; i < (size_t) length; ++i)
        out[i] = modulationSine (phases[i]) * depth;
}

enum TankDelayIndex { delay1, delay2, delay3, delay4 };

struct Tap
{
    TankDelayIndex line;
    float weight;
    int referenceDelay;
};

// Output taps, summed in this order within each group.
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

constexpr size_t mainTapCount = std::size (leftMainTaps);
constexpr size_t extraTapCount = std::size (leftExtraTaps);

using TankDelays = std::array<LineView, 4>;

// One tap group's weighted sum for every sample of a run, tap by tap. A tap
// reads the sample written `delay` samples before, always one the run has
// already written, so the sums can follow the whole run's tank.
template <size_t count>
inline void sumTapsRun (const Tap (&taps)[count], const std::array<Position, count>& delays,
                        const TankDelays& lines, Position start, float* sum, int length) noexcept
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
                              const std::array<Position, std::size (extraTaps)>& extraDelays,
                              const TankDelays& lines, Position start, float* __restrict mainSum,
                              float* __restrict extraSum, int length) noexcept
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
                     const std::array<Position, std::size (extraTaps)>& extraDelays,
                     const TankDelays& lines, Position start, float* mainSum, float* extraSum, int length) noexcept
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
    float* left;    // the left half's signal
    float* right;   // the right half's signal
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
inline void tankInputs (const TankHalf& leftHalf, const TankHalf& rightHalf, const CrossFeed& cross,
                        const TankRun& run, Position start, int length) noexcept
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

    modulatedAllpassRun (leftHalf.modulatedLine, start, leftHalf.modulationBase, run.modulationLeft,
                         run.cubic, run.scratch, run.left, length);
    modulatedAllpassRun (rightHalf.modulatedLine, start, rightHalf.modulationBase, run.modulationRight,
                         run.cubic, run.scratch, run.right, length);

    writeStretch (leftHalf.firstDelay, start, run.left, length);
    writeStretch (rightHalf.firstDelay, start, run.right, length);
}

// The loop-filtered signals of both halves through their second allpass into
// their second delay.
inline void loopToSecondDelays (const TankHalf& leftHalf, const TankHalf& rightHalf, float* leftLoop,
                                float* rightLoop, Position start, int length) noexcept
{
    for (const auto& [half, signal] : { std::pair { &leftHalf, leftLoop }, std::pair { &rightHalf, rightLoop } })
    {
        allpassStretch (half->allpassLine, start, half->allpassDelay, 0.625f, signal, length);
        writeStretch (half->secondDelay, start, signal, length);
    }
}

constexpr int referenceLengths[] = { 142, 107, 379, 277, 672, 4453, 1800, 3720, 908, 4217, 2656, 3163 };
constexpr float diffuserCoefficients[] = { 0.75f, -0.75f, 0.75f, -0.75f };

inline int referenceLengthOf (DattorroPlate::Line line) noexcept
{
    return referenceLengths[(size_t) line];
}
} // namespace plate_detail

using namespace plate_detail;

// Everything process() derives from size and rate, computed once per call.
struct DattorroPlate::BlockSetup
{
    LineView preDelayLeft, preDelayRight;
    Position preDelay = 0;

    std::array<LineView, numInputDiffusers> diffusers;
    std::array<Position, numInputDiffusers> diffuserDelays {};

    TankHalf leftHalf, rightHalf;
    TankDelays tankDelays;
    Position tankOutLeftDelay = 1, tankOutRightDelay = 1;

    std::array<Position, mainTapCount> leftMain {}, rightMain {};
    std::array<Position, extraTapCount> leftExtra {}, rightExtra {};

    float phaseIncrement1 = 0.0f, phaseIncrement2 = 0.0f, phaseIncrement3 = 0.0f;

    // How many samples a run may hold: each stage works through the whole run
    // before the next, which is the sample-by-sample order only as long as no
    // read of a run reaches a sample the same run writes in a later stage.
    int runLength = 1;
};

int DattorroPlate::runLengthFor (const BlockSetup& setup) const noexcept
{
    // Each half reads the other's output line one sample back before either
    // half writes the run.
    const auto crossReach = (int) std::min (setup.tankOutLeftDelay, setup.tankOutRightDelay) + 1;

    // The modulated allpasses gather all their reads before writing; their
    // shortest delay is at least trunc(base - excursion), since the sine never
    // goes below -1 and rounding keeps the order.
    const auto modulatedReach = [this] (float baseDelay) { return (int) (baseDelay - excursion) - 1; };

    // The output taps and the reads of the first delays come before the run
    // writes the tank.
    Position shortestRead = std::min (setup.leftHalf.firstDelayRead, setup.rightHalf.firstDelayRead);
    for (const auto* delays : { setup.leftMain.data(), setup.rightMain.data() })
        shortestRead = std::min (shortestRead, *std::min_element (delays, delays + mainTapCount));
    for (const auto* delays : { setup.leftExtra.data(), setup.rightExtra.data() })
        shortestRead = std::min (shortestRead, *std::min_element (delays, delays + extraTapCount));

    const int limit = std::min ({ maxRun, crossReach, (int) shortestRead,
                                  modulatedReach (setup.leftHalf.modulationBase),
                                  modulatedReach (setup.rightHalf.modulationBase) });
    return std::max (1, limit);
}

int DattorroPlate::workingLength (double referenceLength, double rate, float sizeFactor) noexcept
{
    const double scaled = (double) sizeFactor * (rate * referenceLength / referenceRate);
    return std::max (1, (int) (scaled + 0.5));
}

int DattorroPlate::getWorkingLength (Line line) const noexcept
{
    return workingLength (referenceLengthOf (line), sampleRate, size);
}

void DattorroPlate::allocateLines()
{
    // Buffers must hold the longest delay any size up to 2.0 can ask for,
    // plus the modulation excursion and the interpolation's neighbours.
    const float fullExcursion = 16.0f * (float) (sampleRate / referenceRate);
    const int margin = (int) (fullExcursion + 2.0f);
    // Room for one run beyond that: a run writes all its samples before its
    // later stages read the oldest ones.
    const auto capacity = [this, margin] (Line line, int extra)
    {
        return workingLength (referenceLengthOf (line), sampleRate, 2.0f) + margin + extra + maxRun;
    };

    const int preDelayCapacity = (int) (0.2 * sampleRate) + 5;
    preDelayLeft.allocate (preDelayCapacity + maxRun);
    preDelayRight.allocate (preDelayCapacity + maxRun);

    constexpr int allpassExtra = 4, delayExtra = 1;
    for (size_t i = 0; i < inputDiffusers.size(); ++i)
        inputDiffusers[i].allocate (capacity ((Line) i, allpassExtra));

    tankAllpass1.allocate (capacity (Line::tankAllpass1, allpassExtra));
    tankDelay1.allocate (capacity (Line::tankDelay1, delayExtra));
    tankAllpass2.allocate (capacity (Line::tankAllpass2, allpassExtra));
    tankDelay2.allocate (capacity (Line::tankDelay2, delayExtra));
    tankAllpass3.allocate (capacity (Line::tankAllpass3, allpassExtra));
    tankDelay3.allocate (capacity (Line::tankDelay3, delayExtra));
    tankAllpass4.allocate (capacity (Line::tankAllpass4, allpassExtra));
    tankDelay4.allocate (capacity (Line::tankDelay4, delayExtra));
}

void DattorroPlate::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    allocateLines();

    const auto rateRatio = (float) (sampleRate / referenceRate);
    excursion = rateRatio * 8.0f * size;

    decaySmoothed.reset ((int) std::floor (0.1 * sampleRate));
    decaySmoothed.setCurrentAndTargetValue (decayTarget);
    dampingSmoothed.reset ((int) std::floor (0.05 * sampleRate));
    dampingSmoothed.setCurrentAndTargetValue (dampingTarget);

    const auto fs = (float) sampleRate;
    liftCoefficient = 1.0f - std::exp (-2827.4333f / fs);
    glowCoefficient = 1.0f - std::exp (-34557.52f / fs);
    envelopeAttack = 1.0f - std::exp (-1.0f / (0.0005f * fs));
    envelopeRelease = 1.0f - std::exp (-1.0f / (0.15f * fs));

    reset();

    dcCoefficient = std::exp (-62.831856f / fs);
}

void DattorroPlate::reset() noexcept
{
    preDelayLeft.clear();
    preDelayRight.clear();
    for (auto& diffuser : inputDiffusers)
        diffuser.clear();
    for (auto* line : { &tankAllpass1, &tankDelay1, &tankAllpass2, &tankDelay2,
                        &tankAllpass3, &tankDelay3, &tankAllpass4, &tankDelay4 })
        line->clear();

    state = LoopState {};
}

void DattorroPlate::setSize (float newSize) noexcept
{
    jassert (newSize <= 2.0f);
    size = newSize;
    excursion = (float) (sampleRate / referenceRate) * 8.0f * newSize;
}

void DattorroPlate::setDecayTime (float seconds) noexcept
{
    // 0.13064916 s is the mean tank delay at the reference rate, so this is the
    // gain per pass that gives a 60 dB decay over the requested time.
    const float time = std::max (seconds, 0.01f);
    float gain = std::pow (10.0f, (size * 0.13064916f * -3.0f) / time);
    gain = std::min (gain, 0.9899f);
    if (gain < 0.0f)
        gain = 0.0f;

    decayTarget = gain;
    decaySmoothed.setTargetValue (gain);
}

void DattorroPlate::setDamping() noexcept
{
    const auto fs = (float) sampleRate;
    const float nearNyquist = juce::jlimit (0.0f, 1.0f, 1.0f - std::exp (-125663.71f / fs));
    float c = std::pow (nearNyquist / (2.0f - nearNyquist), size);
    c = 2.0f * c / (c + 1.0f);
    const float floorCoefficient = 1.0f - std::exp (-753.98224f / fs);

    dampingTarget = c < floorCoefficient ? floorCoefficient : std::min (c, 1.0f);
    dampingSmoothed.setTargetValue (dampingTarget);
}

void DattorroPlate::setLift (float amount) noexcept
{
    const float x = 1.0f - 0.85f * juce::jlimit (0.0f, 1.0f, amount);
    liftAmount = juce::jlimit (0.0f, 1.0f, 1.0f - std::pow (x, size));
}

void DattorroPlate::setGlow (float amount) noexcept
{
    const float y = juce::jlimit (0.0f, 1.0f, 1.0f - amount);
    glowAmount = juce::jlimit (0.0f, 1.0f, 1.0f - std::pow (0.02f, y * size));
}

void DattorroPlate::setBandwidth (float amount) noexcept
{
    // Never exactly 1: the input filter always keeps a trace of smoothing.
    bandwidth = amount < 0.1f ? 0.1f : std::min (amount, 0.9999f);
}

void DattorroPlate::setPreDelayMs (float milliseconds) noexcept
{
    const float samples = std::trunc ((float) sampleRate * (milliseconds * 0.001f) + 0.5f);
    const auto limit = (float) std::trunc (0.2 * sampleRate);
    preDelaySamples = std::max ((int) std::min (samples, limit), 0);
}

void DattorroPlate::setWidth (float amount) noexcept
{
    width = amount;
}

DattorroPlate::BlockSetup DattorroPlate::makeBlockSetup() noexcept
{
    BlockSetup setup;
    const auto length = [this] (Line line) { return (Position) getWorkingLength (line); };

    setup.preDelayLeft = viewOf (preDelayLeft);
    setup.preDelayRight = viewOf (preDelayRight);
    // A delay beyond the ring (left over from a higher rate) lands where the
    // ring of the nominal capacity would put it.
    const int preDelayCapacity = (int) (0.2 * sampleRate) + 5;
    setup.preDelay = (Position) (preDelaySamples % preDelayCapacity);

    for (size_t i = 0; i < inputDiffusers.size(); ++i)
    {
        setup.diffusers[i] = viewOf (inputDiffusers[i]);
        setup.diffuserDelays[i] = length ((Line) i);
    }

    setup.tankDelays = { viewOf (tankDelay1), viewOf (tankDelay2), viewOf (tankDelay3), viewOf (tankDelay4) };

    setup.leftHalf = { viewOf (tankAllpass1), viewOf (tankDelay1), viewOf (tankAllpass2), viewOf (tankDelay2),
                       (float) getWorkingLength (Line::tankAllpass1), length (Line::tankDelay1), length (Line::tankAllpass2) };
    setup.rightHalf = { viewOf (tankAllpass3), viewOf (tankDelay3), viewOf (tankAllpass4), viewOf (tankDelay4),
                        (float) getWorkingLength (Line::tankAllpass3), length (Line::tankDelay3), length (Line::tankAllpass4) };
    setup.tankOutLeftDelay = length (Line::tankDelay2);
    setup.tankOutRightDelay = length (Line::tankDelay4);

    setup.leftMain = tapDelays (leftMainTaps, sampleRate, size, &workingLength);
    setup.leftExtra = tapDelays (leftExtraTaps, sampleRate, size, &workingLength);
    setup.rightMain = tapDelays (rightMainTaps, sampleRate, size, &workingLength);
    setup.rightExtra = tapDelays (rightExtraTaps, sampleRate, size, &workingLength);

    const float omega = juce::MathConstants<float>::twoPi / (float) sampleRate;
    setup.phaseIncrement1 = 0.1f * omega;
    setup.phaseIncrement2 = 0.073f * omega;
    setup.phaseIncrement3 = 0.137f * omega;

    setup.runLength = runLengthFor (setup);
    return setup;
}

// Scratch signals of one run, on the stack.
struct DattorroPlate::Run
{
    using Signal = std::array<float, maxRun>;

    Signal phase1, phase2, phase3;
    Signal modulationLeft, modulationRight, modulationSpare;
    Signal decay, damping;
    Signal preDelayedLeft, preDelayedRight;
    Signal diffused, tankGain;
    Signal leftTank, rightTank, leftLoop, rightLoop, feedback;
    Signal leftMain, leftExtra, rightMain, rightExtra;
    CubicReads cubic;
};

// The recursions at the head of the plate, sample by sample: the three
// oscillators' phases, the colour low-pass and the level follower. Leaves the
// phases, the diffusion input and the tank gain of every sample.
void DattorroPlate::runInputRecursions (const BlockSetup& setup, LoopState& s, Run& run, int length) const noexcept
{
    // Settings in locals, so the loop's stores cannot make the compiler
    // reload them.
    const float inputBandwidth = bandwidth, attack = envelopeAttack, release = envelopeRelease;
    float bandwidthLeft = s.bandwidthLeft, bandwidthRight = s.bandwidthRight, envelope = s.inputEnvelope;
    float phase1 = s.lfoPhase1, phase2 = s.lfoPhase2, phase3 = s.lfoPhase3;

    for (size_t i = 0; i < (size_t) length; ++i)
    {
        advancePhase (phase1, setup.phaseIncrement1);
        advancePhase (phase2, setup.phaseIncrement2);
        advancePhase (phase3, setup.phaseIncrement3);
        run.phase1[i] = phase1;
        run.phase2[i] = phase2;
        run.phase3[i] = phase3;

        bandwidthLeft += inputBandwidth * (run.preDelayedLeft[i] - bandwidthLeft);
        bandwidthRight += inputBandwidth * (run.preDelayedRight[i] - bandwidthRight);
        const float x = 0.5f * (bandwidthLeft + bandwidthRight);

        // Loud input shortens the tail a little. Far above full scale the
        // factor stops at 0 (no tail) rather than turning the gain negative.
        const float level = std::abs (x);
        envelope += (level - envelope) * (level <= envelope ? release : attack);
        run.tankGain[i] = run.decay[i] * std::max (0.0f, 1.0f - 0.12f * envelope);
        run.diffused[i] = x;
    }
    s.lfoPhase1 = phase1;
    s.lfoPhase2 = phase2;
    s.lfoPhase3 = phase3;
    s.bandwidthLeft = bandwidthLeft;
    s.bandwidthRight = bandwidthRight;
    s.inputEnvelope = envelope;
}

// Tap sums to the output levels; the right side follows the tank gain a
// little so the image moves with the decay.
void DattorroPlate::levelTaps (Run& run, int length) noexcept
{
    for (size_t i = 0; i < (size_t) length; ++i)
    {
        const float tankGain = run.tankGain[i];
        const float rightTilt = 1.0f + 0.6f * (std::sqrt (3.0f * tankGain + 2.0f) / std::sqrt (2.0f * tankGain + 3.0f) - 1.0f);
        run.leftMain[i] = 0.81f * (run.leftMain[i] + 0.5f * run.leftExtra[i]);
        run.rightMain[i] = 0.81f * (run.rightMain[i] + 0.5f * run.rightExtra[i]) * rightTilt;
    }
}

// The remaining recursions, sample by sample and side by side so their chains
// of dependent operations overlap: damping, lift and glow in both tank halves,
// and the output's DC blocker, followed by the width.
#if LUMIVELLE_PLATE_SSE
// Left and right in lanes 0 and 1 of one vector: the same single-precision
// operations in the same order as the scalar loop below, for about half the
// instructions, which is what this loop is limited by.
void DattorroPlate::runLoopAndOutputRecursions (LoopState& s, Run& run, float* left, float* right, int length) const noexcept
{
    const auto pair = [] (float l, float r) { return _mm_setr_ps (l, r, 0.0f, 0.0f); };
    const auto lanes = [] (const float& l, const float& r) { return _mm_unpacklo_ps (_mm_load_ss (&l), _mm_load_ss (&r)); };

    const __m128 liftCoefficients = _mm_set1_ps (liftCoefficient), liftAmounts = _mm_set1_ps (liftAmount);
    const __m128 glowCoefficients = _mm_set1_ps (glowCoefficient), glowAmounts = _mm_set1_ps (glowAmount);
    const __m128 dc = _mm_set1_ps (dcCoefficient);
    const float stereoWidth = width;

    __m128 damp = pair (s.dampLeft, s.dampRight), lift = pair (s.liftLeft, s.liftRight);
    __m128 glow = pair (s.glowLeft, s.glowRight);
    __m128 dcOut = pair (s.dcOutLeft, s.dcOutRight), dcIn = pair (s.dcInLeft, s.dcInRight);

    for (size_t i = 0; i < (size_t) length; ++i)
    {
        // Damping, lift and glow of both tank halves.
        const __m128 damping = _mm_set1_ps (run.damping[i]);
        const __m128 tankGain = _mm_set1_ps (run.tankGain[i]);
        damp = _mm_add_ps (damp, _mm_mul_ps (damping, _mm_sub_ps (lanes (run.leftLoop[i], run.rightLoop[i]), damp)));
        __m128 v = _mm_mul_ps (damp, tankGain);
        lift = _mm_add_ps (lift, _mm_mul_ps (liftCoefficients, _mm_sub_ps (v, lift)));
        v = _mm_sub_ps (v, _mm_mul_ps (liftAmounts, lift));
        glow = _mm_add_ps (glow, _mm_mul_ps (glowCoefficients, _mm_sub_ps (v, glow)));
        v = _mm_sub_ps (v, _mm_mul_ps (glowAmounts, _mm_sub_ps (v, glow)));
        _mm_store_ss (&run.leftLoop[i], v);
        _mm_store_ss (&run.rightLoop[i], _mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1)));

        // DC blockers of both outputs.
        const __m128 x = lanes (run.leftMain[i], run.rightMain[i]);
        const __m128 y = _mm_sub_ps (_mm_add_ps (_mm_mul_ps (dc, dcOut), x), dcIn);
        dcOut = y;
        dcIn = x;

        // left and right may be one channel: it ends with mid - side.
        const float yL = _mm_cvtss_f32 (y);
        const float yR = _mm_cvtss_f32 (_mm_shuffle_ps (y, y, _MM_SHUFFLE (1, 1, 1, 1)));
        const float mid = 0.5f * (yL + yR);
        const float side = 0.5f * (yL - yR) * stereoWidth;
        left[i] = mid + side;
        right[i] = mid - side;
    }

    const auto store = [] (__m128 v, float& l, float& r)
    {
        alignas (16) float values[4];
        _mm_store_ps (values, v);
        l = values[0];
        r = values[1];
    };
    store (damp, s.dampLeft, s.dampRight);
    store (lift, s.liftLeft, s.liftRight);
    store (glow, s.glowLeft, s.glowRight);
    store (dcOut, s.dcOutLeft, s.dcOutRight);
    store (dcIn, s.dcInLeft, s.dcInRight);
}
#else
void DattorroPlate::runLoopAndOutputRecursions (LoopState& s, Run& run, float* left, float* right, int length) const noexcept
{
    const LoopFilterSettings loop { liftCoefficient, liftAmount, glowCoefficient, glowAmount };
    const float dc = dcCoefficient, stereoWidth = width;
    LoopFilterState leftFilters { s.dampLeft, s.liftLeft, s.glowLeft };
    LoopFilterState rightFilters { s.dampRight, s.liftRight, s.glowRight };
    float dcOutLeft = s.dcOutLeft, dcOutRight = s.dcOutRight, dcInLeft = s.dcInLeft, dcInRight = s.dcInRight;

    for (size_t i = 0; i < (size_t) length; ++i)
    {
        run.leftLoop[i] = loopFilter (run.leftLoop[i], run.damping[i], run.tankGain[i], leftFilters, loop);
        run.rightLoop[i] = loopFilter (run.rightLoop[i], run.damping[i], run.tankGain[i], rightFilters, loop);

        const float xL = run.leftMain[i];
        const float xR = run.rightMain[i];
        const float yL = dc * dcOutLeft + xL - dcInLeft;
        const float yR = dc * dcOutRight + xR - dcInRight;
        dcOutLeft = yL;
        dcOutRight = yR;
        dcInLeft = xL;
        dcInRight = xR;

        // left and right may be one channel: it ends with mid - side.
        const float mid = 0.5f * (yL + yR);
        const float side = 0.5f * (yL - yR) * stereoWidth;
        left[i] = mid + side;
        right[i] = mid - side;
    }

    s.dampLeft = leftFilters.damp;
    s.liftLeft = leftFilters.lift;
    s.glowLeft = leftFilters.glow;
    s.dampRight = rightFilters.damp;
    s.liftRight = rightFilters.lift;
    s.glowRight = rightFilters.glow;
    s.dcOutLeft = dcOutLeft;
    s.dcOutRight = dcOutRight;
    s.dcInLeft = dcInLeft;
    s.dcInRight = dcInRight;
}
#endif

void DattorroPlate::process (float* left, float* right, int numSamples) noexcept
{
    if (numSamples <= 0 || ! isPrepared())
        return;

    const auto setup = makeBlockSetup();
    auto s = state;

    if (cpuHasAvx2() && avx2Allowed.load (std::memory_order_relaxed))
        processRunsAvx2 (setup, s, left, right, numSamples);
    else
        processRunsBaseline (setup, s, left, right, numSamples);

    state = s;
}

void DattorroPlate::allowAvx2 (bool allowed) noexcept
{
    avx2Allowed.store (allowed, std::memory_order_relaxed);
}

void DattorroPlate::processRuns (const BlockSetup& setup, LoopState& s, float* left, float* right, int numSamples) noexcept
{
    for (int done = 0; done < numSamples;)
    {
        const int length = std::min (numSamples - done, setup.runLength);
        processRun (setup, s, left + done, right + done, length);
        done += length;
    }
}

// The runs are compiled twice, each copy with every stage inlined: for the
// baseline instruction set, and for AVX2 processors, where the vectorised
// stages (above all the double-precision modulation sines) handle twice as
// many values per instruction. Neither copy fuses multiplies into adds (AVX2
// does not include FMA) and a vector's width never changes what happens in
// one lane, so both produce the same bits.
LUMIVELLE_PLATE_FLATTEN
void DattorroPlate::processRunsBaseline (const BlockSetup& setup, LoopState& s, float* left, float* right,
                                         int numSamples) noexcept
{
    processRuns (setup, s, left, right, numSamples);
}

LUMIVELLE_PLATE_FLATTEN LUMIVELLE_PLATE_AVX2_TARGET
void DattorroPlate::processRunsAvx2 (const BlockSetup& setup, LoopState& s, float* left, float* right,
                                     int numSamples) noexcept
{
    processRuns (setup, s, left, right, numSamples);
}

// One run, stage by stage. Every stage does per sample exactly what the
// sample-by-sample loop does, in the same order, so the output is the same.
// The run is short enough (runLengthFor) that everything read from the tank's
// lines in the first part was written before the run: the output taps, the
// first delays feeding the loop filters, the cross-coupling and the modulated
// allpasses all reach back further than the run is long. So the recursions can
// run first, and the tank's lines are written at the end.
void DattorroPlate::processRun (const BlockSetup& setup, LoopState& s, float* left, float* right, int length) noexcept
{
    Run run;
    const Position start = s.writePosition;

    fillNext (decaySmoothed, run.decay.data(), length);
    fillNext (dampingSmoothed, run.damping.data(), length);

    // Pre-delay: the whole run goes in before any of it is read, so a delay
    // of 0 returns the sample just written.
    writeStretch (setup.preDelayLeft, start, left, length);
    writeStretch (setup.preDelayRight, start, right, length);
    readStretch (setup.preDelayLeft, start - setup.preDelay, run.preDelayedLeft.data(), length);
    readStretch (setup.preDelayRight, start - setup.preDelay, run.preDelayedRight.data(), length);

    // What the run reads from the tank.
    sumSide<leftMainTaps, leftExtraTaps> (setup.leftMain, setup.leftExtra, setup.tankDelays, start,
                                          run.leftMain.data(), run.leftExtra.data(), length);
    sumSide<rightMainTaps, rightExtraTaps> (setup.rightMain, setup.rightExtra, setup.tankDelays, start,
                                            run.rightMain.data(), run.rightExtra.data(), length);
    readStretch (setup.leftHalf.firstDelay, start - setup.leftHalf.firstDelayRead, run.leftLoop.data(), length);
    readStretch (setup.rightHalf.firstDelay, start - setup.rightHalf.firstDelayRead, run.rightLoop.data(), length);

    // The recursions, and with them the output.
    runInputRecursions (setup, s, run, length);
    levelTaps (run, length);
    runLoopAndOutputRecursions (s, run, left, right, length);

    // The writes into the tank.
    modulationFromPhases (run.phase1.data(), excursion, run.modulationLeft.data(), length);
    modulationFromPhases (run.phase2.data(), excursion, run.modulationRight.data(), length);
    modulationFromPhases (run.phase3.data(), excursion, run.modulationSpare.data(), length);
    for (size_t i = 0; i < (size_t) length; ++i)
        run.modulationRight[i] = 0.5f * (run.modulationRight[i] + run.modulationSpare[i]);

    for (size_t d = 0; d < numInputDiffusers; ++d)
        allpassStretch (setup.diffusers[d], start, setup.diffuserDelays[d], diffuserCoefficients[d],
                        run.diffused.data(), length);

    const TankRun tank { run.diffused.data(), run.tankGain.data(), run.modulationLeft.data(),
                         run.modulationRight.data(), run.leftTank.data(), run.rightTank.data(),
                         run.feedback.data(), run.cubic };
    tankToFirstDelays (setup.leftHalf, setup.rightHalf,
                       { setup.tankOutLeftDelay, setup.tankOutRightDelay, s.tankOutLeft, s.tankOutRight },
                       tank, start, length);
    loopToSecondDelays (setup.leftHalf, setup.rightHalf, run.leftLoop.data(), run.rightLoop.data(), start, length);

    const Position last = start + (Position) (length - 1);
    s.tankOutLeft = setup.leftHalf.secondDelay.read (last - setup.tankOutLeftDelay);
    s.tankOutRight = setup.rightHalf.secondDelay.read (last - setup.tankOutRightDelay);
    s.writePosition = start + (Position) length;
}
