#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

// The level spectrum of the latest samples, for display: a Hann-windowed FFT,
// the power in 1/6 octave around each display frequency (dB re full-scale
// mean square, so a full-scale sine sums to -3 dB), a falling display level
// and a slowly falling peak hold. Plain C++ for the message thread; never
// used on the audio thread.
class SpectrumAnalyser
{
public:
    static constexpr int fftOrder = 12;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr float floorDb = -160.0f;
    static constexpr float fallDbPerSecond = 30.0f;
    static constexpr float peakFallDbPerSecond = 4.0f;
    static constexpr float referenceSeconds = 2.0f;

    explicit SpectrumAnalyser (std::vector<float> displayFrequencies);

    // Clears the history and the levels; at a new rate the bins mean other
    // frequencies.
    void prepare (double sampleRate);
    double getSampleRate() const noexcept { return sampleRate; }

    // Appends samples to the history; only the latest fftSize are kept.
    void push (const float* samples, int numSamples) noexcept;

    // Analyses the history and moves the display levels on by elapsedSeconds.
    void update (float elapsedSeconds) noexcept;

    const std::vector<float>& getFrequencies() const noexcept { return frequencies; }
    const std::vector<float>& getLevels() const noexcept { return levels; }
    const std::vector<float>& getPeaks() const noexcept { return peaks; }

    // The spectrum's loudest level, followed over a few seconds: a display
    // pins it to one height, so the spectrum's shape shows at the equaliser
    // curve's dB scale whatever the signal's loudness, without jumping.
    float getReferenceDb() const noexcept { return reference; }

    // Power in [lowFrequency, highFrequency] of the last analysis, in dB.
    float bandPowerDb (double lowFrequency, double highFrequency) const noexcept;

private:
    double cumulativePowerBelow (double frequency) const noexcept;

    std::vector<float> frequencies;
    double sampleRate = 48000.0;
    juce::dsp::FFT fft { fftOrder };
    std::vector<float> window, history, work;
    double windowEnergy = 0.0;
    std::vector<double> cumulativePower;
    int writePosition = 0;
    std::vector<float> levels, peaks;
    float reference = floorDb;
    bool hasReference = false;
};
