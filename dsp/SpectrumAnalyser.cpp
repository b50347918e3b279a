#include "dsp/SpectrumAnalyser.h"

#include <algorithm>
#include <cmath>

SpectrumAnalyser::SpectrumAnalyser (std::vector<float> displayFrequencies)
    : frequencies (std::move (displayFrequencies)), window (static_cast<size_t> (fftSize)),
      history (static_cast<size_t> (fftSize), 0.0f), work (static_cast<size_t> (2 * fftSize), 0.0f),
      cumulativePower (static_cast<size_t> (fftSize / 2 + 2), 0.0), levels (frequencies.size(), floorDb),
      peaks (frequencies.size(), floorDb)
{
    juce::dsp::WindowingFunction<float>::fillWindowingTables (window.data(), window.size(),
                                                              juce::dsp::WindowingFunction<float>::hann, false);
    for (const auto w : window)
        windowEnergy += static_cast<double> (w) * w;
}

void SpectrumAnalyser::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    std::fill (history.begin(), history.end(), 0.0f);
    std::fill (cumulativePower.begin(), cumulativePower.end(), 0.0);
    std::fill (levels.begin(), levels.end(), floorDb);
    std::fill (peaks.begin(), peaks.end(), floorDb);
    writePosition = 0;
    hasReference = false;
    reference = floorDb;
}

void SpectrumAnalyser::push (const float* samples, int numSamples) noexcept
{
    // Only the latest fftSize samples can matter.
    const auto skip = std::max (0, numSamples - fftSize);
    for (int i = skip; i < numSamples; ++i)
    {
        history[static_cast<size_t> (writePosition)] = std::isfinite (samples[i]) ? samples[i] : 0.0f;
        writePosition = (writePosition + 1) % fftSize;
    }
}

double SpectrumAnalyser::cumulativePowerBelow (double frequency) const noexcept
{
    // Bin k covers (k - 1/2 .. k + 1/2) bin widths; power is spread evenly
    // over it, so the sum below any frequency is a straight interpolation.
    const auto position = std::clamp (frequency * fftSize / sampleRate + 0.5, 0.0, fftSize / 2.0 + 1.0);
    const auto whole = static_cast<size_t> (position);
    const auto fraction = position - static_cast<double> (whole);
    const auto below = cumulativePower[whole];
    const auto next = whole + 1 < cumulativePower.size() ? cumulativePower[whole + 1] : below;
    return below + fraction * (next - below);
}

float SpectrumAnalyser::bandPowerDb (double lowFrequency, double highFrequency) const noexcept
{
    const auto power = cumulativePowerBelow (highFrequency) - cumulativePowerBelow (lowFrequency);
    return power > 0.0 ? static_cast<float> (10.0 * std::log10 (power)) : floorDb;
}

void SpectrumAnalyser::update (float elapsedSeconds) noexcept
{
    // Oldest sample first, windowed.
    for (int i = 0; i < fftSize; ++i)
        work[static_cast<size_t> (i)] =
            history[static_cast<size_t> ((writePosition + i) % fftSize)] * window[static_cast<size_t> (i)];
    std::fill (work.begin() + fftSize, work.end(), 0.0f);
    fft.performFrequencyOnlyForwardTransform (work.data(), true);

    // One-sided power scaled so that the bins sum to the signal's mean square.
    const auto scale = 2.0 / (fftSize * windowEnergy);
    cumulativePower[0] = 0.0;
    for (size_t k = 0; k <= static_cast<size_t> (fftSize / 2); ++k)
    {
        const auto magnitude = static_cast<double> (work[k]);
        cumulativePower[k + 1] = cumulativePower[k] + magnitude * magnitude * scale;
    }

    const auto sixthOctave = std::pow (2.0, 1.0 / 12.0); // half of 1/6 octave either side
    const auto fall = fallDbPerSecond * elapsedSeconds;
    const auto peakFall = peakFallDbPerSecond * elapsedSeconds;
    auto loudest = floorDb;

    for (size_t i = 0; i < frequencies.size(); ++i)
    {
        const auto f = static_cast<double> (frequencies[i]);
        const auto level = std::max (floorDb, bandPowerDb (f / sixthOctave, f * sixthOctave));
        levels[i] = std::max (level, levels[i] - fall);
        peaks[i] = std::max (levels[i], peaks[i] - peakFall);
        loudest = std::max (loudest, levels[i]);
    }

    if (! hasReference)
    {
        reference = loudest;
        hasReference = loudest > floorDb;
    }
    else
        reference += (loudest - reference) * (1.0f - std::exp (-elapsedSeconds / referenceSeconds));
}
