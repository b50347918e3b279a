/*
 * Keeps a ring of the latest fftSize samples, and on each update turns it into per-display-point
 * levels and falling peaks in dBFS. push() writes samples with non-finite ones zeroed. update()
 * takes a Hann-windowed FFT of the ring with its mean removed, smooths each bin's power over time,
 * and sums neighbouring bins into bands. Each display frequency then reads the loudest band inside
 * its log-frequency cell. prepare() sets the rate that maps frequencies to bins and clears all
 * state.
 */
#include "dsp/SpectrumAnalyser.h"

#include <algorithm>
#include <cmath>

namespace
{
// One-sided bins 0 to fftSize / 2 of a real transform.
constexpr size_t numBins = SpectrumAnalyser::fftSize / 2 + 1;

// A band's mean-square power as a level in dBFS, where a full-scale sine
// (mean square 1/2) reads 0 dB.
float levelDb (double bandPower) noexcept
{
    // Doubling maps a full-scale sine (mean square 1/2) to 1, which reads 0 dB; the 1e-30 floor
    // keeps log10 away from zero before the clamp to floorDb.
    const auto level = 10.0 * std::log10 (std::max (2.0 * bandPower, 1.0e-30));
    return std::max (SpectrumAnalyser::floorDb, static_cast<float> (level));
}
} // namespace

SpectrumAnalyser::SpectrumAnalyser (std::vector<float> displayFrequencies)
    : frequencies (std::move (displayFrequencies)), window (static_cast<size_t> (fftSize)),
      history (static_cast<size_t> (fftSize), 0.0f), work (static_cast<size_t> (2 * fftSize), 0.0f),
      power (numBins, 0.0), averagePower (numBins, 0.0), bandPower (numBins, 0.0), levels (frequencies.size(), floorDb),
      peaks (frequencies.size(), floorDb)
{
    juce::dsp::WindowingFunction<float>::fillWindowingTables (window.data(), window.size(),
                                                              juce::dsp::WindowingFunction<float>::hann, false);
    // The window's summed squares scale the bin powers back to the signal's mean square.
    for (const auto w : window)
        windowEnergy += static_cast<double> (w) * w;
}

void SpectrumAnalyser::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    clear();
}

void SpectrumAnalyser::clear() noexcept
{
    std::fill (history.begin(), history.end(), 0.0f);
    std::fill (averagePower.begin(), averagePower.end(), 0.0);
    std::fill (bandPower.begin(), bandPower.end(), 0.0);
    std::fill (levels.begin(), levels.end(), floorDb);
    std::fill (peaks.begin(), peaks.end(), floorDb);
    hasAverage = false;
    writePosition = 0;
}

void SpectrumAnalyser::push (const float* samples, int numSamples) noexcept
{
    // Only the latest fftSize samples can matter.
    const auto skip = std::max (0, numSamples - fftSize);
    // With numSamples = fftSize + 10, skip is 10 and only the last fftSize samples are written;
    // writePosition then points at the oldest sample.
    for (int i = skip; i < numSamples; ++i)
    {
        // A NaN kept here would poison the running average for good.
        history[static_cast<size_t> (writePosition)] = std::isfinite (samples[i]) ? samples[i] : 0.0f;
        writePosition = (writePosition + 1) % fftSize;
    }
}

// Power of each bin of the history, one-sided and scaled so that the bins
// sum to the signal's mean square.
void SpectrumAnalyser::analyseHistory() noexcept
{
    double mean = 0.0;
    for (const auto x : history)
        mean += x;
    mean /= fftSize;

    // Oldest sample first.
    for (int i = 0; i < fftSize; ++i)
        work[static_cast<size_t> (i)] =
            static_cast<float> (history[static_cast<size_t> ((writePosition + i) % fftSize)] - mean)
            * window[static_cast<size_t> (i)];
    // The frequency-only transform works in place over 2 * fftSize floats, so the upper half is
    // cleared.
    std::fill (work.begin() + fftSize, work.end(), 0.0f);
    fft.performFrequencyOnlyForwardTransform (work.data(), true);

    // The factor 2 folds the negative frequencies into the one-sided bins, and the window energy
    // undoes the window's loss; DC is left out.
    const auto scale = 2.0 / (fftSize * windowEnergy);
    power[0] = 0.0;
    for (size_t k = 1; k < numBins; ++k)
        power[k] = static_cast<double> (work[k]) * work[k] * scale;
}

