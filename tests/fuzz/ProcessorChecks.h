#pragma once

#include "core/Parameters.h"
#include "core/PluginProcessor.h"
#include "presets/PresetStore.h"
#include "tests/fuzz/FuzzSupport.h"

#include <array>
#include <atomic>
#include <cmath>

// Invariants every fuzzed state or preset must leave the processor in.
namespace fuzzchecks
{
// A few blocks of full-scale noise: whatever was restored, the output stays
// finite and bounded.
inline void checkOutputSound (LumivelleProcessor& processor, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::Random random (1);
    for (int run = 0; run < 8; ++run)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);
        processor.processBlock (buffer, midi);
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                fuzzCheck (std::abs (buffer.getSample (c, i)) < 1000.0f, "output not finite or far out of bounds");
    }
}

// The processor every run starts from: default parameters, and a chain
// prepared after the restore, as a host does when it loads a session, so a
// finding replays on its own.
//
// Preparing clears about a second of delay lines, which costs more than
// parsing an input, and most mutated inputs are refused before they change
// anything. So audio is checked only when an input was taken and moved a
// parameter off its default: a processor left at its defaults repeats the
// case the first check covered.
class FreshProcessor
{
public:
    static constexpr int block = 64;
    using Values = std::array<float, parameterSpecs.size()>;

    FreshProcessor()
    {
        for (size_t i = 0; i < parameterSpecs.size(); ++i)
            rawValues[i] = processor.parameters.getRawParameterValue (parameterSpecs[i].id);
        PresetStore::resetToDefaults (processor);
        defaults = currentValues();
        processor.prepareToPlay (48000.0, block);
        checkOutputSound (processor, buffer, midi);
        startFromDefaults();
    }

    void startFromDefaults()
    {
        // JUCE keeps every XML tag name in one process-wide pool, sorted, and
        // sweeps out the unused ones every 30 s. A host restores state a few
        // times a minute; the fuzzer parses thousands of texts of new names a
        // second, and each insertion into the grown pool moves all names after
        // it: runs slowed down until one timed out. Each input starts with
        // the pool swept, as a restore in a host does, and replays alone.
        juce::StringPool::getGlobalPool().garbageCollect();
        if (currentValues() != defaults)
            PresetStore::resetToDefaults (processor);
        stateAtStart = processor.parameters.state;
    }

    // Whether a restore since startFromDefaults() took the input: a refused
    // one leaves the parameter tree in place.
    bool stateReplaced() const { return processor.parameters.state != stateAtStart; }

    Values currentValues() const
    {
        Values values;
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = rawValues[i]->load();
        return values;
    }

    void checkParametersInRange() const
    {
        for (size_t i = 0; i < parameterSpecs.size(); ++i)
        {
            const auto value = rawValues[i]->load();
            fuzzCheck (std::isfinite (value) && value >= parameterSpecs[i].start && value <= parameterSpecs[i].end,
                       "parameter outside its range");
        }
    }

    void checkSound()
    {
        checkParametersInRange();
        if (! stateReplaced() || currentValues() == defaults)
            return;
        processor.prepareToPlay (48000.0, block);
        checkOutputSound (processor, buffer, midi);
    }

    LumivelleProcessor processor { juce::File() }; // no tone model

private:
    std::array<std::atomic<float>*, parameterSpecs.size()> rawValues {};
    Values defaults {};
    juce::AudioBuffer<float> buffer { 2, block };
    juce::MidiBuffer midi;
    juce::ValueTree stateAtStart;
};
} // namespace fuzzchecks
