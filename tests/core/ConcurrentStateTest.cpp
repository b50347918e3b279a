#include "core/PluginProcessor.h"
#include "core/Parameters.h"
#include "tests/support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

namespace
{
// Seconds of concurrent work; the race-checker build runs it for longer.
double stressSeconds()
{
    if (const char* text = std::getenv ("LUMIVELLE_STRESS_SECONDS"))
        return std::max (0.1, std::atof (text));
    return 0.5;
}

juce::MemoryBlock stateWith (std::initializer_list<std::pair<const char*, float>> settings)
{
    LumivelleProcessor source;
    for (const auto& [id, value] : settings)
        harness::setParameter (source, id, value);
    juce::MemoryBlock state;
    source.getStateInformation (state);
    return state;
}

struct AudioThreadResult
{
    long blocks = 0;
    long badSamples = 0;
    float peak = 0.0f;
};

// The host's audio thread: blocks of noise of this peak until told to stop.
constexpr float inputPeak = 0.5f;

void runAudio (LumivelleProcessor& processor, const std::atomic<bool>& stop, AudioThreadResult& result)
{
    constexpr int block = 256;
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    juce::Random random (7);

    while (! stop.load())
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block; ++i)
                buffer.setSample (c, i, inputPeak * (random.nextFloat() * 2.0f - 1.0f));

        processor.processBlock (buffer, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block; ++i)
            {
                const auto sample = buffer.getSample (c, i);
                if (! std::isfinite (sample))
                    ++result.badSamples;
                else
                    result.peak = std::max (result.peak, std::abs (sample));
            }
        ++result.blocks;
    }
}
} // namespace

// Session recall and automation arrive on the message thread while the
// audio thread renders: the audio must stay sound and every parameter must
// end within its range.
TEST (ConcurrentState, RestoringAndAutomatingWhileProcessing)
{
    const std::vector<juce::MemoryBlock> states {
        stateWith ({}),
        stateWith ({ { "fly", 12.0f }, { "dry_wet", 30.0f }, { "reverb_predelay", 200.0f }, { "eq_lpf_freq", 20.0f } }),
        stateWith ({ { "fly", 0.3f }, { "reverb_width", 0.0f }, { "eq_lm_gain", 12.0f }, { "eq_lm_q", 10.0f } }),
    };

    LumivelleProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    std::atomic<bool> stop { false };
    AudioThreadResult audio;
    std::thread audioThread ([&] { runAudio (processor, stop, audio); });

    const auto& parameters = processor.getParameters();
    juce::Random random (11);
    juce::MemoryBlock saved;
    long restores = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double> (stressSeconds());

    while (std::chrono::steady_clock::now() < end)
    {
        const auto& state = states[(size_t) restores % states.size()];
        processor.setStateInformation (state.getData(), (int) state.getSize());
        ++restores;

        for (auto* parameter : parameters)
            parameter->setValueNotifyingHost (random.nextFloat());

        processor.getStateInformation (saved);
    }

    stop = true;
    audioThread.join();

    EXPECT_GT (audio.blocks, 0);
    EXPECT_GT (restores, 0);
    EXPECT_EQ (audio.badSamples, 0);
    // The loudest settings a host may legally choose (Fly 12 s, Glow 100,
    // the brightest colour, both bells +12 dB and wide) hold noise at about
    // 12 times its peak, and random settings visit them now and then in a
    // long run; output low-pass jumps that burst used to reach over 300 times.
    EXPECT_LT (audio.peak, 30.0f * inputPeak);

    for (const auto& spec : parameterSpecs)
    {
        const auto value = processor.parameters.getRawParameterValue (spec.id)->load();
        EXPECT_GE (value, spec.start) << spec.id;
        EXPECT_LE (value, spec.end) << spec.id;
    }
}
