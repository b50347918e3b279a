#include "analysis/MeasurementReport.h"
#include "analysis/OctaveBands.h"
#include "analysis/ResponseMeasurement.h"
#include "tests/analysis/SyntheticResponses.h"

#include <nlohmann/json.hpp>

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

    // Cut off 43 dB down, with no floor: the curve must count the energy the
    // cut removed, or its last 10 dB plunge.
    const auto cut =
        ResponseMeasures::measure (synthetic::decayingSines (midbands(), t60s, fs, 0.72 * t60s.back()), fs);
    const auto& shortest = cut.bands[t60s.size() - 1].decay;
    EXPECT_FALSE (shortest.reachedNoiseFloor);
    check (shortest, t60s.back(), "8k cut 43 dB down");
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

TEST (ResponseMeasurement, PreDelayIsTheFirstSampleWithinFortyDecibelsOfThePeak)
{
    for (const auto delay : { 0, 1, 997, 48000 })
    {
        auto response = synthetic::decayingNoise (0.2, fs, 0.3 + delay / fs, 21, delay);
        // An echo just under the threshold before the onset is not the onset;
        // the first sample of a pure delay always is.
        if (delay > 10)
            response.setSample (0, delay - 10, 0.0099f * response.getMagnitude (0, response.getNumSamples()));
        const auto m = ResponseMeasures::measure (response, fs);
        EXPECT_EQ (m.preDelaySamples, delay);
        ASSERT_TRUE (m.preDelaySeconds.has());
        EXPECT_NEAR (*m.preDelaySeconds.value, delay / fs, 1.0 / fs);
    }

    juce::AudioBuffer<float> echo (2, 100);
    echo.clear();
    echo.setSample (1, 40, 0.0101f); // just over -40 dB, on the second channel
    echo.setSample (0, 60, -1.0f);
    EXPECT_EQ (ResponseMeasures::findOnset (echo, ResponseMeasurement::onsetThresholdDb), 40);
}

TEST (ResponseMeasurement, TailCorrelationOfIdenticalInvertedShiftedAndIndependentChannels)
{
    const auto noise = synthetic::decayingNoise (2.0, fs, 1.0, 4);
    const auto* left = noise.getReadPointer (0);
    const auto length = noise.getNumSamples();
    std::vector<float> inverted (left, left + length), late ((size_t) length, 0.0f), later ((size_t) length, 0.0f);
    for (auto& x : inverted)
        x = -x;
    for (int i = 24; i < length; ++i)
        late[(size_t) i] = left[i - 24]; // 0.5 ms: inside the lag range
    for (int i = 96; i < length; ++i)
        later[(size_t) i] = left[i - 96]; // 2 ms: outside it

    const auto correlation = [&] (const float* right)
    {
        return *ResponseMeasures::crossCorrelation (left, right, length, 3840, length, 48).value;
    };
    EXPECT_NEAR (correlation (left), 1.0, 1e-9);
    EXPECT_NEAR (correlation (inverted.data()), 1.0, 1e-9);
    EXPECT_GT (correlation (late.data()), 0.99);
    EXPECT_LT (correlation (later.data()), 0.05);
    EXPECT_LT (correlation (noise.getReadPointer (1)), 0.05);

    std::vector<float> silent ((size_t) length, 0.0f);
    EXPECT_FALSE (ResponseMeasures::crossCorrelation (left, silent.data(), length, 3840, length, 48).has());
}

TEST (ResponseMeasurement, UnmeasurableResponsesSayWhyAndPrintNoNumber)
{
    juce::AudioBuffer<float> dry (2, 4800);
    dry.clear();
    dry.setSample (0, 0, 1.0f);
    dry.setSample (1, 0, 1.0f);

    auto cut = synthetic::decayingNoise (3.0, fs, 0.3, 8); // falls about 6 dB
    auto poisoned = synthetic::decayingNoise (1.0, fs, 1.0, 9);
    poisoned.setSample (1, 4800, std::numeric_limits<float>::quiet_NaN());
    poisoned.setSample (0, 9600, std::numeric_limits<float>::infinity());

    juce::AudioBuffer<float> silent (2, 4800);
    silent.clear();

    struct Case
    {
        const char* name;
        const juce::AudioBuffer<float>* response;
        const char* reason;
    };
    const Case cases[] { { "dry impulse", &dry, "nothing decays" },
                         { "cut short", &cut, "falls only" },
                         { "non-finite", &poisoned, "2 non-finite samples (the first at 0.100 s)" },
                         { "silent", &silent, "silent" } };

    for (const auto& c : cases)
    {
        const auto m = ResponseMeasures::measure (*c.response, fs);
        for (const auto& band : m.bands)
        {
            EXPECT_FALSE (band.decay.t30.seconds.has()) << c.name << " " << band.name;
            EXPECT_NE (band.decay.t30.seconds.reason.find (c.reason), std::string::npos)
                << c.name << " " << band.name << ": " << band.decay.t30.seconds.reason;
        }

        // Every T30 cell is a dash; the reason is in the notes; JSON has null.
        const auto table = MeasurementReport::table (m, "t");
        for (const auto& band : m.bands)
        {
            const auto line = table.substr (table.find ("\n" + band.name + " "));
            const auto row = line.substr (1, line.find ('\n', 1));
            EXPECT_EQ (juce::String (row.substr (36, 8)).trim(), "-") << c.name << ": " << row; // the T30 column
        }
        if (m.bands.empty())
        {
            EXPECT_EQ (table.find ("T30"), std::string::npos) << c.name;
        }
        EXPECT_NE (table.find (c.reason), std::string::npos) << c.name << "\n" << table;
        const auto json = nlohmann::json::parse (MeasurementReport::json (m, "t"));
        for (const auto& band : json["bands"])
        {
            EXPECT_TRUE (band["t30_s"].is_null()) << c.name;
            EXPECT_TRUE (band.contains ("t30_s_reason")) << c.name;
        }
    }
}
