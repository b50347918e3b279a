/*
 * Completes an LV2 bundle that JUCE's LV2 helper has already written. It reads manifest.ttl,
 * dsp.ttl and ui.ttl, edits each in memory, adds presets.ttl and description.ttl, and writes all
 * five back. Each edit checks that the text is as expected and, if not, returns an error naming
 * the file; nothing is written unless all three edits succeed. The Turtle is built by joining
 * strings, with quoted escaping literals and juceTerm forming terms under the plug-in URI. An
 * empty returned string means success.
 */
#include "Lv2Bundle.h"

#include "core/ParameterDescriptions.h"

#include <map>

namespace
{
const juce::String pluginUri (JucePlugin_LV2URI);

// What a reader of a host's plug-in list learns about the plug-in.
constexpr const char* pluginComment =
    "A stereo plate reverb. Pre-delay, Color, Lift and Glow (how long lows and highs ring) and Width shape the "
    "plate; a high-pass, a bell and a low-pass shape the reverberated signal; a ducked dry/wet mix gives the output, "
    "2 dB above the input. A tone model, when one is installed in the user's folder "
    "(~/.config/Lumivelle/BrellTransformerModeling.tonemodel), shapes the mono sum of the input, and the dry signal "
    "is then that mono output too. The tone model is read from that folder, not from the session: a session sounds "
    "different on a machine without it.";

// The package's licence (see its copyright file).
constexpr const char* licenceUri = "http://spdx.org/licenses/GPL-3.0-only";

// A unit missing from this map makes at() throw in descriptionTtl.
const std::map<ParameterUnit, const char*> unitTerms {
    { ParameterUnit::seconds, "units:s" },  { ParameterUnit::milliseconds, "units:ms" },
    { ParameterUnit::hertz, "units:hz" },   { ParameterUnit::decibels, "units:db" },
    { ParameterUnit::percent, "units:pc" }, { ParameterUnit::coefficient, "units:coef" },
};

juce::String quoted (const juce::String& text)
{
    // Backslashes are escaped before quotes, so the backslashes added for quotes are not doubled;
    // for example, a"b becomes "a\"b".
    return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
}

juce::String uriRef (const juce::String& uri)
{
    return "<" + uri + ">";
}

// JUCE's own names for what it writes into dsp.ttl and manifest.ttl.
juce::String juceTerm (const juce::String& name)
{
    return uriRef (pluginUri + ":" + name);
}

struct BundleFile
{
    juce::String name, text;
};

// --- presets.ttl and the manifest's list of presets -----------------------------

juce::String presetsTtl (const std::vector<HostPreset>& presets)
{
    // Declares the property that carries the state, then one preset per entry, with the state as
    // base64 text of its memory block.
    juce::String ttl;
    ttl << "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
           "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
           "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
           "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
           "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n"
        << juceTerm ("StateString")
        << "\n"
           "\ta rdf:Property ;\n"
           "\trdfs:label \"state\" ;\n"
           "\trdfs:comment \"The plug-in's whole state, as its state interface saves and restores it.\" .\n";

    // JUCE's state interface keeps the state as text in its own base64 form.
    for (const auto& preset : presets)
        ttl << "\n"
            << uriRef (lv2PresetUri (preset)) << "\n\ta pset:Preset ;\n\tlv2:appliesTo " << uriRef (pluginUri)
            << " ;\n\trdfs:label " << quoted (preset.label) << " ;\n\tstate:state [\n\t\t" << juceTerm ("StateString")
            << " " << quoted (preset.state.toBase64Encoding()) << "\n\t] .\n";

    return ttl;
}

juce::String manifestPresetList (const std::vector<HostPreset>& presets)
{
    juce::String ttl;
    ttl << "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
           "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
           "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n\n"
        << uriRef (pluginUri) << "\n\trdfs:seeAlso <description.ttl> .\n";

    // Each preset's entry points hosts to presets.ttl, where its state is.
    for (const auto& preset : presets)
        ttl << "\n"
            << uriRef (lv2PresetUri (preset)) << "\n\ta pset:Preset ;\n\tlv2:appliesTo " << uriRef (pluginUri)
            << " ;\n\trdfs:label " << quoted (preset.label) << " ;\n\trdfs:seeAlso <presets.ttl> .\n";

    return ttl;
}

// The entry JUCE 7's helper writes for the processor's one program: a
// "Default" that only selects program 0, which changes nothing.
juce::String juceProgramPresetEntry()
{
    // This must match the helper's text exactly, since replaceOnce looks for it as it stands.
    return juceTerm ("preset1") + "\n\ta pset:Preset ;\n\tlv2:appliesTo " + uriRef (pluginUri)
           + " ;\n\trdfs:label \"Default\" ;\n\tstate:state [ " + juceTerm ("Program") + " \"0\"^^xsd:int ; ] .\n";
}

// --- description.ttl ------------------------------------------------------------------

juce::String descriptionTtl()
{
    juce::String ttl;
    ttl << "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
           "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
           "@prefix pg:    <http://lv2plug.in/ns/ext/port-groups#> .\n"
           "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
           "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n\n"
        << uriRef (pluginUri) << "\n\ta lv2:ReverbPlugin , doap:Project ;\n\trdfs:comment " << quoted (pluginComment)
        << " ;\n\tdoap:license " << uriRef (licenceUri) << " .\n\n";

    // The audio ports are one stereo pair in and one out, left and right.
    ttl << juceTerm ("input_group_1") << "\n\ta pg:StereoGroup .\n\n"
        << juceTerm ("output_group_1") << "\n\ta pg:StereoGroup ;\n\tpg:source " << juceTerm ("input_group_1")
        << " .\n";

    // One entry per parameter, giving its unit and its description text.
    for (const auto& spec : parameterSpecs)
    {
        const auto& description = descriptionOf (spec.param);
        ttl << "\n"
            << juceTerm (spec.id) << "\n\tunits:unit " << unitTerms.at (description.unit) << " ;\n\trdfs:comment "
            << quoted (description.text) << " .\n";
    }

    return ttl;
}

// --- Edits of JUCE's files ------------------------------------------------------------

// Replaces the one occurrence of `from`. A file that already holds `to`
// instead was completed before and stays as it is.
bool replaceOnce (juce::String& text, const juce::String& from, const juce::String& to)
{
    // Fails when from occurs twice, or when neither from nor to occurs. Text that already holds to
    // counts as done, so running again on a completed bundle succeeds.
    const auto at = text.indexOf (from);
    if (at < 0)
        return text.contains (to);
    if (text.indexOf (at + 1, from) >= 0)
        return false;
    text = text.replaceSection (at, from.length(), to);
    return true;
}

// "<key> <digits> ;" once in the text, with the digits replaced.
bool setNumber (juce::String& text, const juce::String& key, int value)
{
    // The key must occur once, followed by a space, digits and " ;". For example,
    // "lv2:minorVersion 0 ;" with 4 becomes "lv2:minorVersion 4 ;".
    const auto at = text.indexOf (key + " ");
    if (at < 0 || text.indexOf (at + 1, key + " ") >= 0)
        return false;
    const auto digits = at + key.length() + 1;
    auto end = digits;
    while (juce::CharacterFunctions::isDigit (text[end]))
        ++end;
    if (end == digits || ! text.substring (end).startsWith (" ;"))
        return false;
    text = text.replaceSection (digits, end - digits, juce::String (value));
    return true;
}

juce::String notAsJuceWritesIt (const juce::String& file, const juce::String& what)
{
    return file + " is not as JUCE 7's LV2 helper writes it (" + what
           + "): update tools/hostfiles/Lv2Bundle.cpp for this JUCE";
}

juce::String editManifest (juce::String& text, const std::vector<HostPreset>& presets)
{
    // The manifest list replaces JUCE's program preset. Because the default preset takes the
    // preset1 URI, it stands where JUCE's entry was.
    return replaceOnce (text, juceProgramPresetEntry(), manifestPresetList (presets))
               ? juce::String()
               : notAsJuceWritesIt ("manifest.ttl", "neither JUCE's one \"Default\" program preset nor these presets");
}

juce::String editDsp (juce::String& text, Lv2Version version)
{
    if (! setNumber (text, "lv2:minorVersion", version.minor) || ! setNumber (text, "lv2:microVersion", version.micro))
        return notAsJuceWritesIt ("dsp.ttl", "one lv2:minorVersion and one lv2:microVersion");
    // description.ttl adds statements to these two port groups, so both must exist.
    for (const auto* group : { "input_group_1", "output_group_1" })
        if (! text.contains (juce::String ("plug:") + group))
            return notAsJuceWritesIt ("dsp.ttl", juce::String ("no port group ") + group);
    return {};
}

// ui:noUserResize is a feature, not extension data, and the options
// interface is extension data, not a feature; JUCE lists both under the
// other term as well.
juce::String editUi (juce::String& text)
{
    // Each edit removes a term from the list where the comment above says it does not belong. Text
    // already edited passes, because it holds the replacement.
    if (! replaceOnce (text, "\t\tui:noUserResize ,\n\t\tui:resize ;\n", "\t\tui:resize ;\n"))
        return notAsJuceWritesIt ("ui.ttl", "ui:noUserResize in its extension data");
    if (! replaceOnce (text, " ,\n\t\topts:interface ,\n\t\topts:options ;\n", " ,\n\t\topts:options ;\n"))
        return notAsJuceWritesIt ("ui.ttl", "opts:interface among its optional features");
    return {};
}

juce::String readBundleFile (const juce::File& bundle, const juce::String& name, juce::String& text)
{
    const auto file = bundle.getChildFile (name);
    if (! file.existsAsFile())
        return "no " + name + " in " + bundle.getFullPathName() + " (run JUCE's LV2 helper first)";
    text = file.loadFileAsString();
    return {};
}
} // namespace

