#include "dsp/DattorroPlate.h"

#include <algorithm>

namespace plate_detail
{
using Position = std::uint32_t;

// Pointer and mask of one line, held in registers by the inner loop.
struct LineView
{
    float* data = nullptr;
    Position mask = 0;

    float read (Position position) const noexcept          { return data[position & mask]; }
    void write (Position position, float value) noexcept    { data[position & mask] = value; }
};

inline LineView viewOf (DelayLine& line) noexcept     { return { line.data(), line.getMask() }; }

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

template <size_t count>
inline float sumTaps (const Tap (&taps)[count], const std::array<Position, count>& delays,
                      const TankDelays& lines, Position position) noexcept
{
    float sum = 0.0f;
    for (size_t i = 0; i < count; ++i)
        sum += taps[i].weight * lines[(size_t) taps[i].line].read (position - delays[i]);
    return sum;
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

// Reads the allpass's tap before writing, as a lattice allpass does.
inline float allpass (LineView line, Position position, Position delay, float coefficient, float x) noexcept
{
    const float delayed = line.read (position - delay);
    const float v = x - coefficient * delayed;
    line.write (position, v);
    return coefficient * v + delayed;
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

inline float modulatedAllpass (LineView line, Position position, float delay, float x) noexcept
{
    const float delayed = readCubic (line, position, delay);
    const float v = x - 0.75f * delayed;
    line.write (position, v);
    return 0.75f * v + delayed;
}

struct TankHalf
{
    LineView modulatedLine, firstDelay, allpassLine, secondDelay;
    float modulationBase = 0.0f;
    Position firstDelayRead = 1;
    Position allpassDelay = 1;
};

struct TankFilters
{
    float& damp;
    float& lift;
    float& glow;
};

struct LoopFilter
{
    float liftCoefficient, liftAmount, glowCoefficient, glowAmount;
};

// One half of the figure of eight: modulated allpass, delay, damping, lift,
// glow, allpass, delay.
inline void runTankHalf (TankHalf& half, TankFilters filters, const LoopFilter& loop, Position position,
                         float input, float modulation, float damping, float tankGain) noexcept
{
    float u = modulatedAllpass (half.modulatedLine, position, half.modulationBase + modulation, input);

    half.firstDelay.write (position, u);
    float s = half.firstDelay.read (position - half.firstDelayRead);

    filters.damp += damping * (s - filters.damp);
    s = filters.damp * tankGain;

    filters.lift += loop.liftCoefficient * (s - filters.lift);
    s = s - loop.liftAmount * filters.lift;

    filters.glow += loop.glowCoefficient * (s - filters.glow);
    s = s - loop.glowAmount * (s - filters.glow);

    s = allpass (half.allpassLine, position, half.allpassDelay, 0.625f, s);
    half.secondDelay.write (position, s);
}

inline void advancePhase (float& phase, float increment) noexcept
{
    constexpr float twoPi = juce::MathConstants<float>::twoPi;
    phase += increment;
    if (phase > twoPi)
        phase -= twoPi;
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
};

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
    const auto capacity = [this, margin] (Line line, int extra)
    {
        return workingLength (referenceLengthOf (line), sampleRate, 2.0f) + margin + extra;
    };

    const int preDelayCapacity = (int) (0.2 * sampleRate) + 5;
    preDelayLeft.allocate (preDelayCapacity);
    preDelayRight.allocate (preDelayCapacity);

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
    return setup;
}

void DattorroPlate::process (float* left, float* right, int numSamples) noexcept
{
    if (numSamples <= 0 || ! isPrepared())
        return;

    auto setup = makeBlockSetup();
    auto s = state;
    auto decay = decaySmoothed;
    auto damping = dampingSmoothed;

    const LoopFilter loop { liftCoefficient, liftAmount, glowCoefficient, glowAmount };
    const float inputBandwidth = bandwidth;
    const float depth = excursion;
    const float attack = envelopeAttack, release = envelopeRelease;
    const float dc = dcCoefficient;
    const float stereoWidth = width;
    Position n = s.writePosition;

    for (int i = 0; i < numSamples; ++i, ++n)
    {
        advancePhase (s.lfoPhase1, setup.phaseIncrement1);
        advancePhase (s.lfoPhase2, setup.phaseIncrement2);
        advancePhase (s.lfoPhase3, setup.phaseIncrement3);
        const float m1 = modulationSine (s.lfoPhase1) * depth;
        const float m2 = modulationSine (s.lfoPhase2) * depth;
        const float m3 = modulationSine (s.lfoPhase3) * depth;

        const float gain = decay.getNextValue();
        const float dampingCoefficient = damping.getNextValue();

        setup.preDelayLeft.write (n, left[i]);
        setup.preDelayRight.write (n, right[i]);
        const float delayedLeft = setup.preDelayLeft.read (n - setup.preDelay);
        const float delayedRight = setup.preDelayRight.read (n - setup.preDelay);

        s.bandwidthLeft += inputBandwidth * (delayedLeft - s.bandwidthLeft);
        s.bandwidthRight += inputBandwidth * (delayedRight - s.bandwidthRight);
        float x = 0.5f * (s.bandwidthLeft + s.bandwidthRight);

        // Loud input shortens the tail a little.
        const float level = std::abs (x);
        s.inputEnvelope += (level - s.inputEnvelope) * (level <= s.inputEnvelope ? release : attack);
        const float tankGain = gain * (1.0f - 0.12f * s.inputEnvelope);

        for (size_t d = 0; d < numInputDiffusers; ++d)
            x = allpass (setup.diffusers[d], n, setup.diffuserDelays[d], diffuserCoefficients[d], x);

        runTankHalf (setup.leftHalf, { s.dampLeft, s.liftLeft, s.glowLeft }, loop, n,
                     x + tankGain * s.tankOutRight, m1, dampingCoefficient, tankGain);
        runTankHalf (setup.rightHalf, { s.dampRight, s.liftRight, s.glowRight }, loop, n,
                     x + tankGain * s.tankOutLeft, 0.5f * (m2 + m3), dampingCoefficient, tankGain);

        s.tankOutLeft = setup.leftHalf.secondDelay.read (n - setup.tankOutLeftDelay);
        s.tankOutRight = setup.rightHalf.secondDelay.read (n - setup.tankOutRightDelay);

        const float leftMain = sumTaps (leftMainTaps, setup.leftMain, setup.tankDelays, n);
        const float leftExtra = sumTaps (leftExtraTaps, setup.leftExtra, setup.tankDelays, n);
        const float rightMain = sumTaps (rightMainTaps, setup.rightMain, setup.tankDelays, n);
        const float rightExtra = sumTaps (rightExtraTaps, setup.rightExtra, setup.tankDelays, n);

        // The right side follows the tank gain a little so the image moves
        // with the decay.
        const float rightTilt = 1.0f + 0.6f * (std::sqrt (3.0f * tankGain + 2.0f) / std::sqrt (2.0f * tankGain + 3.0f) - 1.0f);
        const float xL = 0.81f * (leftMain + 0.5f * leftExtra);
        const float xR = 0.81f * (rightMain + 0.5f * rightExtra) * rightTilt;

        const float yL = dc * s.dcOutLeft + xL - s.dcInLeft;
        const float yR = dc * s.dcOutRight + xR - s.dcInRight;
        s.dcOutLeft = yL;
        s.dcOutRight = yR;
        s.dcInLeft = xL;
        s.dcInRight = xR;

        const float mid = 0.5f * (yL + yR);
        const float side = 0.5f * (yL - yR) * stereoWidth;
        left[i] = mid + side;
        right[i] = mid - side;
    }

    s.writePosition = n;
    state = s;
    decaySmoothed = decay;
    dampingSmoothed = damping;
}
