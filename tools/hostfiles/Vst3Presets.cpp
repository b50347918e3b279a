/*
 * Builds the component state JUCE's VST3 wrapper would save for a processor state and writes it
 * out as a .vstpreset file. writeVst3Preset calls vst3ComponentState, wraps the bytes in SDK
 * memory streams, and has the SDK's preset-file code assemble the whole file in memory with the
 * class ID from processorClassId. Only after that does it touch the disk. The build refuses the
 * VST2-replacing wrapper mode.
 */
#include "Vst3Presets.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The SDK sources JUCE bundles, compiled here the way JUCE compiles them for
// its own VST3 wrapper and host.
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

#if JUCE_VST3_CAN_REPLACE_VST2
#error The wrapper then derives its class ID from the VST2 ID and frames the state in a VST2 bank
#endif

namespace
{
// The wrapper's names for its private section.
constexpr const char* privateDataIdentifier = "JUCEPrivateData";
constexpr const char* bypassProperty = "Bypass";

// The preset carries this ID, so it must equal the one the wrapper registers for its component.
Steinberg::FUID processorClassId()
{
    // As JUCE's wrapper declares its component class.
    return Steinberg::FUID (0xABCDEF01, 0x9182FAEB, JucePlugin_ManufacturerCode, JucePlugin_PluginCode);
}
} // namespace

juce::MemoryBlock vst3ComponentState (const juce::MemoryBlock& processorState)
{
    juce::MemoryOutputStream privateSection;
    // A zero 64-bit word opens the section, ahead of the tree.
    privateSection.writeInt64 (0);
    juce::ValueTree privateData (privateDataIdentifier);
    privateData.setProperty (bypassProperty, juce::var (false), nullptr);
    privateData.writeToStream (privateSection);
    // The size is taken before this write, so it counts the tree's bytes only: a 40-byte tree
    // gives 48 − 8 = 40.
    privateSection.writeInt64 ((juce::int64) (privateSection.getDataSize() - sizeof (juce::int64)));
    // The identifier closes the section, after the size.
    privateSection << privateDataIdentifier;

    // The processor state comes first, unchanged, and the private section is appended behind it.
    auto state = processorState;
    state.append (privateSection.getData(), privateSection.getDataSize());
    return state;
}

juce::String writeVst3Preset (const juce::File& folder, const HostPreset& preset)
{
    auto component = vst3ComponentState (preset.state);
    Steinberg::MemoryStream componentStream (component.getData(), (Steinberg::TSize) component.getSize());
    Steinberg::MemoryStream presetStream;

    const auto file = folder.getChildFile (preset.label + ".vstpreset");
    // The SDK builds the whole preset in memory first, so a failure here leaves no file behind.
    if (! Steinberg::Vst::PresetFile::savePreset (&presetStream, processorClassId(), &componentStream))
        return "the VST3 SDK could not write the preset " + file.getFullPathName();

    if (! file.replaceWithData (presetStream.getData(), (size_t) presetStream.getSize()))
        return "cannot write " + file.getFullPathName();

    return {};
}
