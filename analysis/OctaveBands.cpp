/*
 * Computes octave-band frequencies on the ratio 10^0.3 around 1 kHz. Each band's filter is a
 * cascade of Butterworth high-pass sections at the lower edge followed by low-pass sections at the
 * upper edge, held as shared IIR coefficients and run over a time-reversed copy of the signal.
 */
#include "analysis/OctaveBands.h"

#include <cmath>

namespace OctaveBands
{
namespace
{
const double octaveRatio = std::pow (10.0, 0.3);
}

// Band 3 is 1 kHz exactly; band 0 is 1000 x 10^-0.9, about 125.9 Hz.
double midbandFrequency (int band) noexcept
{
    // 125 Hz is three octaves below 1 kHz.
    return 1000.0 * std::pow (octaveRatio, band - 3);
}

// The edges lie half an octave either side of the midband, so upper over lower is 10^0.3, about
// 1.995.
double lowerEdge (int band) noexcept
{
    return midbandFrequency (band) / std::sqrt (octaveRatio);
}
double upperEdge (int band) noexcept
{
    return midbandFrequency (band) * std::sqrt (octaveRatio);
}

Filter::Filter (int band, double rate) : sampleRate (rate)
{
    using Design = juce::dsp::FilterDesign<double>;
    sections = Design::designIIRHighpassHighOrderButterworthMethod (lowerEdge (band), sampleRate, butterworthOrder);
    sections.addArray (
        Design::designIIRLowpassHighOrderButterworthMethod (upperEdge (band), sampleRate, butterworthOrder));
}

double Filter::magnitudeAt (double frequency) const
{
    double magnitude = 1.0;
    for (const auto* section : sections)
        magnitude *= section->getMagnitudeForFrequency (frequency, sampleRate);
    return magnitude;
}

std::vector<double> Filter::filterTimeReversed (const float* samples, int numSamples) const
{
    std::vector<double> reversed (samples, samples + numSamples);
    std::reverse (reversed.begin(), reversed.end());

    for (auto* coefficients : sections)
    {
        // A new Filter per section starts from zero state, so each call is independent and the
        // method can stay const.
        juce::dsp::IIR::Filter<double> section (coefficients);
        for (auto& x : reversed)
            x = section.processSample (x);
    }

    std::reverse (reversed.begin(), reversed.end());
    return reversed;
}
} // namespace OctaveBands
