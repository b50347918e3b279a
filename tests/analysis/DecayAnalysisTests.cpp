#include "analysis/MeasurementReport.h"
#include "analysis/OctaveBands.h"
#include "analysis/ResponseMeasurement.h"
#include "tests/analysis/SyntheticResponses.h"

#include <gtest/gtest.h>

namespace
{
constexpr double fs = 48000.0;

std::vector<double> midbands()
{
    std::vector<double> frequencies;
    for (int band = 0; band < OctaveBands::numBands; ++band)
        frequencies.push_back (OctaveBands::midbandFrequency (band));
    return frequencies;
}

void expectWithin (const Figure& figure, double expected, double tolerance, const std::string& what)
{
    ASSERT_TRUE (figure.has()) << what << ": " << figure.reason;
    EXPECT_NEAR (*figure.value, expected, tolerance * expected) << what;
}
} // namespace

TEST (OctaveBands, FiltersStayInsideTheClassOneLimits)
{
    // Relative attenuation limits of class 1 octave filters at the band edges
    // and one and two octaves out; frequencies beyond Nyquist are skipped.
    const auto g = std::pow (10.0, 0.3);
    struct Limit
    {
        double octaves, minimumDb, maximumDb;
    };
    const Limit limits[] { { 0.5, 1.2, 5.3 }, { 1.0, 16.6, 1000.0 }, { 2.0, 40.5, 1000.0 } };

    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
        for (int band = 0; band < OctaveBands::numBands; ++band)
        {
            const OctaveBands::Filter filter (band, rate);
            const auto midband = OctaveBands::midbandFrequency (band);
            const auto reference = filter.magnitudeAt (midband);
            for (const auto& limit : limits)
                for (const auto side : { -1.0, 1.0 })
                {
                    const auto frequency = midband * std::pow (g, side * limit.octaves);
                    if (frequency >= rate / 2.0)
                        continue;
                    const auto attenuation = -20.0 * std::log10 (filter.magnitudeAt (frequency) / reference);
                    EXPECT_GE (attenuation, limit.minimumDb) << rate << " Hz, band " << band << ", at " << frequency;
                    EXPECT_LE (attenuation, limit.maximumDb) << rate << " Hz, band " << band << ", at " << frequency;
                }
            EXPECT_NEAR (reference, 1.0, 0.05) << "band " << band;
        }
}

TEST (DecayMeasurement, ExponentialDecaysPerBandWithAndWithoutNoiseFloor)
{
    const std::vector<double> t60s { 2.4, 2.1, 1.9, 1.7, 1.5, 1.3, 1.1 };
    const auto check = [] (const DecayAnalysis::Result& decay, double t60, const std::string& what)
    {
        expectWithin (decay.edt.seconds, t60, 0.02, "EDT " + what);
        expectWithin (decay.t20.seconds, t60, 0.02, "T20 " + what);
        expectWithin (decay.t30.seconds, t60, 0.02, "T30 " + what);
        EXPECT_LT (decay.t30.correlation, -0.99) << what;
    };

    // Every band at once, each with its own time.
    const auto all = ResponseMeasures::measure (synthetic::decayingSines (midbands(), t60s, fs, 4.0), fs);
    for (size_t b = 0; b < t60s.size(); ++b)
        check (all.bands[b].decay, t60s[b], all.bands[b].name);

    // One band at a time over a white floor 48 dB below the band's start
    // within the band: T30's range ends only 13 dB above it, where a curve
    // integrated through the floor (or cut there without the hidden decay
    // added back) bends away from the line.
    for (int band = 0; band < OctaveBands::numBands; ++band)
    {
        const auto b = (size_t) band;
        auto response = synthetic::decayingSines ({ midbands()[b] }, { t60s[b] }, fs, t60s[b] * 1.6);
        const auto sinePower = 0.25 * 0.25 / 2.0;
        const auto bandShare = OctaveBands::bandwidth (band) / (fs / 2.0);
        synthetic::addNoiseFloor (response, std::sqrt (sinePower * std::pow (10.0, -4.8) / bandShare), 7 + band);

        const auto decay = ResponseMeasures::measure (response, fs).bands[b].decay;
        EXPECT_TRUE (decay.reachedNoiseFloor) << band;
        check (decay, t60s[b], std::string (OctaveBands::names[b]) + " over a floor");
    }

    // Cut off 41 dB down, with no floor: the curve must count the energy the
    // cut removed, or its last 10 dB plunge.
    const auto cut = ResponseMeasures::measure (synthetic::decayingSines (midbands(), t60s, fs, 0.68 * t60s.back()), fs);
    const auto& shortest = cut.bands[t60s.size() - 1].decay;
    EXPECT_FALSE (shortest.reachedNoiseFloor);
    check (shortest, t60s.back(), "8k cut 41 dB down");
}

TEST (DecayMeasurement, DecayingNoiseBroadbandAndOnAverageInEveryBand)
{
    // One noise decay fluctuates around its exponential, the more so in
    // narrow low bands (EDT and T20 by several per cent at 125 Hz, as at one
    // position in a room). Broadband every figure of every decay must agree;
    // per band, T30 on average over independent decays.
    constexpr int realisations = 6;
    for (const auto& [t60, floorDb] : { std::pair { 0.8, 0.0 }, std::pair { 2.0, -50.0 } })
    {
        std::vector<double> meanT30 (OctaveBands::numBands);
        for (int seed = 1; seed <= realisations; ++seed)
        {
            auto response = synthetic::decayingNoise (t60, fs, t60 * 1.5, seed);
            if (floorDb < 0.0)
                synthetic::addNoiseFloor (response, 0.25 * std::pow (10.0, floorDb / 20.0), 100 + seed);

            const auto m = ResponseMeasures::measure (response, fs);
            const auto what = "at " + std::to_string (t60) + " s, floor " + std::to_string (floorDb);
            const auto& broadband = m.bands.back().decay;
            expectWithin (broadband.edt.seconds, t60, 0.02, "broadband EDT " + what);
            expectWithin (broadband.t20.seconds, t60, 0.02, "broadband T20 " + what);
            expectWithin (broadband.t30.seconds, t60, 0.02, "broadband T30 " + what);
            EXPECT_EQ (broadband.reachedNoiseFloor, floorDb < 0.0) << what;

            for (size_t b = 0; b < meanT30.size(); ++b)
            {
                ASSERT_TRUE (m.bands[b].decay.t30.seconds.has()) << m.bands[b].name << " " << what;
                meanT30[b] += *m.bands[b].decay.t30.seconds.value / realisations;
            }
        }
        for (size_t b = 0; b < meanT30.size(); ++b)
            EXPECT_NEAR (meanT30[b], t60, 0.02 * t60) << OctaveBands::names[b] << " at " << t60 << " s";
    }
}
