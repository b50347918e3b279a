// A small LV2 host for tests: loads only the bundle it is given, restores
// one of the bundle's presets as a host's preset menu does, sets parameters
// with patch:Set messages on the control atom port, and runs a WAV file
// through the plug-in in fixed blocks.
//
//   lv2host BUNDLE_DIR URI IN.wav OUT.wav [--block N] [--preset LABEL ...]
//                                         [--set id=value ...] [--set-at BLOCK id=value ...]
//                                         [--print-announced]
//                                               (presets restored in the order given)
//                                               (values as C reads them: "nan" and "inf" too)
//                                               (prints each "id=value" the plug-in sends in its first block)
//   lv2host --list-presets BUNDLE_DIR URI       prints the label of every preset, one a line
//   lv2host --noise OUT.wav SECONDS RATE        writes a test input
//   lv2host --compare A.wav B.wav TOLERANCE     exits 0 when they match
//   lv2host --finite A.wav                      exits 0 when every sample is finite and one is not 0

#include "FloatWav.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/presets/presets.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
// Prints to stderr and returns exit status 1, so callers can return its result directly.
int fail (const std::string& message)
{
    std::fprintf (stderr, "lv2host: %s\n", message.c_str());
    return 1;
}

// Hands out URIDs in first-seen order from 1, leaving 0 unused as the LV2 URID map requires.
// Mapping the same URI again returns its earlier id, and unmap inverts the mapping by indexing
// names with id - 1.
class UridMap
{
public:
    LV2_URID map (const char* uri)
    {
        // The new id is computed from the size before insertion, so the third distinct URI gets 3;
        // for a known URI emplace keeps the old entry and its id.
        const auto [it, added] = ids.emplace (uri, LV2_URID (ids.size() + 1));
        if (added)
            names.push_back (uri);
        return it->second;
    }
    // Returns null for 0 and for ids never handed out.
    const char* unmap (LV2_URID id) const { return id >= 1 && id <= names.size() ? names[id - 1].c_str() : nullptr; }

    // Static trampolines with the C signatures LV2 expects; the handle is the UridMap itself.
    static LV2_URID mapCallback (LV2_URID_Map_Handle h, const char* uri)
    {
        return static_cast<UridMap*> (h)->map (uri);
    }
    static const char* unmapCallback (LV2_URID_Unmap_Handle h, LV2_URID id)
    {
        return static_cast<UridMap*> (h)->unmap (id);
    }

private:
    std::map<std::string, LV2_URID> ids;
    std::vector<std::string> names;
};

// One patch:Set to send; block defaults to 0, so plain --set values go with the first block.
struct Setting
{
    std::string id;
    float value;
    size_t block = 0; // sent with this block
};

// The generator is seeded, so the file is identical on every run. Samples alternate quarter-second
// stretches of noise and silence: at 48000 Hz, frames 0 to 11999 are noise and frames 12000 to
// 23999 are silent. The two channels draw values from the generator in turn, so they differ.
int writeNoise (const std::string& path, double seconds, double rate)
{
    FloatWav wav;
    wav.channels = 2;
    wav.sampleRate = rate;
    std::mt19937 random (1234);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    const auto frames = size_t (seconds * rate);
    wav.samples.assign (2, std::vector<float> (frames));
    // Bursts with silence between them, so tails and ducking both show.
    for (size_t f = 0; f < frames; ++f)
        for (auto& channel : wav.samples)
            channel[f] = (f / size_t (rate / 4)) % 2 == 0 ? uniform (random) : 0.0f;
    const auto error = wav.write (path);
    return error.empty() ? 0 : fail (error);
}

