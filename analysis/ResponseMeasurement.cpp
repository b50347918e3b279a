/*
 * Measures a multichannel impulse response. measure first refuses the whole response on non-finite
 * samples, an empty buffer or silence. It then reads peak and RMS levels and finds the onset as
 * the first sample within a threshold of the peak. DecayAnalysis then runs on the energy from the
 * onset onward, once per octave band and once unfiltered. The unfiltered pass's truncation point
 * bounds the tail used for the cross-correlation of the first two channels.
 */
#include "analysis/ResponseMeasurement.h"

#include "analysis/OctaveBands.h"

#include <cmath>

namespace ResponseMeasures
{
namespace
{
std::string secondsText (double seconds)
{
    return juce::String (seconds, 3).toStdString() + " s";
}

// Every summary figure gets the same reason and the bands are dropped, so a report shows no band
// rows and one grouped note.
void refuseAll (ResponseMeasurement& m, const std::string& why)
{
    m.peakDb = m.rmsDb = m.preDelaySeconds = m.tailCorrelation = Figure::unmeasured (why);
    m.bands.clear();
}

void measureLevels (const juce::AudioBuffer<float>& response, ResponseMeasurement& m)
{
    double peak = 0.0, sumOfSquares = 0.0;
    for (int c = 0; c < response.getNumChannels(); ++c)
        for (int i = 0; i < response.getNumSamples(); ++i)
        {
            const double x = response.getSample (c, i);
            peak = std::max (peak, std::abs (x));
            sumOfSquares += x * x;
        }

    // A peak of zero means every sample is zero; refusing here avoids log10 (0).
    if (peak == 0.0)
    {
        m.peakDb = m.rmsDb = Figure::unmeasured ("the response is silent");
        return;
    }
    // RMS averages over all channels and samples together: two channels of 48000 samples divide
    // the sum of squares by 96000.
    const auto count = static_cast<double> (response.getNumChannels()) * response.getNumSamples();
    m.peakDb = Figure::measured (20.0 * std::log10 (peak));
    m.rmsDb = Figure::measured (10.0 * std::log10 (sumOfSquares / count));
}

std::vector<double> channelCopy (const juce::AudioBuffer<float>& response, int channel)
{
    const auto* samples = response.getReadPointer (channel);
    return { samples, samples + response.getNumSamples() };
}

ResponseMeasurement::Band measureBand (const juce::AudioBuffer<float>& response, double sampleRate, int band, int onset)
{
    std::vector<std::vector<double>> channels;
    double bandwidth = 0.0;
    ResponseMeasurement::Band result;

    // Indices below numBands are octave bands. Index numBands is the unfiltered pass, whose
    // bandwidth stays 0 so that analyse skips its band-ringing check.
    if (band < OctaveBands::numBands)
    {
        const OctaveBands::Filter filter (band, sampleRate);
        for (int c = 0; c < response.getNumChannels(); ++c)
            channels.push_back (filter.filterTimeReversed (response.getReadPointer (c), response.getNumSamples()));
        bandwidth = OctaveBands::bandwidth (band);
        result.midband = OctaveBands::midbandFrequency (band);
        const juce::String name (OctaveBands::names[static_cast<size_t> (band)]);
        // "1k" becomes "1 kHz" and "125" becomes "125 Hz".
        result.name = (name.endsWith ("k") ? name.dropLastCharacters (1) + " kHz" : name + " Hz").toStdString();
    }
    else
    {
        for (int c = 0; c < response.getNumChannels(); ++c)
            channels.push_back (channelCopy (response, c));
        result.name = "broadband";
    }

    // The energy starts at the onset, so the decay times and the truncation point are measured
    // from it.
    result.decay = DecayAnalysis::analyse (energyFrom (channels, onset), sampleRate, bandwidth);
    return result;
}
} // namespace

int findOnset (const juce::AudioBuffer<float>& response, double thresholdDb)
{
    float peak = 0.0f;
    for (int c = 0; c < response.getNumChannels(); ++c)
        peak = std::max (peak, response.getMagnitude (c, 0, response.getNumSamples()));
    if (peak == 0.0f)
        return -1;

    // thresholdDb is relative to the peak: -20 gives a threshold of 0.1 x peak.
    const auto threshold = peak * std::pow (10.0, thresholdDb / 20.0);
    // The scan goes sample by sample, so it returns the earliest index at which any channel
    // reaches the threshold.
    for (int i = 0; i < response.getNumSamples(); ++i)
        for (int c = 0; c < response.getNumChannels(); ++c)
            if (std::abs (response.getSample (c, i)) >= threshold)
                return i;
    return -1;
}

Figure crossCorrelation (const float* left, const float* right, int numSamples, int start, int end, int maxLag)
{
    double leftEnergy = 0.0, rightEnergy = 0.0;
    for (int i = start; i < end; ++i)
    {
        leftEnergy += static_cast<double> (left[i]) * left[i];
        rightEnergy += static_cast<double> (right[i]) * right[i];
    }
    // The result is divided by the square root of both energies, so a silent channel is refused
    // rather than divided by zero.
    if (leftEnergy == 0.0 || rightEnergy == 0.0)
        return Figure::unmeasured ("a channel is silent in the tail");

    double largest = 0.0;
    // For each lag, from and to clip i so that i stays in [start, end) and i + lag stays in [0,
    // numSamples). For example, with lag -3 and start 0, from becomes 3.
    for (int lag = -maxLag; lag <= maxLag; ++lag)
    {
        const auto from = std::max (start, -lag);
        const auto to = std::min (end, numSamples - lag);
        double sum = 0.0;
        for (int i = from; i < to; ++i)
            sum += static_cast<double> (left[i]) * right[i + lag];
        // The absolute value lets an inverted channel count as correlated.
        largest = std::max (largest, std::abs (sum));
    }
    // The lagged sums reach outside the window the energies were taken over, so the ratio is
    // capped at 1.
    return Figure::measured (std::min (1.0, largest / std::sqrt (leftEnergy * rightEnergy)));
}

std::vector<double> energyFrom (const std::vector<std::vector<double>>& channels, int start)
{
    // Every channel is read with the first one's length, and start must not exceed that length; no
    // channels gives an empty result.
    const auto length = channels.empty() ? 0 : channels.front().size() - static_cast<size_t> (start);
    std::vector<double> energy (length, 0.0);
    for (const auto& channel : channels)
        for (size_t i = 0; i < length; ++i)
        {
            const auto x = channel[i + static_cast<size_t> (start)];
            // Squares are summed across channels, giving one energy per sample.
            energy[i] += x * x;
        }
    return energy;
}

ResponseMeasurement measure (const juce::AudioBuffer<float>& response, double sampleRate)
{
    ResponseMeasurement m;
    m.sampleRate = sampleRate;
    m.numChannels = response.getNumChannels();
    m.numSamples = response.getNumSamples();

    // A non-finite sample poisons every sum it enters: count them, measure nothing.
    int firstBad = -1;
    for (int c = 0; c < m.numChannels; ++c)
        for (int i = 0; i < m.numSamples; ++i)
            if (! std::isfinite (response.getSample (c, i)))
            {
                ++m.nonFiniteSamples;
                // Channels are scanned one after another, so the minimum keeps the earliest index
                // over all of them.
                firstBad = firstBad < 0 ? i : std::min (firstBad, i);
            }
    if (m.nonFiniteSamples > 0)
    {
        m.firstNonFiniteSeconds = firstBad / sampleRate;
        refuseAll (m, "the response holds " + std::to_string (m.nonFiniteSamples) + " non-finite samples (the first at "
                          + secondsText (m.firstNonFiniteSeconds) + ")");
        return m;
    }
    if (m.numSamples == 0 || m.numChannels == 0)
    {
        refuseAll (m, "the response is empty");
        return m;
    }

    measureLevels (response, m);
    const auto onset = findOnset (response, ResponseMeasurement::onsetThresholdDb);
    if (onset < 0)
    {
        refuseAll (m, "the response is silent");
        return m;
    }
    m.preDelaySamples = onset;
    m.preDelaySeconds = Figure::measured (onset / sampleRate);

    // The <= gives numBands + 1 passes, the last one unfiltered, so m.bands.back() is the
    // broadband result.
    for (int band = 0; band <= OctaveBands::numBands; ++band)
        m.bands.push_back (measureBand (response, sampleRate, band, onset));

    if (m.numChannels < 2)
    {
        m.tailCorrelation = Figure::unmeasured ("the response has one channel");
        return m;
    }
    const auto tailStart = onset + static_cast<int> (ResponseMeasurement::tailStartSeconds * sampleRate);
    // The unfiltered pass's truncation time is converted back to samples and offset by the onset,
    // because analyse measured it from there.
    const auto tailEnd = onset + static_cast<int> (m.bands.back().decay.truncationSeconds * sampleRate);
    // A tail shorter than 10 ms is refused rather than correlated.
    if (tailEnd - tailStart < static_cast<int> (0.01 * sampleRate))
        m.tailCorrelation = Figure::unmeasured ("the response ends within 90 ms of its onset: no tail to correlate");
    else
        m.tailCorrelation =
            crossCorrelation (response.getReadPointer (0), response.getReadPointer (1), m.numSamples, tailStart,
                              tailEnd, static_cast<int> (ResponseMeasurement::correlationLagSeconds * sampleRate));
    return m;
}
} // namespace ResponseMeasures
