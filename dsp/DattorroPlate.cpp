#include "dsp/DattorroPlate.h"

#include "dsp/SimdDispatch.h"
#include "dsp/plate/LoopFilter.h"
#include "dsp/plate/OutputTaps.h"
#include "dsp/plate/PlateCoefficients.h"
#include "dsp/plate/RingStretches.h"
#include "dsp/plate/TankStages.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace plate_detail
{
std::atomic<bool> avx2Allowed { true };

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
    const auto modulatedReach = [this] (float baseDelay)
    {
        return (int) (baseDelay - excursion) - 1;
    };

    // The output taps and the reads of the first delays come before the run
    // writes the tank.
    Position shortestRead = std::min (setup.leftHalf.firstDelayRead, setup.rightHalf.firstDelayRead);
    for (const auto* delays : { setup.leftMain.data(), setup.rightMain.data() })
        shortestRead = std::min (shortestRead, *std::min_element (delays, delays + mainTapCount));
    for (const auto* delays : { setup.leftExtra.data(), setup.rightExtra.data() })
        shortestRead = std::min (shortestRead, *std::min_element (delays, delays + extraTapCount));

    const int limit =
        std::min ({ maxRun, crossReach, (int) shortestRead, modulatedReach (setup.leftHalf.modulationBase),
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
    liftCoefficient = PlateCoefficients::onePole (PlateCoefficients::liftCorner, fs);
    glowCoefficient = PlateCoefficients::onePole (PlateCoefficients::glowCorner, fs);
    envelopeAttack = PlateCoefficients::follower (0.0005f, fs);
    envelopeRelease = PlateCoefficients::follower (0.15f, fs);

    reset();

    dcCoefficient = PlateCoefficients::dcBlockerPole (fs);
}

void DattorroPlate::reset() noexcept
{
    preDelayLeft.clear();
    preDelayRight.clear();
    for (auto& diffuser : inputDiffusers)
        diffuser.clear();
    for (auto* line : { &tankAllpass1, &tankDelay1, &tankAllpass2, &tankDelay2, &tankAllpass3, &tankDelay3,
                        &tankAllpass4, &tankDelay4 })
        line->clear();

    state = LoopState {};
}

void DattorroPlate::apply (const Settings& settings) noexcept
{
    setDecayTime (settings.decaySeconds);
    setDamping();
    setLift (settings.lift);
    setGlow (settings.glow);
    setBandwidth (settings.bandwidth);
    setPreDelayMs (settings.preDelayMs);
    setWidth (settings.width);
}

void DattorroPlate::setSize (float newSize) noexcept
{
    jassert (newSize <= 2.0f);
    size = newSize;
    excursion = (float) (sampleRate / referenceRate) * 8.0f * newSize;
}

void DattorroPlate::setDecayTime (float seconds) noexcept
{
    decayTarget = PlateCoefficients::tankGain (seconds, size);
    decaySmoothed.setTargetValue (decayTarget);
}

void DattorroPlate::setDamping() noexcept
{
    dampingTarget = PlateCoefficients::damping ((float) sampleRate, size);
    dampingSmoothed.setTargetValue (dampingTarget);
}

void DattorroPlate::setLift (float amount) noexcept
{
    liftAmount = PlateCoefficients::lift (amount, size);
}

void DattorroPlate::setGlow (float amount) noexcept
{
    glowAmount = PlateCoefficients::glow (amount, size);
}

void DattorroPlate::setBandwidth (float amount) noexcept
{
    bandwidth = PlateCoefficients::bandwidth (amount);
}

void DattorroPlate::setPreDelayMs (float milliseconds) noexcept
{
    preDelaySamples = PlateCoefficients::preDelaySamples (milliseconds, sampleRate);
}

void DattorroPlate::setWidth (float amount) noexcept
{
    width = amount;
}

DattorroPlate::BlockSetup DattorroPlate::makeBlockSetup() noexcept
{
    BlockSetup setup;
    const auto length = [this] (Line line)
    {
        return (Position) getWorkingLength (line);
    };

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

    setup.leftHalf = { viewOf (tankAllpass1),
                       viewOf (tankDelay1),
                       viewOf (tankAllpass2),
                       viewOf (tankDelay2),
                       (float) getWorkingLength (Line::tankAllpass1),
                       length (Line::tankDelay1),
                       length (Line::tankAllpass2) };
    setup.rightHalf = { viewOf (tankAllpass3),
                        viewOf (tankDelay3),
                        viewOf (tankAllpass4),
                        viewOf (tankDelay4),
                        (float) getWorkingLength (Line::tankAllpass3),
                        length (Line::tankDelay3),
                        length (Line::tankAllpass4) };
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
        const float rightTilt =
            1.0f + 0.6f * (std::sqrt (3.0f * tankGain + 2.0f) / std::sqrt (2.0f * tankGain + 3.0f) - 1.0f);
        run.leftMain[i] = 0.81f * (run.leftMain[i] + 0.5f * run.leftExtra[i]);
        run.rightMain[i] = 0.81f * (run.rightMain[i] + 0.5f * run.rightExtra[i]) * rightTilt;
    }
}

#include "dsp/plate/LoopRecursions.inl"

void DattorroPlate::process (float* left, float* right, int numSamples) noexcept
{
    if (numSamples <= 0 || ! isPrepared())
        return;

    const auto setup = makeBlockSetup();
    auto s = state;

    if (simd::cpuHasAvx2() && avx2Allowed.load (std::memory_order_relaxed))
        processRunsAvx2 (setup, s, left, right, numSamples);
    else
        processRunsBaseline (setup, s, left, right, numSamples);

    state = s;
}

void DattorroPlate::allowAvx2 (bool allowed) noexcept
{
    avx2Allowed.store (allowed, std::memory_order_relaxed);
}

void DattorroPlate::processRuns (const BlockSetup& setup, LoopState& s, float* left, float* right,
                                 int numSamples) noexcept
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
LUMIVELLE_FLATTEN
void DattorroPlate::processRunsBaseline (const BlockSetup& setup, LoopState& s, float* left, float* right,
                                         int numSamples) noexcept
{
    processRuns (setup, s, left, right, numSamples);
}

LUMIVELLE_FLATTEN LUMIVELLE_TARGET_AVX2 void DattorroPlate::processRunsAvx2 (const BlockSetup& setup, LoopState& s,
                                                                             float* left, float* right,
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
    sumSide<leftMainTaps, leftExtraTaps> (setup.leftMain, setup.leftExtra, setup.tankDelays, start, run.leftMain.data(),
                                          run.leftExtra.data(), length);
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

    const TankRun tank { run.diffused.data(),       run.tankGain.data(),
                         run.modulationLeft.data(), run.modulationRight.data(),
                         run.leftTank.data(),       run.rightTank.data(),
                         run.feedback.data(),       run.cubic };
    tankToFirstDelays (setup.leftHalf, setup.rightHalf,
                       { setup.tankOutLeftDelay, setup.tankOutRightDelay, s.tankOutLeft, s.tankOutRight }, tank, start,
                       length);
    loopToSecondDelays (setup.leftHalf, setup.rightHalf, run.leftLoop.data(), run.rightLoop.data(), start, length);

    const Position last = start + (Position) (length - 1);
    s.tankOutLeft = setup.leftHalf.secondDelay.read (last - setup.tankOutLeftDelay);
    s.tankOutRight = setup.rightHalf.secondDelay.read (last - setup.tankOutRightDelay);
    s.writePosition = start + (Position) length;
}
