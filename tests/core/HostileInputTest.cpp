#include "core/Parameters.h"
#include "core/PluginProcessor.h"
#include "core/state/StateRestore.h"
#include "tests/support/ProcessorHarness.h"
#include "tests/support/SmallStack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr double sampleRate = 48000.0;

float peakOf (const juce::AudioBuffer<float>& buffer)
{
    float peak = 0.0f;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            peak = std::max (peak, std::abs (buffer.getSample (c, i)));
    return peak;
}

enum class Shape
{
    noise,
    dc,
    square,
    impulses
};

juce::AudioBuffer<float> signal (Shape shape, float peak, int samples)
{
    auto buffer = harness::makeNoise (2, samples, peak, 7);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < samples; ++i)
        {
            if (shape == Shape::dc)
                buffer.setSample (c, i, peak);
            else if (shape == Shape::square)
                buffer.setSample (c, i, (i / 60) % 2 == 0 ? peak : -peak);
            else if (shape == Shape::impulses)
                buffer.setSample (c, i, i % 997 == 0 ? peak : 0.0f);
        }
    return buffer;
}

void setRaw (LumivelleProcessor& processor, const char* id, float value)
{
    processor.parameters.getRawParameterValue (id)->store (value);
}
} // namespace

// The wet path's level followers stop at zero far above full scale, so no
// level, shape or setting can push the tank or the duck past their range.
// The bound: the dry path gives 1.26 x the input at most; the wet path,
// with the longest tail, settles well below 4 x the input's peak.
TEST (HostileInput, AnyFiniteLevelStaysFiniteAndBounded)
{
    constexpr float bound = 6.0f;
    const float levelsDb[] = { 0.0f, 18.0f, 24.0f, 60.0f, 120.0f };
    const std::pair<const char*, float> extremes[][3] = {
        { { "fly", 12.0f }, { "dry_wet", 100.0f }, { "reverb_width", 100.0f } },
        { { "fly", 0.3f }, { "dry_wet", 50.0f }, { "reverb_width", 0.0f } },
        { { "fly", 12.0f }, { "reverb_glow", 100.0f }, { "eq_lm_gain", 12.0f } },
    };

    for (const auto shape : { Shape::noise, Shape::dc, Shape::square, Shape::impulses })
        for (const auto levelDb : levelsDb)
            for (const auto& settings : extremes)
                for (const int block : { 1, 64, 4096, 65536 })
                {
                    LumivelleProcessor processor (juce::File {});
                    for (const auto& [id, value] : settings)
                        harness::setParameter (processor, id, value);
                    processor.prepareToPlay (sampleRate, block);

                    const auto peak = juce::Decibels::decibelsToGain (levelDb);
                    const auto input = signal (shape, peak, 24000);
                    const auto output = harness::renderInBlocks (processor, input, block);

                    SCOPED_TRACE (testing::Message() << "shape " << (int) shape << ", " << levelDb << " dBFS, block "
                                                     << block << ", settings " << settings[0].second);
                    ASSERT_TRUE (harness::allFinite (output));
                    EXPECT_LE (peakOf (output), bound * peak);
                }
}

// A raw value that is not finite is never used: the block runs with the
// last good value, so the output is that of a host that never sent it.
// One beyond its parameter's range runs as the range's end.
TEST (HostileInput, NonFiniteParameterValuesKeepTheLastGoodValue)
{
    constexpr int block = 256;
    const auto input = harness::makeNoise (2, block * 12, 0.5f, 3);
    const float badValues[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity() };

    const auto render = [&] (const char* poisonedId, float badValue)
    {
        LumivelleProcessor processor (juce::File {});
        harness::setParameter (processor, "eq_lm_gain", 6.0f);
        processor.prepareToPlay (sampleRate, block);
        auto audio = input;
        juce::MidiBuffer midi;
        for (int start = 0, index = 0; start < audio.getNumSamples(); start += block, ++index)
        {
            const auto* parameter = processor.parameters.getParameter (poisonedId);
            const auto good =
                dynamic_cast<const juce::RangedAudioParameter*> (parameter)->convertFrom0to1 (parameter->getValue());
            if (index == 4)
                setRaw (processor, poisonedId, badValue);
            juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), 2, start, block);
            processor.processBlock (view, midi);
            if (index == 4)
                setRaw (processor, poisonedId, good);
            // A move right after the bad block: a bad stored setting would
            // block or distort this redesign.
            if (index == 6)
                harness::setParameter (processor, ParameterIDs::eqLowMidFreq, 2000.0f);
        }
        return audio;
    };

    const auto clean = render (ParameterIDs::fly, 3.0f);
    for (const auto& spec : parameterSpecs)
    {
        for (const auto bad : badValues)
        {
            SCOPED_TRACE (testing::Message() << spec.id << " = " << bad);
            const auto poisoned = render (spec.id, bad);
            ASSERT_TRUE (harness::allFinite (poisoned));
            EXPECT_TRUE (harness::bitIdentical (poisoned, clean));
        }

        // A finite raw value beyond the range (found by fuzzing: a width of
        // 1e30 reached the plate) is held to the range's end.
        SCOPED_TRACE (spec.id);
        EXPECT_TRUE (harness::bitIdentical (render (spec.id, 1.0e30f), render (spec.id, spec.end)));
        EXPECT_TRUE (harness::bitIdentical (render (spec.id, -1.0e30f), render (spec.id, spec.start)));
    }
}

