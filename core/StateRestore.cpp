/*
 * Restores a parameter tree: NaN values are first stripped from the PARAM children, then each
 * ranged parameter the tree does not name gets a child holding its current value, before
 * replaceState installs the result.
 */
#include "core/StateRestore.h"

#include <cmath>

namespace
{
const juce::Identifier idProperty ("id"), valueProperty ("value"), childType ("PARAM");
} // namespace

void dropValuesThatAreNotNumbers (juce::ValueTree& restored)
{
    for (auto child : restored)
        if (child.hasProperty (valueProperty) && std::isnan (static_cast<double> (child.getProperty (valueProperty))))
            child.removeProperty (valueProperty, nullptr);
}

void replaceParameterState (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree restored)
{
    dropValuesThatAreNotNumbers (restored);

    for (auto* parameter : parameters.processor.getParameters())
    {
        const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        // A child with the parameter's id counts as naming it even when its value was just
        // dropped, so that parameter gets its default instead of its current value.
        if (ranged == nullptr || restored.getChildWithProperty (idProperty, ranged->getParameterID()).isValid())
            continue;

        juce::ValueTree child (childType);
        child.setProperty (idProperty, ranged->getParameterID(), nullptr);
        child.setProperty (valueProperty, ranged->convertFrom0to1 (ranged->getValue()), nullptr);
        restored.appendChild (child, nullptr);
    }

    parameters.replaceState (restored);
}