juce::String lv2PresetUri (const HostPreset& preset)
{
    // The default keeps JUCE's preset1 URI; other presets go under /presets/ with their slug.
    if (preset.slug == defaultPresetSlug)
        return pluginUri + ":preset1";
    return pluginUri + "/presets/" + preset.slug;
}

juce::String completeLv2Bundle (const juce::File& bundle, const std::vector<HostPreset>& presets, Lv2Version version)
{
    // The minor version must be even and positive, and the micro version not negative, so 2.0
    // passes while 1.3 and 0.5 are refused.
    if (version.minor <= 0 || version.minor % 2 != 0 || version.micro < 0)
        return "LV2 version " + juce::String (version.minor) + "." + juce::String (version.micro)
               + " is not a release version (the minor version must be even and above 0)";
    if (presets.empty() || presets.front().slug != defaultPresetSlug)
        return "the defaults must come first among the presets";

    // The order is fixed: indices 0, 1 and 2 are used for the edits below.
    std::vector<BundleFile> files { { "manifest.ttl", {} }, { "dsp.ttl", {} }, { "ui.ttl", {} } };
    for (auto& file : files)
        if (const auto error = readBundleFile (bundle, file.name, file.text); error.isNotEmpty())
            return error;

    // All three edits run on the in-memory text first, and any error stops before anything is
    // written.
    for (const auto& error :
         { editManifest (files[0].text, presets), editDsp (files[1].text, version), editUi (files[2].text) })
        if (error.isNotEmpty())
            return error;

    files.push_back ({ "presets.ttl", presetsTtl (presets) });
    files.push_back ({ "description.ttl", descriptionTtl() });

    for (const auto& file : files)
        if (! bundle.getChildFile (file.name).replaceWithText (file.text, false, false, "\n"))
            return "cannot write " + bundle.getChildFile (file.name).getFullPathName();

    return {};
}
