#include "core/Parameters.h"
#include "core/PluginProcessor.h"
#include "tests/support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// Every rate-dependent design must hold at every rate a session may run at,
// with every parameter at either end of its range: a design that reaches
// Nyquist sits on the unit circle, one beyond it runs away.
namespace
{
using Setting = std::vector<std::pair<const char*, float>>;

// Full-scale noise gives the bound below; the dry path alone gives 1.26 x.
constexpr float outputBound = 8.0f;

// Each parameter alone at either end, the rest at their defaults, then
// corners where every parameter sits at one end or the other (so the bell's
// highest frequency meets its highest gain and narrowest Q, among others).
std::vector<Setting> extremeSettings()
{
    std::vector<Setting> settings;
    for (const auto& spec : parameterSpecs)
    {
        settings.push_back ({ { spec.id, spec.start } });
        settings.push_back ({ { spec.id, spec.end } });
    }
    juce::Random random (2024);
    for (int corner = 0; corner < 16; ++corner)
    {
        Setting setting;
        for (const auto& spec : parameterSpecs)
            setting.push_back ({ spec.id, random.nextBool() ? spec.end : spec.start });
        settings.push_back (setting);
    }
    return settings;
}

std::string describe (double rate, const Setting& setting)
{
    std::string text = std::to_string ((int) rate) + " Hz:";
    for (const auto& [id, value] : setting)
        text += std::string (" ") + id + "=" + std::to_string (value);
    return text;
}

double energyOf (const juce::AudioBuffer<float>& buffer, int start, int length)
{
    double sum = 0.0;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = start; i < start + length; ++i)
            sum += (double) buffer.getSample (c, i) * buffer.getSample (c, i);
    return sum;
}
} // namespace

TEST (SampleRateSweep, EveryExtremeStaysFiniteBoundedAndDecaysAtEveryRate)
{
    const double rates[] = {
        8000.0, 11025.0, 16000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0, 768000.0
    };
    const auto settings = extremeSettings();

    for (const auto rate : rates)
    {
        LumivelleProcessor processor (juce::File {});
        const int burst = (int) (0.25 * rate), quarter = (int) (0.25 * rate), total = (int) (3.25 * rate);
        for (const auto& setting : settings)
        {
            for (const auto& spec : parameterSpecs)
                harness::setParameter (processor, spec.id, spec.defaultValue);
            for (const auto& [id, value] : setting)
                harness::setParameter (processor, id, value);
            processor.prepareToPlay (rate, 512);

            auto audio = harness::makeNoise (2, total, 1.0f, 3);
            for (int c = 0; c < 2; ++c)
                audio.clear (c, burst, total - burst);
            const auto output = harness::renderInBlocks (processor, std::move (audio), 512);

            const auto what = describe (rate, setting);
            ASSERT_TRUE (harness::allFinite (output)) << what;
            ASSERT_LE (output.getMagnitude (0, total), outputBound) << what;
            // Once built up (a second after the burst, past the longest
            // pre-delay and the slowest filters' rise), the longest tail falls
            // more than 8 dB over the 2 s between the two windows; a design on
            // or past the unit circle holds or grows.
            const auto early = energyOf (output, 4 * quarter, quarter);
            const auto late = energyOf (output, total - quarter, quarter);
            EXPECT_TRUE (late < 0.5 * early || late < 1.0e-12) << what << ": " << early << " then " << late;
        }
    }
}
