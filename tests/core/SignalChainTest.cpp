/*
 * Exercises LumivelleProcessor end to end through the shared test harness. Noise buffers go in and
 * are rendered block by block. The outputs are checked bit for bit against a reference render,
 * against the input times a fixed gain, or for finiteness and level. renderFresh builds a new
 * processor on each call, sets its parameters before prepareToPlay and renders at 48 kHz in
 * 256-sample blocks, so every comparison starts from the same state. Tests that need a history,
 * such as a warm-up or a second prepare, drive a processor directly.
 */
#include "core/PluginProcessor.h"
#include "tests/support/ProcessorHarness.h"

#include <gtest/gtest.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

using harness::setParameter;

juce::AudioBuffer<float> noise (int channels, int samples, float gain, int seed)
{
    return harness::makeNoise (channels, samples, gain, seed);
}

juce::AudioBuffer<float> render (LumivelleProcessor& processor, juce::AudioBuffer<float> audio, int block = blockSize)
{
    return harness::renderInBlocks (processor, std::move (audio), block);
}

// Parameters are set before prepareToPlay, so the processor is prepared with them already in place
// rather than receiving them partway through a render.
juce::AudioBuffer<float> renderFresh (juce::AudioBuffer<float> audio,
                                      std::initializer_list<std::pair<const char*, float>> settings = {})
{
    LumivelleProcessor processor;
    for (const auto& [id, value] : settings)
        setParameter (processor, id, value);
    processor.prepareToPlay (sampleRate, blockSize);
    return render (processor, std::move (audio));
}

using harness::bitIdentical;
} // namespace

TEST (SignalChain, QuietSecondChannelIsReplacedByTheFirst)
{
    const auto input = noise (2, 4096, 0.3f, 1);
    // The reference has both channels carrying the left input, which is what the right channel
    // must turn into when it counts as quiet.
    auto bothLeft = input;
    bothLeft.copyFrom (1, 0, input, 0, 0, input.getNumSamples());
    const auto reference = renderFresh (bothLeft);

    struct Case
    {
        const char* what;
        float rightValue;
        bool expectReplaced;
    };
    const Case cases[] = { { "all zero", 0.0f, true },
                           { "at the threshold", 1.0e-7f, true },
                           { "one sample above", 2.0e-7f, false } };

    for (const auto& c : cases)
    {
        auto audio = input;
        // The right channel is silent except for one sample per 256-sample block, at offset 17,
        // which gives 16 samples over 4096. The value of those samples decides whether the channel
        // counts as quiet.
        audio.clear (1, 0, audio.getNumSamples());
        for (int block = 0; block < audio.getNumSamples(); block += blockSize)
            audio.setSample (1, block + 17, c.rightValue);

        // At 1e-7 and below, the render must equal the both-left reference exactly. At 2e-7 it
        // must differ from it.
        EXPECT_EQ (bitIdentical (renderFresh (audio), reference), c.expectReplaced) << c.what;
    }
}

TEST (SignalChain, MixZeroGivesTheDryCopyWithOutputGainAfterTheRamp)
{
    // The warm-up runs at the default mix (100, as the state tests show), so the later change of
    // dry_wet to 0 is a real move from a settled state.
    LumivelleProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    const auto warmUp = noise (2, 4096, 0.3f, 2);
    render (processor, warmUp);

    setParameter (processor, "dry_wet", 0.0f);
    const auto input = noise (2, 4096, 0.3f, 3);
    const auto output = render (processor, input);

    // 50 ms at 48 kHz: the 2400th sample of the ramp lands exactly on 0.
    const int rampEnd = 2399;
    for (int c = 0; c < 2; ++c)
    {
        // The sample just before rampEnd must still differ from the scaled input. The test
        // therefore proves where the ramp ends, not merely that it has ended.
        EXPECT_NE (output.getSample (c, rampEnd - 1), input.getSample (c, rampEnd - 1) * 1.2589f);
        for (int i = rampEnd; i < input.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (c, i), input.getSample (c, i) * 1.2589f) << "channel " << c << " sample " << i;
    }
}

