#pragma once

#include "core/Parameters.h"
#include "core/PluginProcessor.h"
#include "tests/fuzz/FuzzSupport.h"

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
} // namespace fuzzchecks
