/*
 * Gives the audio thread one consistent copy of every parameter per block. The constructor points
 * each slot at the tree's atomic raw value and fills it with the default. read copies, checks and
 * clamps the values, and plate() and equaliser() turn them into stage settings.
 */
#include "core/ParameterSnapshot.h"

#include <cmath>

ParameterSnapshot::ParameterSnapshot (juce::AudioProcessorValueTreeState& tree)
{
    for (size_t i = 0; i < parameterSpecs.size(); ++i)
    {
        sources[i] = tree.getRawParameterValue (parameterSpecs[i].id);
        jassert (sources[i] != nullptr);
        values[i] = parameterSpecs[i].defaultValue;
    }
}

void ParameterSnapshot::read() noexcept
{
    for (size_t i = 0; i < sources.size(); ++i)
    {
        const auto value = sources[i]->load (std::memory_order_relaxed);
        // Out-of-range values are clamped: a Fly of 15 becomes 12.
        if (std::isfinite (value))
            values[i] = juce::jlimit (parameterSpecs[i].start, parameterSpecs[i].end, value);
    }
}

DattorroPlate::Settings ParameterSnapshot::plate() const noexcept
{
    const auto& v = *this;
    // Percent parameters go to the plate divided by 100 (a Lift of 50 becomes 0.5), while Fly and
    // pre-delay pass through in their own units.
    return { v[Param::fly],
             v[Param::reverbLift] / 100.0f,
             v[Param::reverbGlow] / 100.0f,
             v[Param::reverbBandwidth] / 100.0f,
             v[Param::reverbPreDelay],
             v[Param::reverbWidth] / 100.0f };
}

OutputEQ::Settings ParameterSnapshot::equaliser() const noexcept
{
    const auto& v = *this;
    return { v[Param::reverbHighPass], v[Param::eqLowMidFreq], v[Param::eqLowMidGain], v[Param::eqLowMidQ],
             v[Param::eqLowPassFreq] };
}
