#include "core/PluginProcessor.h"
#include "tests/support/ProcessorHarness.h"

#include "bench/FrameCounters.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double sampleRate = 48000.0;

// The whole chain as a host drives it: default parameters (Mix 100 %), no
// tone model, stereo noise in blocks of 256 at 48 kHz.
void processBlockOnNoise (benchmark::State& state)
{
    const auto blockSize = static_cast<int> (state.range (0));
    juce::ScopedJuceInitialiser_GUI juce;
    LumivelleProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);

    const auto source = harness::makeNoise (2, blockSize * 64, 0.25f, 1);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    int offset = 0;

    for (auto _ : state)
    {
        // Refilling costs a small memcpy, far below the block's processing.
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, source, c, offset, blockSize);
        offset = (offset + blockSize) % source.getNumSamples();

        processor.processBlock (block, midi);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }

    reportPerFrame (state, blockSize);
}
} // namespace

BENCHMARK (processBlockOnNoise)->Arg (256)->Unit (benchmark::kMicrosecond);
