#include "core/PluginProcessor.h"
#include "tests/support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>

// A long frequency move glides an octave per 32 samples whatever the host's
// block length: an offline bounce in blocks of 65536 follows its automation
// as closely as a live host in blocks of 32 (it used to glide an octave per
// block, about 12 s for this move).
TEST (EQGlideTime, ALongMoveTakesTheSameTimeAtAnyBlockLength)
{
    constexpr double sampleRate = 48000.0;
    const auto render = [] (int block)
    {
        LumivelleProcessor processor (juce::File {});
        harness::setParameter (processor, "eq_lpf_freq", 8000.0f);
        processor.prepareToPlay (sampleRate, block);
        // The equaliser's states must be moving, or the move is taken at once.
        harness::renderInBlocks (processor, harness::makeNoise (2, 4096, 0.5f, 1), 4096);

        harness::setParameter (processor, "eq_lpf_freq", 20.0f);
        return harness::renderInBlocks (processor, harness::makeNoise (2, 8192, 0.5f, 2), block);
    };

    const auto reference = render (32);
    for (const int block : { 512, 65536 })
    {
        const auto output = render (block);
        float largestDifference = 0.0f;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < output.getNumSamples(); ++i)
                largestDifference =
                    std::max (largestDifference, std::abs (output.getSample (c, i) - reference.getSample (c, i)));
        EXPECT_LE (largestDifference, 1.0e-6f * reference.getMagnitude (0, reference.getNumSamples())) << block;
    }
}
