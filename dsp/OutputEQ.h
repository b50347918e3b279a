#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>

// Equaliser on the wet signal: high-pass, low-mid bell, high-mid bell and
// low-pass, second order each, on the first two channels.
//
// update() runs on the audio thread once per block. It redesigns a section only
// when its setting moved beyond a small tolerance, and writes the new
// coefficients into the section's existing coefficient object, so the audio
// thread never allocates and the filter states carry on through the change.
class OutputEQ
{
public:
    using Coefficients = juce::dsp::IIR::Coefficients<float>;

    // Raw biquad values b0, b1, b2, a0, a1, a2 (not yet divided by a0).
    using Design = std::array<float, 6>;

    enum class Section { highPass, lowMid, highMid, lowPass };

    // The filter states of one channel's four sections, in processing order
    // (high-pass, low-mid, high-mid, low-pass). Each section is a transposed
    // direct form II biquad, the same arithmetic as JUCE's IIR::Filter,
    // with the coefficients of the shared sets read once per block.
    class ChannelFilters
    {
    public:
        struct SectionState
        {
            float s1 = 0.0f, s2 = 0.0f;
        };

        void reset() noexcept       { sections = {}; }

        std::array<SectionState, 4> sections;
    };

    OutputEQ();

    // Rederives all four designs for the rate from the last stored settings and
    // clears every filter state. May allocate.
    void prepare (double newSampleRate);

    // Clamps the settings and redesigns the sections whose setting moved.
    // Never allocates.
    void update (float newHighPassFreq, float newLowMidFreq, float newLowMidGain,
                 float newLowMidQ, float newLowPassFreq) noexcept;

    // Filters channel 0 through `left` and channel 1 through `right` in place;
    // further channels are left alone.
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    // The filter designs, shared with anything that draws the curve.
    static Design designHighPass (float frequency, double sampleRate) noexcept;
    static Design designPeak (float frequency, float gainDb, float q, double sampleRate) noexcept;
    static Design designLowPass (float frequency, double sampleRate) noexcept;

    const Coefficients& getCoefficients (Section section) const noexcept;
    double getSampleRate() const noexcept       { return sampleRate; }

    // The high-mid bell is not user-controlled: it stays at this setting.
    static constexpr float fixedHighMidFreq = 4000.0f;
    static constexpr float fixedHighMidGain = 0.0f;
    static constexpr float fixedHighMidQ = 1.0f;

private:
    struct Biquad;
    using Cascade = std::array<Biquad, 4>;

    static void writeDesign (Coefficients& target, const Design& design) noexcept;
    Cascade currentCascade() const noexcept;
    template <size_t numChannels>
    static void filter (const Cascade& cascade, std::array<ChannelFilters*, numChannels> filters,
                        std::array<float*, numChannels> channels, int numSamples) noexcept;
    void filterStereo (const Cascade& cascade, float* leftChannel, float* rightChannel, int numSamples) noexcept;
    void updateHighMid (float frequency, float gainDb, float q) noexcept;

    double sampleRate = 44100.0;

    Coefficients::Ptr highPassCoefficients;
    Coefficients::Ptr lowMidCoefficients;
    Coefficients::Ptr highMidCoefficients;
    Coefficients::Ptr lowPassCoefficients;

    ChannelFilters left;
    ChannelFilters right;
    bool prepared = false;

    float highPassFreq = 150.0f;
    float lowMidFreq = 400.0f;
    float lowMidGain = 0.0f;
    float lowMidQ = 1.0f;
    float highMidFreq = fixedHighMidFreq;
    float highMidGain = fixedHighMidGain;
    float highMidQ = fixedHighMidQ;
    float lowPassFreq = 20000.0f;
};
