#include "core/PluginProcessor.h"
#include "tests/core/ReferenceChain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// The processor works through each block stage by stage, with the equaliser
// woven into the mix's loop; the plain chain does everything sample by
// sample. The outputs must agree bit for bit, on odd buffers as well.
namespace
{
struct ChainCase
{
    const char* name;
    double sampleRate;
    int channels;
    int announcedBlock;
    std::vector<int> hostBlocks; // cycled through
    bool quietRight = false; // second channel all zero
    float burstSeconds = 0.0f; // noise for this long, then silence (0: noise throughout)
    std::vector<std::pair<const char*, float>> settings {};
    std::pair<const char*, float> laterChange { nullptr, 0.0f }; // applied a third of the way in
};

juce::AudioBuffer<float> testSignal (const ChainCase& c, int length)
{
    juce::Random random (7);
    juce::AudioBuffer<float> audio (c.channels, length);
    const int noisyLength = c.burstSeconds > 0.0f ? (int) (c.burstSeconds * c.sampleRate) : length;
    for (int ch = 0; ch < c.channels; ++ch)
        for (int i = 0; i < length; ++i)
        {
            const bool silent = i >= noisyLength || (c.quietRight && ch == 1);
            audio.setSample (ch, i, silent ? 0.0f : 0.3f * (random.nextFloat() * 2.0f - 1.0f));
        }
    return audio;
}

void setParameter (LumivelleProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Equal value for value. Not memcmp: the chain skips equaliser bells that are
// flat and at rest, which pass every sample on unchanged, where the full
// arithmetic would turn a -0 into +0.
bool sameValues (const float* a, const float* b, int n)
{
    return std::equal (a, a + n, b);
}

TEST (SignalChain, MatchesThePlainChainBitForBit)
{
    const ChainCase cases[] = {
        { "stereo 48k, host blocks of 256", 48000.0, 2, 256, { 256 } },
        { "blocks of one sample", 44100.0, 2, 64, { 1 } },
        { "irregular blocks, some larger than announced", 48000.0, 2, 128, { 128, 1, 700, 3, 128, 513 } },
        { "mono buffer", 48000.0, 1, 256, { 256, 17 } },
        { "four channels", 48000.0, 4, 256, { 256, 100 } },
        { "quiet second channel", 44100.0, 2, 256, { 256 }, true },
        { "8 kHz", 8000.0, 2, 256, { 256, 31 } },
        { "192 kHz", 192000.0, 2, 512, { 512, 1000 } },
        { "burst then silence: the tail decays to nothing",
          48000.0,
          2,
          256,
          { 256 },
          false,
          0.05f,
          { { "fly", 0.4f } } },
        // Flat bells at rest are skipped: a bell that gains a boost must start
        // filtering, and one set flat again while ringing must keep filtering.
        { "low-mid bell boosted later", 48000.0, 2, 256, { 256, 45 }, false, 0.0f, {}, { "eq_lm_gain", 6.0f } },
        { "low-mid bell flattened later",
          48000.0,
          2,
          256,
          { 256 },
          false,
          0.0f,
          { { "eq_lm_gain", -6.0f } },
          { "eq_lm_gain", 0.0f } },
        { "every setting away from its default, mix moving",
          96000.0,
          2,
          256,
          { 256, 77 },
          false,
          0.0f,
          { { "fly", 7.0f },
            { "reverb_hp", 300.0f },
            { "reverb_bandwidth", 40.0f },
            { "reverb_predelay", 120.0f },
            { "reverb_lift", 70.0f },
            { "reverb_glow", 20.0f },
            { "reverb_width", 150.0f },
            { "eq_lpf_freq", 5000.0f },
            { "eq_lm_freq", 900.0f },
            { "eq_lm_gain", -9.0f },
            { "eq_lm_q", 3.0f },
            { "dry_wet", 60.0f } },
          { "dry_wet", 10.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LumivelleProcessor processor;
        for (const auto& [id, value] : c.settings)
            setParameter (processor, id, value);
        processor.prepareToPlay (c.sampleRate, c.announcedBlock);
        ReferenceChain reference (processor.parameters);
        reference.prepare (c.sampleRate);

        const int length = (int) (0.3 * c.sampleRate);
        auto actual = testSignal (c, length);
        auto expected = actual;
        juce::MidiBuffer midi;

        int position = 0;
        bool changed = false;
        for (size_t block = 0; position < length; ++block)
        {
            if (c.laterChange.first != nullptr && ! changed && position >= length / 3)
            {
                setParameter (processor, c.laterChange.first, c.laterChange.second);
                changed = true;
            }

            const int n = std::min (c.hostBlocks[block % c.hostBlocks.size()], length - position);
            juce::AudioBuffer<float> actualBlock (actual.getArrayOfWritePointers(), c.channels, position, n);
            juce::AudioBuffer<float> expectedBlock (expected.getArrayOfWritePointers(), c.channels, position, n);
            processor.processBlock (actualBlock, midi);
            reference.process (expectedBlock);
            position += n;
        }

        for (int ch = 0; ch < c.channels; ++ch)
        {
            EXPECT_GT (expected.getMagnitude (ch, 0, length), 0.0f) << "channel " << ch;
            EXPECT_TRUE (sameValues (actual.getReadPointer (ch), expected.getReadPointer (ch), length))
                << "channel " << ch;
        }
    }
}
} // namespace
