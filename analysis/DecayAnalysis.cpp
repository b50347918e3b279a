#include "analysis/DecayAnalysis.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>

namespace DecayAnalysis
{
namespace
{
double toDb (double energy)
{
    return 10.0 * std::log10 (std::max (energy, 1.0e-300));
}

std::string oneDecimal (double value)
{
    const auto rounded = std::round (value * 10.0) / 10.0;
    auto text = std::to_string (rounded);
    return text.substr (0, text.find ('.') + 2);
}

// Mean energy of consecutive blocks, in dB, with each block's centre time.
struct Envelope
{
    std::vector<double> seconds, levelDb;
};

// With `noise` given, the floor's mean energy is taken off each block first.
Envelope blockLevels (const std::vector<double>& energy, int blockLength, double sampleRate, double noise = 0.0)
{
    Envelope envelope;
    const auto length = static_cast<int> (energy.size());
    for (int start = 0; start + blockLength <= length; start += blockLength)
    {
        const auto sum = std::accumulate (energy.begin() + start, energy.begin() + start + blockLength, 0.0);
        envelope.seconds.push_back ((start + 0.5 * blockLength) / sampleRate);
        envelope.levelDb.push_back (toDb (sum / blockLength - noise));
    }
    return envelope;
}

double meanEnergy (const std::vector<double>& energy, size_t from, size_t to)
{
    to = std::min (to, energy.size());
    from = std::min (from, to - 1);
    return std::accumulate (energy.begin() + static_cast<std::ptrdiff_t> (from),
                            energy.begin() + static_cast<std::ptrdiff_t> (to), 0.0)
           / static_cast<double> (to - from);
}

double meanEnergy (const std::vector<double>& energy, size_t from)
{
    return meanEnergy (energy, from, energy.size());
}

// The envelope's decay from its peak down to `lowerDb`, no higher than
// `upperDb`, fitted by a line; nullopt without two blocks to fit.
std::optional<LineFit> fitDecay (const Envelope& envelope, double upperDb, double lowerDb)
{
    const auto peak = static_cast<size_t> (std::max_element (envelope.levelDb.begin(), envelope.levelDb.end())
                                           - envelope.levelDb.begin());
    std::vector<double> x, y;
    for (auto i = peak; i < envelope.levelDb.size() && envelope.levelDb[i] > lowerDb; ++i)
        if (envelope.levelDb[i] <= upperDb)
        {
            x.push_back (envelope.seconds[i]);
            y.push_back (envelope.levelDb[i]);
        }
    if (x.size() < 2)
        return std::nullopt;
    auto line = fitLine (x, y);
    if (! (line.slope < 0.0))
        return std::nullopt;
    return line;
}

// Most a floor may fall over its own stretch and still count as steady.
constexpr double steadyFloorFallDb = 3.0;

struct Truncation
{
    size_t end = 0; // one past the last sample integrated
    double compensation = 0.0; // energy of the decay's continuation past it
    bool noiseFloor = false;
    double noiseDb = 0.0;
};

// Where the decay meets the noise (or the response ends), following the
// iterative procedure for impulse responses with a noise floor: estimate the
// floor, fit the late decay above it, move the floor estimate past the
// crossing, and repeat with averaging intervals matched to the slope.
Truncation findTruncation (const std::vector<double>& energy, double sampleRate)
{
    Truncation result;
    const auto length = energy.size();

    // An exact silence at the end (a clean render, a dry impulse) is no floor:
    // integrate up to the last sound.
    size_t lastSound = length;
    while (lastSound > 0 && energy[lastSound - 1] == 0.0)
        --lastSound;
    if (lastSound < length)
    {
        result.end = lastSound;
        return result;
    }

    result.end = length;
    const auto tenPercent = length - length / 10;
    auto noise = meanEnergy (energy, tenPercent);
    auto blockLength = std::max (1, static_cast<int> (0.01 * sampleRate));
    auto envelope = blockLevels (energy, blockLength, sampleRate);
    if (envelope.levelDb.size() < 2)
        return result;

    const auto peakDb = *std::max_element (envelope.levelDb.begin(), envelope.levelDb.end());
    auto line = fitDecay (envelope, peakDb, toDb (noise) + 10.0);
    if (! line)
        return result;

    auto crossing = (toDb (noise) - line->intercept) / line->slope;
    auto floorSample = tenPercent;
    for (int iteration = 0; iteration < 5; ++iteration)
    {
        // About five averaging intervals per 10 dB of decay.
        const auto secondsPer10Db = 10.0 / -line->slope;
        blockLength =
            std::clamp (static_cast<int> (secondsPer10Db / 5.0 * sampleRate), 16, static_cast<int> (0.05 * sampleRate));
        // The floor is read from 5..10 dB of decay past the crossing on, and
        // from at least the last tenth of the response.
        const auto floorStart = (toDb (noise) - 7.0 - line->intercept) / line->slope;
        floorSample = std::min (static_cast<size_t> (std::max (0.0, floorStart * sampleRate)), tenPercent);
        noise = meanEnergy (energy, floorSample);
        const auto noiseDb = toDb (noise);

        // Fitted with the floor taken off: near the floor the sum of decay
        // and noise falls more slowly than the decay alone.
        envelope = blockLevels (energy, blockLength, sampleRate, noise);
        if (envelope.levelDb.size() < 2)
            break;

        // The late decay: up to 20 dB of it, ending 5 dB above the floor.
        const auto lateLine = fitDecay (envelope, std::min (peakDb, noiseDb + 25.0), noiseDb + 5.0);
        if (! lateLine)
            break;
        line = lateLine;

        const auto newCrossing = (noiseDb - line->intercept) / line->slope;
        const auto converged = std::abs (newCrossing - crossing) < blockLength / sampleRate;
        crossing = newCrossing;
        if (converged)
            break;
    }

    // A floor is steady: from just past the crossing (5 dB further down the
    // decay, clear of where decay and noise add) to the end, its level must
    // not fall. One that does is a decay the response was cut off in (or a
    // clean decay's last stretch): there is no floor.
    const auto steadyFrom =
        std::clamp ((crossing + 5.0 / -line->slope) * sampleRate, 0.0, static_cast<double> (length));
    const auto steadyStart = static_cast<std::ptrdiff_t> (steadyFrom);
    const auto floorEnvelope =
        blockLevels (std::vector<double> (energy.begin() + steadyStart, energy.end()), blockLength, sampleRate);
    // Too short a stretch to tell counts as no floor.
    const auto judgeable = floorEnvelope.levelDb.size() >= 2 && static_cast<size_t> (steadyStart) <= tenPercent;
    const auto floorFall = judgeable ? -fitLine (floorEnvelope.seconds, floorEnvelope.levelDb).slope
                                           * (static_cast<double> (length) - steadyFrom) / sampleRate
                                     : 0.0;
    const auto crossingSample = crossing * sampleRate;
    result.noiseFloor = judgeable && floorFall < steadyFloorFallDb;
    result.noiseDb = toDb (noise);

    if (! result.noiseFloor)
    {
        // Integrate everything, and continue the last 20 dB of decay past the end.
        const auto endDb = toDb (meanEnergy (energy, tenPercent));
        envelope = blockLevels (energy, blockLength, sampleRate);
        line = fitDecay (envelope, endDb + 20.0, endDb - 3.0);
        result.end = length;
        if (! line)
            return result;
    }
    else
        result.end = static_cast<size_t> (std::clamp (crossingSample, 1.0, static_cast<double> (length)));

    // The decay goes on under the floor (or past the end) as the fitted line
    // says: add its energy, the integral of an exponential.
    const auto decayRate = -line->slope * std::log (10.0) / 10.0; // per second, of energy
    const auto levelAtEnd = line->intercept + line->slope * (static_cast<double> (result.end) / sampleRate);
    result.compensation = std::pow (10.0, levelAtEnd / 10.0) * sampleRate / decayRate;
    return result;
}

DecayFit fitRange (const std::vector<double>& curveDb, double sampleRate, double topDb, double bottomDb,
                   double bandwidthHz, const Result& result)
{
    DecayFit fit;
    fit.topDb = topDb;
    fit.bottomDb = bottomDb;
    const auto needed = oneDecimal (-bottomDb) + " dB";

    // The response itself must fall through the range, with room to spare:
    // near a floor the curve is only as good as the floor's estimate, and
    // near the end of a cut response as good as the decay's extrapolation.
    const auto margin = result.reachedNoiseFloor ? noiseMarginDb : endMarginDb;
    if (*result.decayRangeDb.value < -bottomDb + margin)
    {
        fit.seconds = Figure::unmeasured ("the response falls only " + oneDecimal (*result.decayRangeDb.value)
                                          + " dB from its peak before "
                                          + (result.reachedNoiseFloor ? "its noise floor" : "it ends") + " (needs "
                                          + oneDecimal (-bottomDb + margin) + " dB)");
        return fit;
    }

    const auto below = [&] (double level)
    {
        return [level] (double v)
        {
            return v <= level;
        };
    };
    const auto first = std::find_if (curveDb.begin(), curveDb.end(), below (topDb));
    const auto last = std::find_if (first, curveDb.end(), below (bottomDb));
    if (last == curveDb.end())
    {
        fit.seconds = Figure::unmeasured ("the decay curve does not reach -" + needed + " before its truncation");
        return fit;
    }

    const auto from = static_cast<size_t> (first - curveDb.begin());
    const auto to = static_cast<size_t> (last - curveDb.begin());
    const auto span = static_cast<double> (to - from) / sampleRate;
    if (span < shortestRangeSeconds)
    {
        fit.seconds = Figure::unmeasured ("the curve falls through " + oneDecimal (-topDb) + ".." + needed + " within "
                                          + oneDecimal (span * 1000.0) + " ms: no reverberation to measure");
        return fit;
    }

    std::vector<double> x (to - from + 1), y (to - from + 1);
    for (size_t i = from; i <= to; ++i)
    {
        x[i - from] = static_cast<double> (i) / sampleRate;
        y[i - from] = curveDb[i];
    }
    fit.line = fitLine (x, y);
    if (! (fit.line.slope < 0.0))
    {
        fit.seconds = Figure::unmeasured ("the curve does not decay over " + oneDecimal (-topDb) + ".." + needed);
        return fit;
    }

    const auto seconds = -60.0 / fit.line.slope;
    if (bandwidthHz > 0.0 && bandwidthHz * seconds < smallestBandwidthTimeProduct)
    {
        fit.seconds = Figure::unmeasured ("the decay is as short as the band filter's own ringing (bandwidth x time "
                                          + oneDecimal (bandwidthHz * seconds) + ", needs "
                                          + oneDecimal (smallestBandwidthTimeProduct) + ")");
        return fit;
    }

    fit.seconds = Figure::measured (seconds);
    fit.correlation = fit.line.correlation;
    return fit;
}
} // namespace

LineFit fitLine (const std::vector<double>& x, const std::vector<double>& y)
{
    const auto n = static_cast<double> (x.size());
    const auto meanX = std::accumulate (x.begin(), x.end(), 0.0) / n;
    const auto meanY = std::accumulate (y.begin(), y.end(), 0.0) / n;
    double sxx = 0.0, sxy = 0.0, syy = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        const auto dx = x[i] - meanX, dy = y[i] - meanY;
        sxx += dx * dx;
        sxy += dx * dy;
        syy += dy * dy;
    }
    LineFit line;
    line.slope = sxx > 0.0 ? sxy / sxx : 0.0;
    line.intercept = meanY - line.slope * meanX;
    line.correlation = sxx > 0.0 && syy > 0.0 ? sxy / std::sqrt (sxx * syy) : 0.0;
    return line;
}

