// lumivelle-hostfiles: writes what hosts read about the plug-in beside its
// binaries, at build time, from the factory preset files the plug-in embeds
// and from the plug-in's own processor, which gives each preset's state.
//
//   lumivelle-hostfiles lv2 BUNDLE_DIR MINOR.MICRO FACTORY.xml...
//       completes the LV2 bundle JUCE's helper has just written
//   lumivelle-hostfiles vst3 FOLDER FACTORY.xml...
//       writes one .vstpreset per factory preset into FOLDER

#include "FactoryStates.h"
#include "Lv2Bundle.h"
#include "Vst3Presets.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
constexpr const char* usage = "usage: lumivelle-hostfiles lv2 BUNDLE_DIR MINOR.MICRO FACTORY.xml...\n"
                              "       lumivelle-hostfiles vst3 FOLDER FACTORY.xml...";

int fail (const juce::String& message)
{
    std::cerr << "lumivelle-hostfiles: " << message << std::endl;
    return 1;
}

bool parseVersion (const juce::String& text, Lv2Version& version)
{
    const auto parts = juce::StringArray::fromTokens (text, ".", "");
    if (parts.size() != 2 || ! parts[0].containsOnly ("0123456789") || ! parts[1].containsOnly ("0123456789")
        || parts[0].isEmpty() || parts[1].isEmpty())
        return false;
    version = { parts[0].getIntValue(), parts[1].getIntValue() };
    return true;
}

int writeLv2 (const juce::File& bundle, Lv2Version version, const std::vector<HostPreset>& factory)
{
    std::vector<HostPreset> presets { defaultPreset() };
    presets.insert (presets.end(), factory.begin(), factory.end());

    if (const auto error = completeLv2Bundle (bundle, presets, version); error.isNotEmpty())
        return fail (error);

    std::cout << "lumivelle-hostfiles: " << presets.size() << " presets and the description written into "
              << bundle.getFullPathName() << std::endl;
    return 0;
}

int writeVst3 (const juce::File& folder, const std::vector<HostPreset>& factory)
{
    if (! folder.createDirectory())
        return fail ("cannot create " + folder.getFullPathName());

    // The folder is the build's own: a preset renamed or removed since the
    // last build must not linger there and be installed.
    for (const auto& stale : folder.findChildFiles (juce::File::findFiles, false, "*.vstpreset"))
        if (! stale.deleteFile())
            return fail ("cannot remove " + stale.getFullPathName());

    for (const auto& preset : factory)
        if (const auto error = writeVst3Preset (folder, preset); error.isNotEmpty())
            return fail (error);

    std::cout << "lumivelle-hostfiles: " << factory.size() << " VST3 presets written into " << folder.getFullPathName()
              << std::endl;
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::StringArray args (argv + 1, argc - 1);
    const auto isLv2 = args[0] == "lv2", isVst3 = args[0] == "vst3";
    const auto firstFactoryFile = isLv2 ? 3 : 2;

    Lv2Version version;
    if ((! isLv2 && ! isVst3) || args.size() <= firstFactoryFile || (isLv2 && ! parseVersion (args[2], version)))
    {
        std::cerr << usage << std::endl;
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;

    juce::Array<juce::File> factoryFiles;
    for (int i = firstFactoryFile; i < args.size(); ++i)
        factoryFiles.add (juce::File::getCurrentWorkingDirectory().getChildFile (args[i]));

    // Every factory file is read before anything is written.
    const auto factory = readFactoryPresets (factoryFiles);
    if (factory.error.isNotEmpty())
        return fail (factory.error);

    const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (args[1]);
    return isLv2 ? writeLv2 (target, version, factory.presets) : writeVst3 (target, factory.presets);
}
