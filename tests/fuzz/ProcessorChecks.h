#pragma once

#include "core/Parameters.h"
#include "core/PluginProcessor.h"
#include "presets/PresetStore.h"
#include "tests/fuzz/FuzzSupport.h"

#include <array>
#include <cmath>

// Invariants every fuzzed state or preset must leave the processor in.
namespace fuzzchecks
{
inline void checkParametersInRange (LumivelleProcessor& processor)
{
    for (const auto& spec : parameterSpecs)
    {
        const auto value = processor.parameters.getRawParameterValue (spec.id)->load();
        fuzzCheck (std::isfinite (value) && value >= spec.start && value <= spec.end, "parameter outside its range");
    }
}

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

// The processor every run starts from: default parameters and a freshly
// prepared chain, so a finding replays on its own.
//
// Preparing clears about a second of delay lines, which costs more than
// parsing an input, and most mutated inputs are refused before they change
// anything. So the chain is prepared again only after it has processed audio,
// and audio is checked only when an input was taken and moved a parameter
// off its default: a processor left at its defaults repeats the case the
// first check covered.
class FreshProcessor
{
public:
    static constexpr int block = 64;

    FreshProcessor()
    {
        PresetStore::resetToDefaults (processor);
        processor.prepareToPlay (48000.0, block);
        for (size_t i = 0; i < parameterSpecs.size(); ++i)
            defaults[i] = rawValue (i);
        checkOutputSound (processor, buffer, midi);
        startFromDefaults();
    }

    void startFromDefaults()
    {
        PresetStore::resetToDefaults (processor);
        if (chainUsed)
            processor.prepareToPlay (48000.0, block);
        chainUsed = false;
        stateAtStart = processor.parameters.state;
    }

    // Whether a restore since startFromDefaults() took the input: a refused
    // one leaves the parameter tree in place.
    bool stateReplaced() const { return processor.parameters.state != stateAtStart; }

    void checkSound()
    {
        checkParametersInRange (processor);
        if (! stateReplaced() || atDefaults())
            return;
        checkOutputSound (processor, buffer, midi);
        chainUsed = true;
    }

    LumivelleProcessor processor { juce::File() }; // no tone model

private:
    float rawValue (size_t index) { return processor.parameters.getRawParameterValue (parameterSpecs[index].id)->load(); }

    bool atDefaults()
    {
        for (size_t i = 0; i < parameterSpecs.size(); ++i)
            if (rawValue (i) != defaults[i])
                return false;
        return true;
    }

    std::array<float, parameterSpecs.size()> defaults {};
    juce::AudioBuffer<float> buffer { 2, block };
    juce::MidiBuffer midi;
    juce::ValueTree stateAtStart;
    bool chainUsed = true;
};
} // namespace fuzzchecks