// A fault injected through a real path: a tone model at the loader's gain
// limit, fed samples near the top of the float range, makes finite samples
// the plate cannot represent. The block that overflows goes out silent and
// the next one is clean again.
TEST (HostileInput, AStageThatGoesNonFiniteRecoversWithinOneBlock)
{
    const auto modelFile =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("huge-weight.tonemodel");
    modelFile.replaceWithText (R"({"version": "0.7.0", "architecture": "Linear",
        "config": {"receptive_field": 1, "bias": false}, "weights": [10000]})");

    LumivelleProcessor processor (modelFile);
    ASSERT_TRUE (processor.hasToneModel());
    harness::setParameter (processor, "dry_wet", 50.0f);
    processor.prepareToPlay (sampleRate, 512);
    juce::MidiBuffer midi;

    // The wet path overflows once the pre-delay has passed; until then the
    // blocks carry the huge dry signal.
    int loudBlocks = 0;
    for (; loudBlocks < 16; ++loudBlocks)
    {
        juce::AudioBuffer<float> overflow (2, 512);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (overflow.getWritePointer (c), 3.3e34f, 512);
        processor.processBlock (overflow, midi);
        ASSERT_TRUE (harness::allFinite (overflow));
        if (peakOf (overflow) == 0.0f)
            break;
    }
    EXPECT_LT (loudBlocks, 16) << "nothing overflowed";

    // Quiet input after the fault: the weight keeps it far below overflow.
    for (int block = 0; block < 8; ++block)
    {
        auto next = harness::makeNoise (2, 512, 1.0e-36f, block);
        processor.processBlock (next, midi);
        SCOPED_TRACE (block);
        ASSERT_TRUE (harness::allFinite (next));
        EXPECT_GT (peakOf (next), 0.0f);
    }
    modelFile.deleteFile();
}

// The guard's work is counted, so a render it silenced can be told from a
// quiet one. Input at the edge of the float range overflows the chain in
// some blocks (which ones depends on the glides and the tank's state); every
// block that comes out silent from loud input is one the guard silenced.
TEST (HostileInput, TheOutputGuardCountsTheBlocksItSilences)
{
    LumivelleProcessor processor (juce::File {});
    harness::setParameter (processor, "dry_wet", 50.0f);
    processor.prepareToPlay (sampleRate, 512);
    juce::MidiBuffer midi;

    std::uint32_t silentBlocks = 0;
    for (int block = 0; block < 12; ++block)
    {
        auto audio = harness::makeNoise (2, 512, 0.5f, block);
        if (block >= 2 && block < 6)
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill (audio.getWritePointer (c), std::numeric_limits<float>::max(), 512);
        processor.processBlock (audio, midi);
        ASSERT_TRUE (harness::allFinite (audio));
        silentBlocks += peakOf (audio) == 0.0f ? 1u : 0u;
        SCOPED_TRACE (block);
        ASSERT_EQ (processor.getSilencedBlockCount(), silentBlocks);
    }
    EXPECT_GE (silentBlocks, 1u);
}

// JUCE's XML reader recurses once per level: deep text must be refused
// before it, even on the small stack of a host's loading thread.
TEST (HostileInput, DeepOrOversizedStateIsRefusedOnASmallStack)
{
    const auto frame = [] (const std::string& text)
    {
        juce::MemoryOutputStream out;
        out.write ("VC2!", 4);
        out.writeInt (static_cast<int> (text.size() + 1));
        out.write (text.data(), text.size());
        out.writeByte (0);
        return out.getMemoryBlock();
    };
    const auto nested = [] (int levels)
    {
        std::string text = R"(<LUMIVELLE_STATE><PARAM id="fly" value="9.0"/>)";
        for (int i = 1; i < levels; ++i)
            text += "<a>";
        for (int i = 1; i < levels; ++i)
            text += "</a>";
        return text + "</LUMIVELLE_STATE>";
    };
    const auto padded = [] (std::size_t bytes)
    {
        const std::string body = R"(<LUMIVELLE_STATE><PARAM id="fly" value="9.0"/>)";
        return body + std::string (bytes - body.size() - 18, ' ') + "</LUMIVELLE_STATE>";
    };

    const std::pair<std::string, bool> cases[] = {
        { nested (64), true },
        { nested (65), false },
        { nested (200000), false },
        { padded (maxStateTextBytes), true },
        { padded (maxStateTextBytes + 1), false },
    };

    runOnSmallStack (
        [&]
        {
            for (const auto& [text, accepted] : cases)
            {
                LumivelleProcessor processor (juce::File {});
                const auto bytes = frame (text);
                processor.setStateInformation (bytes.getData(), static_cast<int> (bytes.getSize()));
                EXPECT_EQ (processor.parameters.getRawParameterValue ("fly")->load(), accepted ? 9.0f : 3.0f)
                    << text.size() << " bytes";
            }
        });
}

// A model file at the default path is read in the constructor, on the
// host's thread: a hostile one leaves the plug-in without its tone stage.
TEST (HostileInput, DeeplyNestedModelFileLeavesNoToneStage)
{
    const auto modelFile = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("deep.tonemodel");
    modelFile.replaceWithText (juce::String::repeatedString ("[", 300000) + juce::String::repeatedString ("]", 300000));

    runOnSmallStack (
        [&]
        {
            LumivelleProcessor processor (modelFile);
            EXPECT_FALSE (processor.hasToneModel());
        });
    modelFile.deleteFile();
}
