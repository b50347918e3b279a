#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

// The level spectrum of the latest samples, for display, in dBFS: a sine
// reads its peak level (full scale 0 dB) wherever it falls, and white noise
// reads flat. Each analysis takes a Hann-windowed FFT of the history less its
// mean (DC is not sound), averages each bin's power over time, and sums it
// over a band of constant width around the bin: the window's main lobe,
// so all of a sine's power is in it. Each display frequency shows the loudest
// such band between it and its neighbours, so no sine falls between two
// points. A peak hold follows the levels up and falls back slowly. Plain C++
// for the message thread; never used on the audio thread.
class SpectrumAnalyser
{
public:
    static constexpr int fftOrder = 12;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int bandHalfWidthBins = 2; // a Hann window's main lobe
    static constexpr float averagingSeconds = 0.25f; // time constant of the power average
    static constexpr float peakFallDbPerSecond = 12.0f;
    static constexpr float floorDb = -200.0f; // what no signal at all reads

    explicit SpectrumAnalyser (std::vector<float> displayFrequencies);

    // Clears the history and the levels; at a new rate the bins mean other
    // frequencies.
    void prepare (double sampleRate);
    double getSampleRate() const noexcept { return sampleRate; }

    // Forgets everything heard: the levels read the floor until new samples.
    void clear() noexcept;

    // Appends samples to the history; only the latest fftSize are kept.
    // Non-finite samples count as silence.
    void push (const float* samples, int numSamples) noexcept;

    // Analyses the history and moves the averages and peaks on by
    // elapsedSeconds.
    void update (float elapsedSeconds) noexcept;

    const std::vector<float>& getFrequencies() const noexcept { return frequencies; }
    const std::vector<float>& getLevels() const noexcept { return levels; }
    const std::vector<float>& getPeaks() const noexcept { return peaks; }

private:
    void analyseHistory() noexcept;
    float loudestBandBetween (double lowFrequency, double highFrequency) const noexcept;

    std::vector<float> frequencies;
    double sampleRate = 48000.0;
    juce::dsp::FFT fft { fftOrder };
    std::vector<float> window, history, work;
    double windowEnergy = 0.0;
    std::vector<double> power, averagePower, bandPower;
    bool hasAverage = false;
    int writePosition = 0;
    std::vector<float> levels, peaks;
};
