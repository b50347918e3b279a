#pragma once

#include "dsp/DelayLine.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cmath>
#include <cstdint>

// Figure-of-eight plate reverb: stereo pre-delay, input colour low-pass, four
// input diffusers, two cross-coupled tank halves with damping, low cut ("lift")
// and high cut ("glow") inside the loop, a level follower that shortens the tail
// under loud input, a 32-tap output, a DC blocker and mid/side width.
//
// Delay lengths are defined at a reference rate of 29761 Hz and scaled by the
// working rate and the size factor. The processor configures it once per block
// through the setters and then calls process() on its two channels in place.
class DattorroPlate
{
public:
    enum class Line
    {
        inputDiffuser1,
        inputDiffuser2,
        inputDiffuser3,
        inputDiffuser4,
        tankAllpass1,
        tankDelay1,
        tankAllpass2,
        tankDelay2,
        tankAllpass3,
        tankDelay3,
        tankAllpass4,
        tankDelay4
    };

    // The user's settings, applied once per block: decay in seconds, the
    // amounts as 0..1, the pre-delay in milliseconds.
    struct Settings
    {
        float decaySeconds = 3.0f, lift = 0.5f, glow = 0.5f, bandwidth = 0.5f, preDelayMs = 10.0f, width = 1.0f;
    };

    DattorroPlate() = default;

    // The setters below in the order the block needs them (damping follows
    // the decay).
    void apply (const Settings&) noexcept;

    // Sizes every line for sizes up to 2.0, derives the rate-dependent
    // coefficients and clears the state. Allocates; not for the audio thread's
    // steady state.
    void prepare (double newSampleRate);

    // Silences the tank: buffers, filter states, phases and envelope. Settings,
    // targets and coefficients are kept.
    void reset() noexcept;

    // s must not exceed 2.0, the size the buffers are allocated for.
    void setSize (float newSize) noexcept;
    void setDecayTime (float seconds) noexcept;
    void setDamping() noexcept;
    void setLift (float amount) noexcept;
    void setGlow (float amount) noexcept;
    void setBandwidth (float amount) noexcept;
    void setPreDelayMs (float milliseconds) noexcept;
    void setWidth (float amount) noexcept;

    // Reverberates in place; left and right may point at the same channel.
    // Does nothing before the first prepare().
    void process (float* left, float* right, int numSamples) noexcept;

    // Lets process() use its AVX2 copy where the processor has AVX2 (the
    // default), or keeps it on the baseline copy. Both give the same bits; the
    // switch is there so tests can compare both on any machine.
    static void allowAvx2 (bool allowed) noexcept;

    // Working delay of a line at the current size and rate.
    int getWorkingLength (Line line) const noexcept;

    float getSize() const noexcept { return size; }
    float getBandwidth() const noexcept { return bandwidth; }
    float getLiftAmount() const noexcept { return liftAmount; }
    float getGlowAmount() const noexcept { return glowAmount; }
    int getPreDelaySamples() const noexcept { return preDelaySamples; }
    float getDecayTarget() const noexcept { return decayTarget; }
    float getDampingTarget() const noexcept { return dampingTarget; }
    float getWidth() const noexcept { return width; }

    // process() works through a block in runs of at most this many samples,
    // one stage at a time over the whole run. Every line has this much room
    // beyond its longest delay, so a run never overwrites what it still reads.
    static constexpr int maxRun = 128;

private:
    static constexpr double referenceRate = 29761.0;
    static constexpr size_t numInputDiffusers = 4;

    // Everything the per-sample loop reads and writes besides the delay
    // buffers. process() works on a local copy so stores to the audio buffers
    // cannot force the compiler to reload it.
    struct LoopState
    {
        float bandwidthLeft = 0.0f, bandwidthRight = 0.0f;
        float dampLeft = 0.0f, dampRight = 0.0f;
        float liftLeft = 0.0f, liftRight = 0.0f;
        float glowLeft = 0.0f, glowRight = 0.0f;
        float tankOutLeft = 0.0f, tankOutRight = 0.0f;
        float lfoPhase1 = 0.0f, lfoPhase2 = 0.0f, lfoPhase3 = 0.0f;
        float dcOutLeft = 0.0f, dcOutRight = 0.0f, dcInLeft = 0.0f, dcInRight = 0.0f;
        float inputEnvelope = 0.0f;
        std::uint32_t writePosition = 0;
    };

    struct BlockSetup;
    struct Run;

    static int workingLength (double referenceLength, double rate, float sizeFactor) noexcept;
    BlockSetup makeBlockSetup() noexcept;
    int runLengthFor (const BlockSetup& setup) const noexcept;
    void processRuns (const BlockSetup& setup, LoopState& s, float* left, float* right, int numSamples) noexcept;
    void processRunsBaseline (const BlockSetup& setup, LoopState& s, float* left, float* right,
                              int numSamples) noexcept;
    void processRunsAvx2 (const BlockSetup& setup, LoopState& s, float* left, float* right, int numSamples) noexcept;
    void processRun (const BlockSetup& setup, LoopState& s, float* left, float* right, int length) noexcept;
    void runInputRecursions (const BlockSetup& setup, LoopState& s, Run& run, int length) const noexcept;
    static void levelTaps (Run& run, int length) noexcept;
    void runLoopAndOutputRecursions (LoopState& s, Run& run, float* left, float* right, int length) const noexcept;
    void allocateLines();
    bool isPrepared() const noexcept { return preDelayLeft.isAllocated(); }

    double sampleRate = 44100.0;

    DelayLine preDelayLeft, preDelayRight;
    int preDelaySamples = 0;
    float bandwidth = 0.9995f;

    std::array<DelayLine, numInputDiffusers> inputDiffusers;
    DelayLine tankAllpass1, tankDelay1, tankAllpass2, tankDelay2;
    DelayLine tankAllpass3, tankDelay3, tankAllpass4, tankDelay4;

    LoopState state;

    float liftCoefficient = 0.0f;
    float liftAmount = 0.0f;
    float glowCoefficient = 0.0f;
    float glowAmount = 0.0f;
    float excursion = 8.0f;
    float dcCoefficient = 0.998f;

    juce::SmoothedValue<float> decaySmoothed { 0.5f };
    juce::SmoothedValue<float> dampingSmoothed { 0.0005f };
    float decayTarget = 0.5f;
    float dampingTarget = 0.0005f;

    float size = 1.0f;
    float width = 1.0f;
    float envelopeAttack = 0.0f;
    float envelopeRelease = 0.0f;
};
