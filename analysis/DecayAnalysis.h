#pragma once

#include "analysis/Figure.h"

#include <vector>

// Reverberation figures from one energy response, as room acoustics defines
// them: the energy decay curve by backward integration, truncated where the
// decay meets its noise floor and compensated for the energy the floor hid
// (found iteratively from the late decay's slope), then straight-line fits
// over 0..-10 dB (EDT), -5..-25 dB (T20) and -5..-35 dB (T30), each scaled
// to a 60 dB decay.
namespace DecayAnalysis
{
struct LineFit
{
    double slope = 0.0; // dB per second
    double intercept = 0.0; // dB at t = 0
    double correlation = 0.0;
};

struct DecayFit
{
    Figure seconds;
    double correlation = 0.0; // of the fit, with a value only
    LineFit line; // the fitted line, for drawing
    double topDb = 0.0, bottomDb = 0.0;
};

struct Result
{
    double sampleRate = 48000.0;
    // The curve in dB re its start, one value per curveStep samples, up to the
    // truncation point.
    std::vector<float> curveDb;
    int curveStep = 1;
    double truncationSeconds = 0.0;
    bool reachedNoiseFloor = false; // otherwise the response ended (or fell silent) first
    double noiseFloorDb = 0.0; // level of the floor re the response's peak level, with a floor only
    Figure decayRangeDb; // how far the response falls from its peak to the floor or its end
    DecayFit edt, t20, t30;
};

// energy: squared samples (summed over channels) from the response's onset.
// bandwidthHz: the analysis band's width, or 0 for the unfiltered response;
// a band's decay as short as the band filter's own ringing is refused.
Result analyse (const std::vector<double>& energy, double sampleRate, double bandwidthHz);

// Least-squares line through (x, y).
LineFit fitLine (const std::vector<double>& x, const std::vector<double>& y);

// Samples per curve point kept in a Result.
inline constexpr double curveStepSeconds = 0.001;
// Shortest evaluation range that counts as a decay.
inline constexpr double shortestRangeSeconds = 0.002;
// Smallest bandwidth x decay time a band figure may have: below it the
// time-reversed band filter's own ringing is a noticeable part of the decay.
inline constexpr double smallestBandwidthTimeProduct = 4.0;
// The bottom of a fit range must lie this far above a noise floor, or above
// the level where a response without one ends.
inline constexpr double noiseMarginDb = 10.0;
inline constexpr double endMarginDb = 5.0;
} // namespace DecayAnalysis