Result analyse (const std::vector<double>& energy, double sampleRate, double bandwidthHz)
{
    Result result;
    result.sampleRate = sampleRate;
    result.curveStep = std::max (1, static_cast<int> (curveStepSeconds * sampleRate));

    const auto silent = std::none_of (energy.begin(), energy.end(), [] (double e) { return e > 0.0; });
    if (silent)
    {
        result.decayRangeDb = Figure::unmeasured ("the response is silent");
        for (auto* fit : { &result.edt, &result.t20, &result.t30 })
            fit->seconds = result.decayRangeDb;
        return result;
    }

    const auto truncation = findTruncation (energy, sampleRate);
    result.truncationSeconds = static_cast<double> (truncation.end) / sampleRate;
    result.reachedNoiseFloor = truncation.noiseFloor;
    if (result.truncationSeconds < shortestRangeSeconds)
    {
        // A dry impulse, say: the sound is over before anything could decay.
        result.decayRangeDb = Figure::unmeasured ("the response is over within " + std::to_string (truncation.end)
                                                  + " samples of its onset: nothing decays");
        for (auto* fit : { &result.edt, &result.t20, &result.t30 })
            fit->seconds = result.decayRangeDb;
        return result;
    }

    // Backward integration from the truncation point, its continuation added
    // and, over a floor, the floor's mean energy taken off: otherwise the
    // noise integrated over the last part of the decay bends the curve up.
    std::vector<double> curveDb (truncation.end);
    double remaining = truncation.compensation;
    const auto floorEnergy = truncation.noiseFloor ? std::pow (10.0, truncation.noiseDb / 10.0) : 0.0;
    for (auto i = truncation.end; i-- > 0;)
    {
        remaining += energy[i] - floorEnergy;
        curveDb[i] = std::max (remaining, 1.0e-300);
    }
    const auto total = curveDb.front();
    for (auto& value : curveDb)
        value = toDb (value / total);

    // How far the response falls: from its strongest 10 ms to the floor, or
    // to its last 10 ms before the truncation.
    const auto blockLength = std::max (1, static_cast<int> (0.01 * sampleRate));
    const auto envelope = blockLevels (energy, blockLength, sampleRate);
    const auto peakDb = envelope.levelDb.empty() ? toDb (*std::max_element (energy.begin(), energy.end()))
                                                 : *std::max_element (envelope.levelDb.begin(), envelope.levelDb.end());
    const auto lastStart = truncation.end - std::min (truncation.end, static_cast<size_t> (blockLength));
    const auto endDb =
        truncation.noiseFloor ? truncation.noiseDb : toDb (meanEnergy (energy, lastStart, truncation.end));
    result.decayRangeDb = Figure::measured (peakDb - endDb);
    if (truncation.noiseFloor)
        result.noiseFloorDb = truncation.noiseDb - peakDb;

    result.edt = fitRange (curveDb, sampleRate, 0.0, -10.0, bandwidthHz, result);
    result.t20 = fitRange (curveDb, sampleRate, -5.0, -25.0, bandwidthHz, result);
    result.t30 = fitRange (curveDb, sampleRate, -5.0, -35.0, bandwidthHz, result);

    for (size_t i = 0; i < curveDb.size(); i += static_cast<size_t> (result.curveStep))
        result.curveDb.push_back (static_cast<float> (curveDb[i]));
    return result;
}
} // namespace DecayAnalysis
