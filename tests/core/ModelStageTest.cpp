/*
 * Tests the tone-model stage by writing model files into a per-process folder and handing their
 * path to the processor's constructor. Most renders set the mix to 0, so after the mix ramp the
 * output is the dry path times the output gain. That output is compared with the same file run
 * directly through neural::get_dsp on the mono sum. Other cases cover failed loads, the default
 * model location, allocation on the audio thread and clearing on re-prepare. The fixture deletes
 * the folder after each test, so every test writes the files it needs.
 */
#include "core/PluginProcessor.h"
#include "neural/dsp.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/LongestModel.h"
#include "tests/support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
// Expected values are multiplied by this exact constant, so a change to the processor's output
// gain must be mirrored here.
constexpr float outputGain = 1.2589f;
// With the mix at 0 the output is the dry copy times the output gain, once
// the 50 ms mix ramp has run out.
constexpr int rampEnd = 2400;

// Three taps and a bias of 0.25, which is the last weight, as the cancelling-channels test shows.
// Failing variants are made by replace() on "0.7.0", "Linear" and "\"bias\": true", so these
// substrings must stay in this text.
const juce::String goodModel = R"({"version": "0.7.0", "architecture": "Linear",
    "config": {"receptive_field": 3, "bias": true}, "weights": [0.5, -0.25, 0.125, 0.25]})";

// HOME is a fresh folder for every test process, so parallel runs never
// share fixtures.
juce::File modelFolder()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("model-stage-test");
}

// The parent folder is created on each write because TearDown removes it after every test.
juce::File writeModel (const juce::String& name, const juce::String& content)
{
    auto file = modelFolder().getChildFile (name);
    file.getParentDirectory().createDirectory();
    file.replaceWithText (content);
    return file;
}

juce::AudioBuffer<float> noise (int samples, int seed)
{
    return harness::makeNoise (2, samples, 0.3f, seed);
}

// Runs the audio through a dry-only processor in host blocks of `hostBlock`.
juce::AudioBuffer<float> renderDry (LumivelleProcessor& processor, juce::AudioBuffer<float> audio,
                                    int announcedBlock = blockSize, int hostBlock = blockSize)
{
    harness::setParameter (processor, "dry_wet", 0.0f);
    processor.prepareToPlay (sampleRate, announcedBlock);
    return harness::renderInBlocks (processor, std::move (audio), hostBlock);
}

// The model file applied directly to the mono sum, in pieces of `piece`.
std::vector<float> modelOfMonoSum (const juce::File& file, const juce::AudioBuffer<float>& input, int piece)
{
    // This model is separate from the processor's, with its own history, so pieces must be fed in
    // order for that history to run on unbroken.
    auto model = neural::get_dsp (std::filesystem::path (file.getFullPathName().toStdString()));
    std::vector<float> mono ((size_t) input.getNumSamples()), output (mono.size());
    for (int i = 0; i < input.getNumSamples(); ++i)
        mono[(size_t) i] = 0.5f * (input.getSample (0, i) + input.getSample (1, i));
    for (size_t start = 0; start < mono.size(); start += (size_t) piece)
    {
        float* in[] = { mono.data() + start };
        float* out[] = { output.data() + start };
        // The last piece is shortened to what remains, so an input length that is not a multiple
        // of `piece` still ends inside the vector.
        model->process (in, out, (int) std::min ((size_t) piece, mono.size() - start));
    }
    return output;
}

// Samples before rampEnd are skipped. An ASSERT failure leaves this helper at the first bad sample
// but does not stop the calling test.
void expectEveryChannelCarries (const juce::AudioBuffer<float>& output, const std::vector<float>& expected)
{
    for (int c = 0; c < output.getNumChannels(); ++c)
        for (int i = rampEnd; i < output.getNumSamples(); ++i)
            ASSERT_NEAR (output.getSample (c, i), expected[(size_t) i] * outputGain, 1.0e-6f)
                << "channel " << c << " sample " << i;
}

class ModelStage : public testing::Test
{
protected:
    void TearDown() override { modelFolder().deleteRecursively(); }
};
} // namespace

TEST_F (ModelStage, AnyFailedLoadLeavesTheBlockUntouched)
{
    // A directory named like a model file must fail to load just as a missing file does.
    modelFolder().getChildFile ("folder.tonemodel").createDirectory();
    const std::vector<std::pair<const char*, juce::File>> cases {
        { "no file", modelFolder().getChildFile ("absent.tonemodel") },
        { "a directory", modelFolder().getChildFile ("folder.tonemodel") },
        { "invalid JSON", writeModel ("broken.tonemodel", "{\"version\": \"0.7.0\",") },
        { "unsupported version", writeModel ("new.tonemodel", goodModel.replace ("0.7.0", "0.8.0")) },
        { "version without patch", writeModel ("short.tonemodel", goodModel.replace ("0.7.0", "0.5")) },
        { "another architecture", writeModel ("other.tonemodel", goodModel.replace ("Linear", "Recurrent")) },
        { "two output channels",
          writeModel ("stereo.tonemodel",
                      goodModel.replace ("\"bias\": true", "\"bias\": true, \"out_channels\": 2")) },
    };

    const auto input = noise (4096, 1);
    for (const auto& [what, file] : cases)
    {
        LumivelleProcessor processor (file);
        EXPECT_FALSE (processor.hasToneModel()) << what;

        const auto output = renderDry (processor, input);
        for (int c = 0; c < 2; ++c)
            for (int i = rampEnd; i < input.getNumSamples(); ++i)
                ASSERT_EQ (output.getSample (c, i), input.getSample (c, i) * outputGain) << what << ", channel " << c;
    }
}