// Passes when the largest absolute sample difference is within the tolerance. The peak is taken
// from the first file only, so a silent first file fails even when both files are identical.
int compare (const std::string& a, const std::string& b, float tolerance)
{
    FloatWav first, second;
    if (auto error = first.read (a); ! error.empty())
        return fail (error);
    if (auto error = second.read (b); ! error.empty())
        return fail (error);
    if (first.channels != second.channels || first.frames() != second.frames())
        return fail ("shapes differ: " + std::to_string (first.channels) + "x" + std::to_string (first.frames())
                     + " vs " + std::to_string (second.channels) + "x" + std::to_string (second.frames()));

    float worst = 0.0f, peak = 0.0f;
    for (int c = 0; c < first.channels; ++c)
        for (size_t f = 0; f < first.frames(); ++f)
        {
            const auto x = first.samples[size_t (c)][f], y = second.samples[size_t (c)][f];
            if (! std::isfinite (x) || ! std::isfinite (y))
                return fail ("non-finite sample");
            worst = std::max (worst, std::abs (x - y));
            peak = std::max (peak, std::abs (x));
        }
    std::printf ("max difference %.3g (peak %.3g) over %zu frames\n", double (worst), double (peak), first.frames());
    if (peak <= 0.0f)
        return fail ("reference output is silent");
    return worst <= tolerance ? 0 : fail ("outputs differ by more than the tolerance");
}

// Exits 0 only when no sample is NaN or infinite and at least one is nonzero.
int checkFinite (const std::string& path)
{
    FloatWav audio;
    if (auto error = audio.read (path); ! error.empty())
        return fail (error);
    float peak = 0.0f;
    for (const auto& channel : audio.samples)
        for (const auto x : channel)
        {
            if (! std::isfinite (x))
                return fail ("non-finite sample in " + path);
            peak = std::max (peak, std::abs (x));
        }
    return peak > 0.0f ? 0 : fail ("silent output in " + path);
}

// Writes one patch:Set per setting into an atom sequence buffer.
void forgeSettings (LV2_Atom_Forge& forge, UridMap& urids, const std::string& uri, const std::vector<Setting>& settings,
                    void* buffer, uint32_t capacity)
{
    // The buffer is rewritten from its start on every block, so each run sees only that block's
    // settings.
    lv2_atom_forge_set_buffer (&forge, static_cast<uint8_t*> (buffer), capacity);
    LV2_Atom_Forge_Frame sequence;
    lv2_atom_forge_sequence_head (&forge, &sequence, 0);
    for (const auto& s : settings)
    {
        LV2_Atom_Forge_Frame object;
        // Every event is stamped at frame 0, so a setting takes effect from the start of its
        // block.
        lv2_atom_forge_frame_time (&forge, 0);
        lv2_atom_forge_object (&forge, &object, 0, urids.map (LV2_PATCH__Set));
        lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__property));
        // The property URID is the plug-in URI, a colon and the id; URI urn:x with id gain gives
        // urn:x:gain.
        lv2_atom_forge_urid (&forge, urids.map ((uri + ":" + s.id).c_str()));
        lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__value));
        lv2_atom_forge_float (&forge, s.value);
        lv2_atom_forge_pop (&forge, &object);
    }
    lv2_atom_forge_pop (&forge, &sequence);
}

using World = std::unique_ptr<LilvWorld, decltype (&lilv_world_free)>;

// Loads only this bundle rather than every installed one. The bundle URI is built with a trailing
// slash, as a directory URI.
World loadBundle (const std::string& bundle)
{
    World world (lilv_world_new(), lilv_world_free);
    auto bundleDir = bundle.back() == '/' ? bundle : bundle + "/";
    LilvNode* bundleNode = lilv_new_file_uri (world.get(), nullptr, bundleDir.c_str());
    lilv_world_load_bundle (world.get(), bundleNode);
    lilv_node_free (bundleNode);
    return world;
}

// Returns null when the URI names no plug-in in the loaded world.
const LilvPlugin* findPlugin (LilvWorld* world, const std::string& uriText)
{
    LilvNode* uri = lilv_new_uri (world, uriText.c_str());
    const LilvPlugin* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
    lilv_node_free (uri);
    return plugin;
}

// Every preset of the plug-in with its label, each loaded as a host loads
// one before showing it in a menu.
std::vector<std::pair<std::string, std::string>> findPresets (LilvWorld* world, const LilvPlugin* plugin)
{
    std::vector<std::pair<std::string, std::string>> found; // URI, label
    LilvNode* presetClass = lilv_new_uri (world, LV2_PRESETS__Preset);
    LilvNode* labelProperty = lilv_new_uri (world, LILV_NS_RDFS "label");
    LilvNodes* presets = lilv_plugin_get_related (plugin, presetClass);
    // Each preset resource is loaded before its label is read, because the label lives in the
    // preset's own file; a preset without a label is listed with an empty one.
    LILV_FOREACH (nodes, i, presets)
    {
        const LilvNode* preset = lilv_nodes_get (presets, i);
        lilv_world_load_resource (world, preset);
        LilvNode* label = lilv_world_get (world, preset, labelProperty, nullptr);
        found.emplace_back (lilv_node_as_uri (preset), label != nullptr ? lilv_node_as_string (label) : "");
        lilv_node_free (label);
    }
    lilv_nodes_free (presets);
    lilv_node_free (labelProperty);
    lilv_node_free (presetClass);
    return found;
}

