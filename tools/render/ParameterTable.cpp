/*
 * Builds the parameter help text from parameterSpecs and their descriptions: one padded line per
 * parameter with its range and default, followed by the description wrapped to 60 characters under
 * a 20-space indent.
 */
#include "ParameterTable.h"

#include "core/ParameterDescriptions.h"

namespace
{
// "0.3", "12", "20000": as few digits as the value needs.
juce::String number (float value)
{
    return juce::String (value);
}

// Words in lines of at most `width` characters, each line indented.
juce::String wrapped (const juce::String& text, int indent, int width)
{
    juce::String result, line;
    for (const auto& word : juce::StringArray::fromTokens (text, " ", ""))
    {
        // A word longer than width still gets a line to itself, which then exceeds width; the
        // first word never triggers a break, because line is empty.
        if (line.isNotEmpty() && line.length() + 1 + word.length() > width)
        {
            result << juce::String().paddedRight (' ', indent) << line << "\n";
            line.clear();
        }
        line << (line.isEmpty() ? "" : " ") << word;
    }
    // The last line is always written, so empty text yields one indented empty line.
    return result + juce::String().paddedRight (' ', indent) + line + "\n";
}

juce::String withUnit (float value, ParameterUnit unit)
{
    const juce::String symbol (unitSymbol (unit));
    // The percent symbol follows the number directly, any other symbol after a space, and an empty
    // symbol adds nothing.
    return number (value) + (symbol.isEmpty() ? "" : (unit == ParameterUnit::percent ? symbol : " " + symbol));
}
} // namespace

juce::String ParameterTable::describe()
{
    juce::String text;
    for (const auto& spec : parameterSpecs)
    {
        const auto& description = descriptionOf (spec.param);
        // The start value is written without a unit, the end and the default with it.
        text << "  " << juce::String (spec.id).paddedRight (' ', 18) << spec.name << ": " << number (spec.start)
             << " to " << withUnit (spec.end, description.unit) << ", default "
             << withUnit (spec.defaultValue, description.unit) << ".\n"
             << wrapped (description.text, 20, 60);
    }
    return text;
}
