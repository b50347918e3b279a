/*
 * Times the whole processor's processBlock on stereo noise at 48 kHz in blocks of the size given
 * as the argument (256 here), in three cases: with no tone model, with the shipped model file, and
 * with a generated 65 536-tap linear model. The generated model is written as JSON to a temporary
 * file that lasts as long as the process. The noise is cycled through the block buffer, and the
 * cost is reported per stereo frame by reportPerFrame.
 */
#include "core/PluginProcessor.h"
#include "tests/support/ProcessorHarness.h"

#include "bench/FrameCounters.h"

#include "tests/support/RandomSignal.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

namespace
{
constexpr double sampleRate = 48000.0;

// The whole chain as a host drives it: default parameters (Mix 100 %),
// stereo noise in blocks of 256 at 48 kHz, with the given tone model.
void processBlockOnNoise (benchmark::State& state, const juce::File& modelFile)
{
    const auto blockSize = static_cast<int> (state.range (0));
    juce::ScopedJuceInitialiser_GUI juce;
    LumivelleProcessor processor (modelFile);
    // A default juce::File asks for no model. A named file that fails to load marks the run as an
    // error, so the model-less chain is never timed under the model's name.
    if (modelFile != juce::File() && ! processor.hasToneModel())
        state.SkipWithError ("the tone model did not load");
    processor.prepareToPlay (sampleRate, blockSize);

    // Holds 64 blocks of noise, so successive blocks differ and do not repeat until the whole
    // source has been used.
    const auto source = harness::makeNoise (2, blockSize * 64, 0.25f, 1);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    int offset = 0;

    for (auto _ : state)
    {
        // Refilling costs a small memcpy, far below the block's processing.
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, source, c, offset, blockSize);
        // The source length is a multiple of blockSize, so the offset wraps cleanly. For example,
        // 63 × 256 + 256 = 16 384 wraps to 0, and the copy never reads past the end.
        offset = (offset + blockSize) % source.getNumSamples();

        processor.processBlock (block, midi);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }

    reportPerFrame (state, blockSize);
}

// A model at the loader's limit: 65 536 taps of decaying noise.
juce::File longestModel()
{
    constexpr int taps = 65536;
    auto weights = random_signal (taps, 3u);
    for (int m = 0; m < taps; ++m)
        weights[(size_t) m] *= 0.5f * std::exp (-6.0f * (float) m / (float) taps);
    const nlohmann::json model { { "version", "0.7.0" },
                                 { "architecture", "Linear" },
                                 { "config", { { "receptive_field", taps }, { "bias", false } } },
                                 { "weights", weights } };
    // The static keeps the file alive past this call. Each call rewrites the same file.
    static const juce::TemporaryFile file (".tonemodel");
    file.getFile().replaceWithText (model.dump());
    return file.getFile();
}

void processBlockWithoutModel (benchmark::State& state)
{
    processBlockOnNoise (state, juce::File());
}

void processBlockShippedModel (benchmark::State& state)
{
    processBlockOnNoise (state, juce::File (LUMIVELLE_SOURCE_DIR "/models/warm-tilt.tonemodel"));
}

void processBlockLongestModel (benchmark::State& state)
{
    processBlockOnNoise (state, longestModel());
}
} // namespace

BENCHMARK (processBlockWithoutModel)->Arg (256)->Unit (benchmark::kMicrosecond);
BENCHMARK (processBlockShippedModel)->Arg (256)->Unit (benchmark::kMicrosecond);
BENCHMARK (processBlockLongestModel)->Arg (256)->Unit (benchmark::kMicrosecond);