int listPresets (const std::string& bundle, const std::string& uriText)
{
    const auto world = loadBundle (bundle);
    const LilvPlugin* plugin = findPlugin (world.get(), uriText);
    if (plugin == nullptr)
        return fail ("plug-in not found in bundle: " + uriText);
    for (const auto& preset : findPresets (world.get(), plugin))
        std::printf ("%s\n", preset.second.c_str());
    return 0;
}

// Restores the preset with this label into the instance, the way a host
// applies a preset chosen from its menu: the state of the preset's node.
std::string restorePreset (LilvWorld* world, const LilvPlugin* plugin, LilvInstance* instance, LV2_URID_Map& map,
                           const std::string& label, const LV2_Feature* const* features)
{
    // Only the first preset whose label matches exactly is restored. findPresets has already
    // loaded that preset's resource, which lilv_state_new_from_world reads.
    for (const auto& [uri, presetLabel] : findPresets (world, plugin))
    {
        if (presetLabel != label)
            continue;
        LilvNode* presetNode = lilv_new_uri (world, uri.c_str());
        LilvState* state = lilv_state_new_from_world (world, &map, presetNode);
        lilv_node_free (presetNode);
        if (state == nullptr)
            return "preset \"" + label + "\" has no state";
        // The host's features go to the plug-in's restore so it can map URIs while reading the
        // state.
        lilv_state_restore (state, instance, nullptr, nullptr, 0, features);
        lilv_state_free (state);
        return {};
    }
    return "no preset labelled \"" + label + "\"";
}

// The parameter values a plug-in tells its host: each patch:Set on its atom
// outputs, as "id=value" lines.
void printAnnounced (const std::vector<LV2_Atom_Sequence*>& atomOutputs, UridMap& urids)
{
    // Mapped through the same UridMap the plug-in uses, so these ids compare equal to the ones in
    // its output.
    const auto setType = urids.map (LV2_PATCH__Set), propertyKey = urids.map (LV2_PATCH__property),
               valueKey = urids.map (LV2_PATCH__value), floatType = urids.map (LV2_ATOM__Float),
               objectType = urids.map (LV2_ATOM__Object), uridType = urids.map (LV2_ATOM__URID);
    for (auto* sequence : atomOutputs)
        LV2_ATOM_SEQUENCE_FOREACH (sequence, event)
        {
            // Non-objects are skipped before the cast; objects are then kept only as patch:Set
            // with a URID property and a float value.
            if (event->body.type != objectType)
                continue;
            const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
            const LV2_Atom* property = nullptr;
            const LV2_Atom* value = nullptr;
            lv2_atom_object_get (object, propertyKey, &property, valueKey, &value, 0);
            if (object->body.otype != setType || property == nullptr || value == nullptr || property->type != uridType
                || value->type != floatType)
                continue;
            // The id is the text after the last colon; a URI with no colon prints whole, since
            // npos + 1 wraps to 0.
            const std::string uri = urids.unmap (reinterpret_cast<const LV2_Atom_URID*> (property)->body);
            std::printf ("%s=%g\n", uri.substr (uri.rfind (':') + 1).c_str(),
                         double (reinterpret_cast<const LV2_Atom_Float*> (value)->body));
        }
}

