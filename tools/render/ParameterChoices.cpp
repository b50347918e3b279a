/*
 * Applies the command line's parameter sources to a value tree, each later source overriding the
 * earlier ones. It also answers whether --set named a parameter, and it builds the one-line
 * summary of values used in titles and settings lines.
 */
#include "ParameterChoices.h"

#include "ParameterSettings.h"
#include "PresetChoice.h"

#include <iostream>

namespace ParameterChoices
{
juce::String apply (juce::AudioProcessorValueTreeState& tree, const RenderOptions& options)
{
    // The first source that fails stops the chain; parameters already changed stay changed.
    if (options.preset.isNotEmpty())
        if (auto error = PresetChoice::apply (tree, options.preset); error.isNotEmpty())
            return error;

    if (options.stateFile != juce::File())
        if (auto error = ParameterSettings::applyStateFile (tree, options.stateFile); error.isNotEmpty())
            return error;

    for (const auto& [id, value] : options.settings)
    {
        juce::String warning;
        // A setting that fails returns at once; a clamped one only warns, and the loop goes on.
        if (auto error = ParameterSettings::applySetting (tree, id, value, warning); error.isNotEmpty())
            return error;
        if (warning.isNotEmpty())
            std::cerr << "lumivelle-render: warning: " << warning << std::endl;
    }
    return {};
}

bool isSet (const RenderOptions& options, const juce::String& parameterID)
{
    // Exact, case-sensitive ID match; naming a parameter more than once still counts as set.
    for (const auto& setting : options.settings)
        if (setting.first == parameterID)
            return true;
    return false;
}

juce::String describe (juce::AudioProcessorValueTreeState& tree)
{
    // Units by the end of the parameter ID; the rest are percentages.
    const auto unitFor = [] (const juce::String& id) -> juce::String
    {
        if (id == "fly")
            return " s";
        if (id.endsWith ("predelay"))
            return " ms";
        if (id.endsWith ("gain"))
            return " dB";
        if (id.endsWith ("_q"))
            return "";
        if (id.endsWith ("freq") || id.endsWith ("_hp"))
            return " Hz";
        return " %";
    };

    juce::StringArray parts;
    // Parameters without an ID are skipped, and names are cut to 32 characters.
    for (auto* parameter : tree.processor.getParameters())
        if (auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            parts.add (withID->getName (32) + " " + withID->getCurrentValueAsText() + unitFor (withID->paramID));
    return parts.joinIntoString (juce::CharPointer_UTF8 (" \xc2\xb7 "));
}
} // namespace ParameterChoices
