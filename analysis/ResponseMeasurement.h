#pragma once

#include "analysis/DecayAnalysis.h"
#include "analysis/Figure.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <string>
#include <vector>

// Everything measured from one (stereo) impulse response: levels, the
// pre-delay, the correlation of the two channels' tails and the decay in each
// octave band from 125 Hz to 8 kHz and unfiltered.
struct ResponseMeasurement
{
    struct Band
    {
        std::string name; // "125 Hz" ... "8 kHz", "broadband"
        double midband = 0.0; // 0 for the unfiltered response
        DecayAnalysis::Result decay;
    };

    double sampleRate = 48000.0;
    int numChannels = 0;
    int numSamples = 0;

    int nonFiniteSamples = 0;
    double firstNonFiniteSeconds = 0.0;

    Figure peakDb, rmsDb; // dBFS, over all channels
    Figure preDelaySeconds; // first sample within 40 dB of the peak
    int preDelaySamples = -1;
    Figure tailCorrelation; // of the channels from 80 ms after the onset, lags within 1 ms
    std::vector<Band> bands; // octave bands, then broadband

    static constexpr double onsetThresholdDb = -40.0;
    static constexpr double tailStartSeconds = 0.080;
    static constexpr double correlationLagSeconds = 0.001;
};

namespace ResponseMeasures
{
ResponseMeasurement measure (const juce::AudioBuffer<float>& response, double sampleRate);

// First sample whose magnitude on any channel is within thresholdDb of the
// response's peak; -1 for a silent response.
int findOnset (const juce::AudioBuffer<float>& response, double thresholdDb);

// Largest magnitude of the normalised cross-correlation of two channels over
// [start, end), for lags of up to maxLag samples either way.
Figure crossCorrelation (const float* left, const float* right, int numSamples, int start, int end, int maxLag);

// Squared samples summed over channels, from `start` to the end.
std::vector<double> energyFrom (const std::vector<std::vector<double>>& channels, int start);
} // namespace ResponseMeasures
