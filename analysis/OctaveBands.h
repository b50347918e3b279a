#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

// Octave-band filters for decay analysis: 125 Hz to 8 kHz, on the base-ten
// midband frequencies, each a Butterworth high-pass and low-pass of the same
// order at the band edges. A single pass of this shape stays inside the class 1
// acceptance limits for octave filters; the tests hold it to them.
namespace OctaveBands
{
inline constexpr int numBands = 7;
inline constexpr int butterworthOrder = 6;

// Nominal names, as printed.
inline constexpr std::array<const char*, numBands> names { "125", "250", "500", "1k", "2k", "4k", "8k" };

// Exact midband frequency of band index 0..6 (G = 10^0.3, reference 1 kHz).
double midbandFrequency (int band) noexcept;
double lowerEdge (int band) noexcept;
double upperEdge (int band) noexcept;
inline double bandwidth (int band) noexcept
{
    return upperEdge (band) - lowerEdge (band);
}

// One band's filter at a sample rate; the rate must exceed twice the band's
// upper edge.
class Filter
{
public:
    Filter (int band, double sampleRate);

    // Magnitude of the whole cascade at a frequency (linear).
    double magnitudeAt (double frequency) const;

    // Filters a copy of the samples time-reversed and reverses the result back.
    // The filter's own ringing then lies before each event instead of after it,
    // so it lengthens a measured decay far less than forward filtering would.
    std::vector<double> filterTimeReversed (const float* samples, int numSamples) const;

private:
    double sampleRate;
    juce::ReferenceCountedArray<juce::dsp::IIR::Coefficients<double>> sections;
};
} // namespace OctaveBands