float SpectrumAnalyser::loudestBandBetween (double lowFrequency, double highFrequency) const noexcept
{
    const auto binWidth = sampleRate / fftSize;
    const auto last = static_cast<double> (numBins - 1);
    // Ceil and floor keep the bins whose centres fall inside the range. With 10 Hz bins, 23 to 27
    // Hz gives low 3 and high 2, so the branch below reads at sqrt(23 * 27) / 10 ≈ 2.49, between
    // bins 2 and 3.
    const auto low = std::clamp (std::ceil (lowFrequency / binWidth), 1.0, last);
    const auto high = std::clamp (std::floor (highFrequency / binWidth), 1.0, last);

    if (low > high)
    {
        // Between two bins: read between their bands.
        const auto position = std::clamp (std::sqrt (lowFrequency * highFrequency) / binWidth, 1.0, last);
        const auto below = static_cast<size_t> (position);
        const auto above = std::min (below + 1, numBins - 1);
        const auto fraction = position - static_cast<double> (below);
        return levelDb (bandPower[below] + fraction * (bandPower[above] - bandPower[below]));
    }

    double loudest = 0.0;
    for (auto k = static_cast<size_t> (low); k <= static_cast<size_t> (high); ++k)
        loudest = std::max (loudest, bandPower[k]);
    return levelDb (loudest);
}

void SpectrumAnalyser::update (float elapsedSeconds) noexcept
{
    analyseHistory();

    // The first update takes the new power whole. After that, elapsed equal to averagingSeconds
    // gives a share of 1 - e^-1 ≈ 0.63; a negative elapsed gives 0 and leaves the average
    // unchanged.
    const auto share = hasAverage ? 1.0 - std::exp (-std::max (0.0f, elapsedSeconds) / averagingSeconds) : 1.0;
    for (size_t k = 0; k < numBins; ++k)
        averagePower[k] += share * (power[k] - averagePower[k]);
    hasAverage = true;

    // Each bin's band: the bins within bandHalfWidthBins of it, DC left out.
    for (size_t k = 1; k < numBins; ++k)
    {
        double sum = 0.0;
        constexpr auto halfWidth = static_cast<size_t> (bandHalfWidthBins);
        // The band covers k ± halfWidth, clipped to bins 1 through numBins - 1.
        const auto first = k > halfWidth ? k - halfWidth : 1;
        const auto end = std::min (numBins, k + halfWidth + 1);
        for (auto j = first; j < end; ++j)
            sum += averagePower[j];
        bandPower[k] = sum;
    }

    // A display point's cell reaches halfway (in log frequency) to each
    // neighbour; the ends reach as far out as in.
    const auto count = frequencies.size();
    const auto peakFall = peakFallDbPerSecond * std::max (0.0f, elapsedSeconds);
    for (size_t i = 0; i < count; ++i)
    {
        const auto f = static_cast<double> (frequencies[i]);
        // An end cell mirrors its inner neighbour's ratio: f * f / frequencies[1] puts
        // sqrt(previous * f) as far below f as the cell reaches above it. A lone point reaches
        // ±1%.
        const auto previous =
            i > 0 ? static_cast<double> (frequencies[i - 1]) : (count > 1 ? f * f / frequencies[1] : f / 1.01);
        const auto next = i + 1 < count ? static_cast<double> (frequencies[i + 1])
                                        : (count > 1 ? f * f / frequencies[i - 1] : f * 1.01);
        levels[i] = loudestBandBetween (std::sqrt (previous * f), std::sqrt (f * next));
        // Peaks hold the highest level and fall linearly in dB while the level stays below them.
        peaks[i] = std::max (levels[i], peaks[i] - peakFall);
    }
}
