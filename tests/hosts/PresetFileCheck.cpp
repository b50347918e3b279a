// VST3 preset files as hosts load them: through the VST3 SDK's preset-file
// code (JUCE's host calls it, as other hosts do), which checks the class ID
// and hands the component state to the plug-in.

#include "HostChecks.h"
#include "HostState.h"
#include "PluginLoader.h"

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

#include <vector>

namespace
{
using Steinberg::Vst::PresetFile;

// The component state in a preset file, as the SDK reads it; empty when the
// SDK cannot read the file.
juce::MemoryBlock componentChunkOf (const juce::MemoryBlock& file, Steinberg::FUID* classId = nullptr)
{
    auto copy = file;
    Steinberg::MemoryStream stream (copy.getData(), (Steinberg::TSize) copy.getSize());
    PresetFile reader (&stream);
    if (! reader.readChunkList())
        return {};

    const auto* entry = reader.getEntry (Steinberg::Vst::kComponentState);
    if (entry == nullptr || entry->offset < 0 || entry->size <= 0
        || entry->offset + entry->size > (Steinberg::TSize) copy.getSize())
        return {};

    if (classId != nullptr)
        *classId = reader.getClassID();
    return { juce::addBytesToPointer (copy.getData(), entry->offset), (size_t) entry->size };
}

// Loads a preset file the way JUCE's host offers it, through the instance's
// VST3 extension, which calls the SDK's preset-file code.
bool loadPresetFile (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& file)
{
    struct Loader : juce::ExtensionsVisitor
    {
        explicit Loader (const juce::MemoryBlock& f) : file (f) {}
        void visitVST3Client (const VST3Client& client) override { loaded = client.setPreset (file); }

        const juce::MemoryBlock& file;
        bool loaded = false;
    } loader (file);

    plugin.getExtensions (loader);
    return loader.loaded;
}

// A preset file as the SDK writes one.
juce::MemoryBlock presetFile (const Steinberg::FUID& classId, juce::MemoryBlock component)
{
    Steinberg::MemoryStream componentStream (component.getData(), (Steinberg::TSize) component.getSize());
    Steinberg::MemoryStream file;
    if (! PresetFile::savePreset (&file, classId, &componentStream))
        return {};
    return { file.getData(), (size_t) file.getSize() };
}

// What a host sees of the plug-in: its saved component state and the text
// of every parameter.
struct Snapshot
{
    juce::MemoryBlock component;
    juce::StringArray values;

    bool operator== (const Snapshot& other) const { return component == other.component && values == other.values; }
};

Snapshot snapshotOf (juce::AudioPluginInstance& plugin)
{
    Snapshot snapshot { componentStateOf (plugin), {} };
    for (auto* parameter : plugin.getParameters())
        snapshot.values.add (parameter->getCurrentValueAsText());
    return snapshot;
}

struct BadFile
{
    juce::String what;
    juce::MemoryBlock data;
    bool sdkRefuses; // otherwise the SDK hands the state on and the plug-in must refuse it
};

std::vector<BadFile> badFilesFrom (const juce::MemoryBlock& good)
{
    Steinberg::FUID ourId;
    const auto component = componentChunkOf (good, &ourId);

    // The same digits with the last one changed.
    Steinberg::char8 digits[33] {};
    ourId.toString (digits);
    digits[31] = digits[31] == '0' ? '1' : '0';
    Steinberg::FUID wrongId;
    wrongId.fromString (digits);

    juce::MemoryBlock otherState;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("OTHER_PLUGIN_STATE"), otherState);
    const Steinberg::FUID otherPluginId (0x12345678, 0x9ABCDEF0, 0x4F746872, 0x506C7567);

    std::vector<BadFile> files {
        { "another plug-in's preset", presetFile (otherPluginId, otherState), true },
        { "a wrong class ID", presetFile (wrongId, component), true },
        { "another plug-in's state under this plug-in's class ID", presetFile (ourId, otherState), false },
        { "this plug-in's state cut short", presetFile (ourId, { component.getData(), component.getSize() / 2 }),
          false },
    };

    for (const auto length : { (size_t) 0, (size_t) 40, (size_t) 48, good.getSize() / 2, good.getSize() - 1 })
        files.push_back ({ "the file cut to " + juce::String (length) + " bytes", { good.getData(), length }, true });

    return files;
}

// Starting from a loaded preset, no bad file may change anything.
void checkRefusals (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& good, CheckLog& log)
{
    const auto loaded = snapshotOf (plugin);

    for (const auto& bad : badFilesFrom (good))
    {
        log.setContext ("bad preset file: " + bad.what);
        const auto accepted = loadPresetFile (plugin, bad.data);
        log.expect (! (bad.sdkRefuses && accepted), "the SDK loaded it");
        log.expect (snapshotOf (plugin) == loaded, "loading it changed the plug-in's state");
    }
}
} // namespace

int checkPresetFiles (PluginLoader& loader, const juce::File& folder, CheckLog& log)
{
    auto files = folder.findChildFiles (juce::File::findFiles, false, "*.vstpreset");
    files.sort();
    log.setContext ("preset files");
    if (! log.expect (! files.isEmpty(), "no .vstpreset file in " + folder.getFullPathName()))
        return 0;

    std::vector<juce::MemoryBlock> restored;
    std::unique_ptr<juce::AudioPluginInstance> plugin;

    for (const auto& file : files)
    {
        log.setContext ("preset file " + file.getFileName());
        juce::String error;
        plugin = loader.create (48000.0, 512, error);
        if (! log.expect (plugin != nullptr, "failed to load the plug-in: " + error))
            return 0;

        const auto defaults = componentStateOf (*plugin);
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        const auto component = componentChunkOf (data);
        log.expect (component.getSize() > 0, "the SDK cannot read its component state");
        log.expect (loadPresetFile (*plugin, data), "the SDK refuses it");

        // Saving again gives the file's very bytes: the state is restored
        // whole, and the file frames it as the plug-in's wrapper does.
        const auto state = componentStateOf (*plugin);
        log.expect (state == component, "the plug-in saves other bytes than the file holds after loading it");
        log.expect (state != defaults, "loading it left the plug-in at its defaults");
        log.expect (std::find (restored.begin(), restored.end(), state) == restored.end(),
                    "it restores the same state as another preset file");
        restored.push_back (state);
    }

    juce::MemoryBlock last;
    files.getLast().loadFileAsData (last);
    checkRefusals (*plugin, last, log);
    return files.size();
}
