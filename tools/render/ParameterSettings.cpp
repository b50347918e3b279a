/*
 * Turns state files and id=value text into parameter changes. A state file is parsed by the
 * plug-in's guarded reader and must have the expected root tag before it replaces the parameter
 * state. A single setting is parsed as a number, clamped to the parameter's range and set in
 * normalised form.
 */
#include "ParameterSettings.h"

#include "core/Parameters.h"
#include "core/state/StateRestore.h"

#include <cmath>
#include <cstdlib>

namespace ParameterSettings
{
juce::String applyStateFile (juce::AudioProcessorValueTreeState& tree, const juce::File& file)
{
    if (! file.existsAsFile())
        return "state file not found: " + file.getFullPathName();

    // The same guarded reader as the plug-in's: a hostile file must not
    // hang or crash the tool either.
    juce::String whyRefused;
    const auto xml = parseStateFile (file, &whyRefused);

    // The refusal reason reaches the message through whyRefused, which parseStateFile is given.
    if (xml == nullptr)
        return "state file is refused (" + whyRefused + "): " + file.getFullPathName();

    // The root tag is compared without regard to case.
    if (! xml->getTagName().equalsIgnoreCase (stateType))
        return "state file's root element is <" + xml->getTagName() + ">, expected <" + stateType
               + ">: " + file.getFullPathName();

    replaceParameterState (tree, juce::ValueTree::fromXml (*xml));
    return {};
}

juce::String applySetting (juce::AudioProcessorValueTreeState& tree, const juce::String& id,
                           const juce::String& valueText, juce::String& warning)
{
    auto* parameter = tree.getParameter (id);

    if (parameter == nullptr)
        return "unknown parameter \"" + id + "\"; valid IDs: " + listParameterIDs (tree);

    const auto text = valueText.trim();
    char* end = nullptr;
    // The whole trimmed text must be consumed: "0.3x" leaves end on "x" and is refused, as are
    // empty text and any value that is not finite.
    const auto value = std::strtod (text.toRawUTF8(), &end);

    if (text.isEmpty() || *end != '\0' || ! std::isfinite (value))
        return "malformed value for " + id + ": \"" + valueText + "\" (expected a number)";

    // Compared as float: the range ends are floats, so "0.3" is in range.
    const auto& range = tree.getParameterRange (id);
    const auto requested = static_cast<float> (value);
    // E.g. a range of 0..100 given "150" sets 100 and reports it in warning; the value is still
    // applied.
    const auto clamped = juce::jlimit (range.start, range.end, requested);

    if (clamped != requested)
        warning = id + "=" + text + " is outside " + juce::String (range.start) + ".." + juce::String (range.end)
                  + ", using " + juce::String (clamped);

    // convertTo0to1 maps the clamped value into the normalised form that the parameter object
    // takes.
    parameter->setValueNotifyingHost (range.convertTo0to1 (clamped));
    return {};
}

juce::String listParameterIDs (const juce::AudioProcessorValueTreeState&)
{
    juce::StringArray ids;
    // IDs are listed in parameterSpecs order, separated by commas.
    for (const auto& spec : parameterSpecs)
        ids.add (spec.id);
    return ids.joinIntoString (", ");
}
} // namespace ParameterSettings