TEST (SignalChain, MonoBufferReverberatesIntoItsOnlyChannel)
{
    // A one-second, one-channel buffer holding a single unit impulse at sample 0.
    auto impulse = juce::AudioBuffer<float> (1, 48000);
    impulse.clear();
    impulse.setSample (0, 0, 1.0f);

    const auto output = renderFresh (impulse, { { "reverb_predelay", 0.0f } });
    // The reverb tail must exceed 1e-4 somewhere in samples 1000 to 47999, well after the impulse
    // itself.
    EXPECT_GT (output.getMagnitude (0, 1000, 47000), 1.0e-4f);
    for (int i = 0; i < output.getNumSamples(); ++i)
        ASSERT_TRUE (std::isfinite (output.getSample (0, i)));
}

TEST (SignalChain, ExtraChannelsAreScaledAndMixedButNotReverberated)
{
    // Quiet input keeps the ducking envelope negligible (below 1e-3).
    auto input = noise (4, 4096, 1.0e-3f, 4);
    const auto output = renderFresh (input);

    // This is the gain every channel beyond the first two receives, as a product of three fixed
    // factors. The 2e-6 tolerance absorbs rounding differences in how the chain multiplies them.
    const auto netWetGain = 0.35f * 1.87f * 1.2589f;
    for (int c = 2; c < 4; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_NEAR (output.getSample (c, i), input.getSample (c, i) * netWetGain, 2.0e-6f);

    // The first two channels carry the reverb instead.
    EXPECT_GT (std::abs (output.getSample (0, 4000) - input.getSample (0, 4000) * netWetGain), 1.0e-6f);
}

TEST (SignalChain, HighMidParametersChangeNothing)
{
    const auto input = noise (2, 8192, 0.5f, 5);
    const auto reference = renderFresh (input);
    // Frequency, gain and Q of the high-mid band are all moved far from their defaults, yet the
    // render must still match bit for bit.
    const auto moved = renderFresh (input, { { "eq_hm_freq", 2000.0f }, { "eq_hm_gain", 9.0f }, { "eq_hm_q", 3.0f } });
    EXPECT_TRUE (bitIdentical (reference, moved));
}

TEST (SignalChain, RePrepareAtAnotherRateLeavesNoTrace)
{
    const auto input = noise (2, 8192, 0.5f, 6);

    LumivelleProcessor reused;
    reused.prepareToPlay (44100.0, 512);
    render (reused, input, 512);
    // Re-preparing at 48 kHz after audio at 44.1 kHz must leave nothing from the earlier render.
    // The reused processor must then behave like one that never processed audio.
    reused.prepareToPlay (sampleRate, blockSize);

    LumivelleProcessor fresh;
    // This processor is also prepared twice, so the only difference from the reused one is the
    // audio that one rendered.
    fresh.prepareToPlay (44100.0, 512);
    fresh.prepareToPlay (sampleRate, blockSize);

    EXPECT_TRUE (bitIdentical (render (reused, input), render (fresh, input)));
}

TEST (SignalChain, EmptyBlocksAndChannelLessBuffersAreHarmless)
{
    LumivelleProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    juce::MidiBuffer midi;

    // First two channels with no samples, then 64 samples with no channels. Neither call may crash
    // or leave state that silences later audio.
    juce::AudioBuffer<float> empty (2, 0);
    processor.processBlock (empty, midi);
    juce::AudioBuffer<float> noChannels (0, 64);
    processor.processBlock (noChannels, midi);

    const auto output = render (processor, noise (2, 1024, 0.1f, 7));
    // Normal audio still produces output, so neither empty call left the processor silent.
    EXPECT_GT (output.getMagnitude (0, 1024), 0.0f);
}

TEST (SignalChain, BlocksLargerThanAnnouncedAreProcessed)
{
    const auto input = noise (2, 8192, 0.5f, 8);

    LumivelleProcessor small;
    small.prepareToPlay (sampleRate, 64);
    // These 4096-sample blocks are sixty-four times the 64 samples announced to prepareToPlay.
    const auto oversized = render (small, input, 4096);

    LumivelleProcessor matched;
    matched.prepareToPlay (sampleRate, 64);
    const auto announced = render (matched, input, 64);

    // Block size only moves where per-block parameter updates fall; with
    // steady parameters both must agree.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_NEAR (oversized.getSample (c, i), announced.getSample (c, i), 1.0e-5f);
}