TEST_F (ModelStage, ModelRunsOnTheMonoSumAndFeedsEveryChannel)
{
    const auto file = writeModel ("good.tonemodel", goodModel);
    const auto input = noise (8192, 2);

    LumivelleProcessor processor (file);
    ASSERT_TRUE (processor.hasToneModel());
    expectEveryChannelCarries (renderDry (processor, input), modelOfMonoSum (file, input, blockSize));

    // A host block larger than announced goes through the model in pieces.
    LumivelleProcessor oversized (file);
    // Announced 64, host blocks of 1000, so the expected output is also built in 64-sample pieces
    // to match how the processor splits each block.
    expectEveryChannelCarries (renderDry (oversized, input, 64, 1000), modelOfMonoSum (file, input, 64));
}

TEST_F (ModelStage, CancellingChannelsLeaveOnlyTheBias)
{
    auto input = noise (4096, 3);
    // The right channel becomes the negated left, so the model sees silence and each output sample
    // is the bias: 0.25 times the output gain.
    input.copyFrom (1, 0, input, 0, 0, input.getNumSamples());
    input.applyGain (1, 0, input.getNumSamples(), -1.0f);

    LumivelleProcessor processor (writeModel ("good.tonemodel", goodModel));
    expectEveryChannelCarries (renderDry (processor, input),
                               std::vector<float> ((size_t) input.getNumSamples(), 0.25f));
}

TEST_F (ModelStage, DefaultLocationIsInTheApplicationDataFolder)
{
    const auto file = LumivelleProcessor::defaultModelFile();
    EXPECT_TRUE (file.isAChildOf (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)));
    EXPECT_TRUE (file.getFullPathName().endsWith ("Lumivelle/BrellTransformerModeling.tonemodel"));

    // The default constructor reads the default path, so the first check holds only while no file
    // sits there.
    EXPECT_FALSE (LumivelleProcessor().hasToneModel());
    file.getParentDirectory().createDirectory();
    file.replaceWithText (goodModel);
    EXPECT_TRUE (LumivelleProcessor().hasToneModel());
    file.deleteFile();
}

TEST_F (ModelStage, AudioThreadNeverGrowsTheModelHistory)
{
    LumivelleProcessor processor (writeModel ("good.tonemodel", goodModel));
    ASSERT_TRUE (processor.hasToneModel());
    processor.prepareToPlay (sampleRate, 512);

    auto audio = noise (512, 4);
    juce::MidiBuffer midi;
    // Allocations are counted only from here, after prepareToPlay has done its own.
    ScopedAllocationCount allocations;
    // Enough full blocks to rewind the history several times, and a short one.
    for (int block = 0; block < 200; ++block)
        processor.processBlock (audio, midi);
    // The 100-sample view reuses the first samples of `audio`, giving a block shorter than the one
    // announced.
    juce::AudioBuffer<float> shortBlock (audio.getArrayOfWritePointers(), 2, 0, 100);
    processor.processBlock (shortBlock, midi);
    EXPECT_EQ (allocations.get(), 0u);
}

// A re-prepare, or a release and a prepare, starts from silence: nothing heard
// before, not even in the longest model's partitions, reaches what plays next.
TEST_F (ModelStage, ReprepareLeavesNoTraceOfEarlierAudio)
{
    const auto file = writeLongestModel (modelFolder().getChildFile ("longest.tonemodel"), 0.0f);

    for (const bool release : { false, true })
    {
        LumivelleProcessor processor (file);
        ASSERT_TRUE (processor.hasToneModel());
        processor.prepareToPlay (sampleRate, blockSize);
        // One second of noise fills the model's history before the re-prepare.
        harness::renderInBlocks (processor, noise (48000, 5), blockSize);

        if (release)
            processor.releaseResources();
        processor.prepareToPlay (sampleRate, blockSize);
        juce::AudioBuffer<float> silence (2, 96000);
        silence.clear();
        // Two seconds of silence. Any earlier audio still held anywhere in the model would make
        // the magnitude non-zero.
        const auto after = harness::renderInBlocks (processor, silence, blockSize);
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ (after.getMagnitude (c, 0, after.getNumSamples()), 0.0f) << "release " << release;
    }
}