int process (const std::string& bundle, const std::string& uriText, const std::string& inPath,
             const std::string& outPath, uint32_t block, const std::vector<std::string>& presetLabels,
             const std::vector<Setting>& settings, bool printAnnouncedValues)
{
    FloatWav input;
    if (auto error = input.read (inPath); ! error.empty())
        return fail (error);

    const auto world = loadBundle (bundle);
    const LilvPlugin* plugin = findPlugin (world.get(), uriText);
    if (plugin == nullptr)
        return fail ("plug-in not found in bundle: " + uriText);

    UridMap urids;
    LV2_URID_Map map { &urids, UridMap::mapCallback };
    LV2_URID_Unmap unmap { &urids, UridMap::unmapCallback };
    // The options array points at these locals, so they must stay alive as long as the instance
    // does.
    auto blockLength = int32_t (block);
    auto rate = float (input.sampleRate);
    const auto intType = urids.map (LV2_ATOM__Int), floatType = urids.map (LV2_ATOM__Float);
    // Minimum, maximum and nominal block lengths are all the --block value; the zeroed entry ends
    // the array.
    LV2_Options_Option options[] = {
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), intType, &blockLength },
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &blockLength },
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__nominalBlockLength), sizeof (int32_t), intType,
          &blockLength },
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_PARAMETERS__sampleRate), sizeof (float), floatType, &rate },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    LV2_Feature mapFeature { LV2_URID__map, &map }, unmapFeature { LV2_URID__unmap, &unmap };
    LV2_Feature optionsFeature { LV2_OPTIONS__options, options },
        boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    const LV2_Feature* features[] = { &mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, nullptr };

    LilvInstance* instance = lilv_plugin_instantiate (plugin, input.sampleRate, features);
    if (instance == nullptr)
        return fail ("instantiation failed");

    // Presets are restored in the given order before activation, so a later preset overrides an
    // earlier one wherever both set a value.
    for (const auto& label : presetLabels)
        if (const auto error = restorePreset (world.get(), plugin, instance, map, label, features); ! error.empty())
            return fail (error);

    LilvNode* audioClass = lilv_new_uri (world.get(), LV2_CORE__AudioPort);
    LilvNode* inputClass = lilv_new_uri (world.get(), LV2_CORE__InputPort);
    LilvNode* controlClass = lilv_new_uri (world.get(), LV2_CORE__ControlPort);
    LilvNode* atomClass = lilv_new_uri (world.get(), LV2_ATOM__AtomPort);

    const auto portCount = lilv_plugin_get_num_ports (plugin);
    std::vector<float> defaults (portCount), controls (portCount);
    // lilv reports NaN for ports without a default, which the control loop below turns into 0.
    lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, defaults.data());
    std::vector<std::vector<float>> inputs, outputs;
    const uint32_t atomCapacity = 65536;
    std::vector<std::vector<uint8_t>> atomBuffers;
    void* controlAtomIn = nullptr;
    std::vector<LV2_Atom_Sequence*> atomOutputs;

    // Audio ports get block-length buffers in port order, so the first audio input carries channel
    // 0. The first atom input receives the settings, every other atom port is treated as an
    // output, and the remaining ports are controls set to their defaults.
    for (uint32_t p = 0; p < portCount; ++p)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index (plugin, p);
        const bool isInput = lilv_port_is_a (plugin, port, inputClass);
        if (lilv_port_is_a (plugin, port, audioClass))
        {
            auto& list = isInput ? inputs : outputs;
            list.emplace_back (block);
            lilv_instance_connect_port (instance, p, list.back().data());
        }
        else if (lilv_port_is_a (plugin, port, atomClass))
        {
            // Room for the sequence header plus the capacity announced to the plug-in.
            atomBuffers.emplace_back (atomCapacity + sizeof (LV2_Atom_Sequence));
            auto* buffer = atomBuffers.back().data();
            if (isInput && controlAtomIn == nullptr)
                controlAtomIn = buffer;
            else
                atomOutputs.push_back (reinterpret_cast<LV2_Atom_Sequence*> (buffer));
            lilv_instance_connect_port (instance, p, buffer);
        }
        else
        {
            controls[p] = std::isnan (defaults[p]) ? 0.0f : defaults[p];
            lilv_instance_connect_port (instance, p, &controls[p]);
        }
    }
    // Connections above hold pointers into these vectors: no reallocation from here on.
    if (controlAtomIn == nullptr)
        return fail ("plug-in has no atom input port for parameters");
    // The plug-in must have exactly as many audio inputs and outputs as the file has channels.
    if (inputs.size() != size_t (input.channels) || outputs.size() != size_t (input.channels))
        return fail ("channel count mismatch with the plug-in's audio ports");

    LV2_Atom_Forge forge;
    lv2_atom_forge_init (&forge, &map);
    const auto sequenceType = urids.map (LV2_ATOM__Sequence), chunkType = urids.map (LV2_ATOM__Chunk);

    lilv_instance_activate (instance);

    FloatWav output;
    output.channels = input.channels;
    output.sampleRate = input.sampleRate;
    output.samples.assign (size_t (input.channels), std::vector<float> (input.frames()));

    for (size_t start = 0; start < input.frames(); start += block)
    {
        // The last block may be short: 1000 frames in blocks of 256 run as 256, 256, 256 and 232.
        const auto length = uint32_t (std::min<size_t> (block, input.frames() - start));
        std::vector<Setting> now;
        std::copy_if (settings.begin(), settings.end(), std::back_inserter (now),
                      [index = start / block] (const Setting& s) { return s.block == index; });
        forgeSettings (forge, urids, uriText, now, controlAtomIn, atomCapacity);
        for (auto* out : atomOutputs)
        {
            // Before each run the output sequences are reset to a Chunk of full capacity, the LV2
            // atom convention for giving a plug-in empty space to write into.
            out->atom.size = atomCapacity;
            out->atom.type = chunkType;
        }
        (void) sequenceType;

        for (size_t c = 0; c < inputs.size(); ++c)
            std::copy_n (input.samples[c].begin() + long (start), length, inputs[c].begin());
        lilv_instance_run (instance, length);
        // Only the first block's output events are printed.
        if (printAnnouncedValues && start == 0)
            printAnnounced (atomOutputs, urids);
        for (size_t c = 0; c < outputs.size(); ++c)
            std::copy_n (outputs[c].begin(), length, output.samples[c].begin() + long (start));
    }

    lilv_instance_deactivate (instance);
    lilv_instance_free (instance);
    for (auto* node : { audioClass, inputClass, controlClass, atomClass })
        lilv_node_free (node);

    const auto error = output.write (outPath);
    return error.empty() ? 0 : fail (error);
}
} // namespace

