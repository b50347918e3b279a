/*
 * Turns factory preset files into the states hosts will list, checking each one strictly first.
 * readFactoryPresets passes each file to readFactoryPreset. That function parses the file, applies
 * it to a fresh processor's parameters, checks the PARAM children against parameterSpecs and saves
 * the processor's state; the label and slug come from the file name. The first file that fails, or
 * two files sharing a slug, stops the whole read with an error and an empty list.
 */
#include "FactoryStates.h"

#include "core/Parameters.h"
#include "core/PluginProcessor.h"
#include "core/state/NumberText.h"
#include "core/state/StateRestore.h"
#include "presets/PresetStore.h"

#include <cmath>

namespace
{
// Searches the specs one by one and returns null for an unknown id.
const ParameterSpec* findSpec (const juce::String& id)
{
    for (const auto& spec : parameterSpecs)
        if (id == spec.id)
            return &spec;
    return nullptr;
}

// Decimal notation as the plug-in writes it: JUCE's reader takes any other
// text for 0, which for many parameters is a valid value.
bool isNumberText (const juce::String& text)
{
    // Accepts an optional sign, digits with an optional point and more digits, and an optional
    // exponent with its own sign, followed by nothing else. So "1.", ".5" and "-2e3" pass, while
    // "", ".", "1e" and "4 " do not.
    auto rest = text.getCharPointer();
    // Counts digits while moving the shared pointer past them.
    const auto digits = [&rest]
    {
        int count = 0;
        for (; rest.isDigit(); ++rest)
            ++count;
        return count;
    };

    if (*rest == '-' || *rest == '+')
        ++rest;
    auto mantissaDigits = digits();
    if (*rest == '.')
    {
        ++rest;
        mantissaDigits += digits();
    }
    // At least one digit is needed before or after the point, which refuses "." and "+" alone.
    if (mantissaDigits == 0)
        return false;
    if (*rest == 'e' || *rest == 'E')
    {
        ++rest;
        if (*rest == '-' || *rest == '+')
            ++rest;
        if (digits() == 0)
            return false;
    }
    return rest.isEmpty();
}

// Why the PARAM children do not set every parameter once to a number inside
// its range, or empty. The plug-in would load such a file all the same,
// quietly keeping defaults; a factory preset must say what it means.
juce::String whyParametersAreBroken (const juce::XmlElement& state)
{
    juce::StringArray named;

    // PARAM children are checked in order, and the first problem found is returned.
    for (const auto* param : state.getChildWithTagNameIterator ("PARAM"))
    {
        const auto id = param->getStringAttribute ("id");
        const auto* spec = findSpec (id);
        if (spec == nullptr)
            return "it names a parameter that does not exist: \"" + id + "\"";
        if (named.contains (id))
            return "it sets " + id + " twice";
        named.add (id);

        const auto text = param->getStringAttribute ("value");
        const auto value = readNumber (text);
        // Both tests are needed: text-shape checking refuses what readNumber could read as 0, and
        // isfinite refuses infinities and NaN. The range check includes both ends.
        if (! isNumberText (text) || ! std::isfinite (value) || value < spec->start || value > spec->end)
            return id + " has the value \"" + text + "\", not a number from " + juce::String (spec->start) + " to "
                   + juce::String (spec->end);
    }

    // Once every named parameter passes, each spec must also have been named.
    for (const auto& spec : parameterSpecs)
        if (! named.contains (spec.id))
            return "it gives no value for " + juce::String (spec.id);

    return {};
}

juce::MemoryBlock stateOf (LumivelleProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

// A processor without a tone model: the state does not depend on one, and
// the builder's own model file stays unread.
std::unique_ptr<LumivelleProcessor> freshProcessor()
{
    return std::make_unique<LumivelleProcessor> (juce::File {});
}

juce::String readFactoryPreset (const juce::File& file, HostPreset& preset)
{
    juce::String whyRefused;
    // When the result is null, whyRefused has been filled in with the reason.
    const auto xml = parseStateFile (file, &whyRefused);
    if (xml == nullptr)
        return "is refused: " + whyRefused;

    const auto processor = freshProcessor();
    // Applying the file first separates files with another root element from valid states with
    // broken parameters.
    if (! PresetStore::applyStateXml (processor->parameters, xml.get()))
        return "is not a Lumivelle state (its root element is <" + xml->getTagName() + ">)";
    if (const auto why = whyParametersAreBroken (*xml); why.isNotEmpty())
        return "is broken: " + why;

    // The slug is checked only after the preset is filled; "default" is kept for defaultPreset
    // alone.
    preset = { hostLabelFor (file), slugFor (file), stateOf (*processor) };
    if (preset.slug.isEmpty())
        return "has no letter or digit in its name";
    if (preset.slug == defaultPresetSlug)
        return "is named like the defaults, which every host list already has";
    return {};
}
} // namespace

HostPreset defaultPreset()
{
    // The processor is untouched, so its saved state holds every default.
    return { "Default", defaultPresetSlug, stateOf (*freshProcessor()) };
}

FactoryPresets readFactoryPresets (const juce::Array<juce::File>& factoryFiles)
{
    FactoryPresets result;

    for (const auto& file : factoryFiles)
    {
        HostPreset preset;
        if (const auto error = readFactoryPreset (file, preset); error.isNotEmpty())
            return { {}, "factory preset " + file.getFullPathName() + " " + error };

        // Each new slug is compared with every earlier one. For example, "Small Church.xml" and
        // "small-church.xml" would both become "small-church".
        for (const auto& earlier : result.presets)
            if (earlier.slug == preset.slug)
                return { {},
                         "factory presets " + file.getFullPathName() + " and \"" + earlier.label
                             + "\" would get the same identifier \"" + preset.slug + "\"" };

        result.presets.push_back (std::move (preset));
    }

    return result;
}

juce::String hostLabelFor (const juce::File& factoryFile)
{
    // Splits on spaces and drops empty tokens, so runs of spaces make no empty words. For example,
    // "SMALL  church" becomes "Small Church".
    auto words = juce::StringArray::fromTokens (factoryFile.getFileNameWithoutExtension(), " ", "");
    words.removeEmptyStrings();

    for (auto& word : words)
        word = word.substring (0, 1).toUpperCase() + word.substring (1).toLowerCase();

    return words.joinIntoString (" ");
}

juce::String slugFor (const juce::File& factoryFile)
{
    juce::String slug;

    // Keeps ASCII letters and digits, lower-cased. Any run of other characters becomes one dash,
    // and no dash leads. For example, "  Hall (Large)!" gives "hall-large-", which is trimmed to
    // "hall-large". A name with no ASCII letter or digit gives an empty slug.
    for (const auto c : factoryFile.getFileNameWithoutExtension().toLowerCase())
    {
        if (juce::CharacterFunctions::isLetterOrDigit (c) && c < 128)
            slug << juce::String::charToString (c);
        else if (slug.isNotEmpty() && ! slug.endsWithChar ('-'))
            slug << "-";
    }

    return slug.trimCharactersAtEnd ("-");
}
