/*
 * Compares the plug-in's parameters, minus the host's bypass, one by one against the expected
 * table in host order. A count mismatch stops the check before any per-parameter comparison, so
 * table and parameter indices always line up.
 */
#include "ExpectedParameters.h"
#include "HostChecks.h"

#include <cmath>

namespace
{
// The normalised position a host stores for a value: the range's skew as an
// exponent of the linear position.
float normalise (const ExpectedParameter& expected, float value)
{
    // Example: eq_lpf_freq's default 8000 on 20 to 20000 gives a linear position of 7980 / 19980 ≈
    // 0.399, and skew 0.3 raises that to about 0.759; for skew 1 the result stays linear.
    const auto linear = (value - expected.start) / (expected.end - expected.start);
    return std::pow (linear, expected.skew);
}

// JUCE's VST3 client adds a bypass parameter of its own; it is the host's,
// not one of the plug-in's controls.
juce::Array<juce::AudioProcessorParameter*> pluginParameters (juce::AudioPluginInstance& plugin)
{
    auto parameters = plugin.getParameters();
    // Only the first match is removed, so the count check below sees exactly what is left besides
    // the bypass.
    parameters.removeFirstMatchingValue (plugin.getBypassParameter());
    return parameters;
}

void checkParameter (juce::AudioPluginInstance::HostedParameter& parameter, const ExpectedParameter& expected,
                     CheckLog& log)
{
    const juce::String id (expected.id);
    const auto name = parameter.getName (64);
    log.expect (name == expected.name, id + ": name \"" + name + "\", expected \"" + expected.name + "\"");

    const auto hostId = parameter.getParameterID();
    log.expect (hostId == juce::String (expected.hostId),
                id + ": host ID " + hostId + ", expected " + juce::String (expected.hostId));

    // The default and the fresh value are both held to the same normalised target within 1e-5, so
    // an instance that starts anywhere else fails.
    const auto normalisedDefault = normalise (expected, expected.defaultValue);
    log.expect (std::abs (parameter.getDefaultValue() - normalisedDefault) < 1.0e-5f,
                id + ": default " + juce::String (parameter.getDefaultValue(), 7) + ", expected "
                    + juce::String (normalisedDefault, 7));
    log.expect (std::abs (parameter.getValue() - normalisedDefault) < 1.0e-5f,
                id + ": fresh value " + juce::String (parameter.getValue(), 7) + " is not the default");

    // The text is asked for at the default's own normalised value, so the formatting, such as
    // "8000" or "1.00", is checked whatever the current value is.
    const auto text = parameter.getText (parameter.getDefaultValue(), 64);
    log.expect (text == expected.defaultText,
                id + ": default text \"" + text + "\", expected \"" + expected.defaultText + "\"");

    log.expect (parameter.isAutomatable(), id + ": not automatable");
}
} // namespace

void checkParameters (juce::AudioPluginInstance& plugin, CheckLog& log)
{
    const auto parameters = pluginParameters (plugin);

    if (! log.expect (parameters.size() == (int) expectedParameters.size(),
                      juce::String (parameters.size()) + " parameters besides the host's bypass, expected 15"))
        return;

    for (size_t i = 0; i < expectedParameters.size(); ++i)
    {
        // A parameter that is not a HostedParameter has no host ID to compare, so it is logged as
        // a failure and skipped.
        auto* hosted = dynamic_cast<juce::AudioPluginInstance::HostedParameter*> (parameters[(int) i]);

        if (log.expect (hosted != nullptr, "parameter " + juce::String (i) + " is not a hosted parameter"))
            checkParameter (*hosted, expectedParameters[i], log);
    }
}