int main (int argc, char** argv)
{
    // Modes are told apart by exact argument count and first word. Anything else is processing:
    // four positional arguments followed by options.
    const std::vector<std::string> args (argv + 1, argv + argc);

    if (args.size() == 4 && args[0] == "--noise")
        return writeNoise (args[1], std::stod (args[2]), std::stod (args[3]));
    if (args.size() == 4 && args[0] == "--compare")
        return compare (args[1], args[2], std::stof (args[3]));
    if (args.size() == 2 && args[0] == "--finite")
        return checkFinite (args[1]);
    if (args.size() == 3 && args[0] == "--list-presets")
        return listPresets (args[1], args[2]);
    if (args.size() < 4)
        return fail (
            "usage: lv2host BUNDLE_DIR URI IN.wav OUT.wav [--block N] [--preset LABEL ...] [--set id=value ...]");

    uint32_t block = 256;
    std::vector<std::string> presetLabels;
    std::vector<Setting> settings;
    bool printAnnouncedValues = false;
    // Options are read in order; an unknown option or one missing its value ends the run with a
    // failure.
    for (size_t i = 4; i < args.size(); ++i)
    {
        if (args[i] == "--print-announced")
            printAnnouncedValues = true;
        else if (args[i] == "--block" && i + 1 < args.size())
            block = uint32_t (std::stoul (args[++i]));
        else if (args[i] == "--preset" && i + 1 < args.size())
            presetLabels.push_back (args[++i]);
        else if (args[i] == "--set" && i + 1 < args.size() && args[i + 1].find ('=') != std::string::npos)
        {
            const auto& s = args[++i];
            // Splits at the first '=': mix=0.5 gives id mix and value 0.5, and std::stof also
            // accepts nan and inf.
            settings.push_back ({ s.substr (0, s.find ('=')), std::stof (s.substr (s.find ('=') + 1)) });
        }
        else if (args[i] == "--set-at" && i + 2 < args.size() && args[i + 2].find ('=') != std::string::npos)
        {
            // The block index counts from 0 in blocks of the --block size.
            const auto at = size_t (std::stoul (args[++i]));
            const auto& s = args[++i];
            settings.push_back ({ s.substr (0, s.find ('=')), std::stof (s.substr (s.find ('=') + 1)), at });
        }
        else
            return fail ("bad argument: " + args[i]);
    }
    return process (args[0], args[1], args[2], args[3], block, presetLabels, settings, printAnnouncedValues);
}
