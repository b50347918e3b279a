// Loads the built VST3 plug-in the way a host does, many times over, and
// checks what a host sees: parameters, state, audio at several rates and
// block sizes, the editor opening and closing, and preset files.

#include "CheckLog.h"
#include "HostCheckOptions.h"
#include "HostChecks.h"
#include "PluginLoader.h"
#include "ScopedTemporaryHome.h"
#include "WindowManagerAtoms.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <filesystem>
#include <iostream>

namespace
{
constexpr std::array<double, 3> sampleRates { 44100.0, 48000.0, 96000.0 };

// Small and large blocks alternate, so even a short run sees both ends.
constexpr std::array<int, 14> maxBlockSizes { 1, 1024, 7, 512, 64, 1000, 3, 256, 128, 441, 2, 100, 31, 16 };

ProcessingRound roundNumber (int round, double seconds)
{
    return { sampleRates[(size_t) round % sampleRates.size()], maxBlockSizes[(size_t) round % maxBlockSizes.size()],
             seconds };
}

struct Tally
{
    int loads = 0, rounds = 0, stateRoundTrips = 0, editorOpenings = 0, presetFiles = 0;
};

void checkOneLoad (PluginLoader& loader, const HostCheckOptions& options, int load, Tally& tally, CheckLog& log)
{
    log.setContext ("load " + juce::String (load + 1));
    juce::Random random (load + 1);

    juce::String error;
    auto plugin = loader.create (44100.0, 512, error);
    if (! log.expect (plugin != nullptr, "failed to load: " + error))
        return;
    ++tally.loads;

    checkIdentity (*plugin, log);
    checkParameters (*plugin, log);

    // Two prepare rounds on one instance: hosts re-prepare with new settings.
    for (int round = 2 * load; round < 2 * load + 2; ++round, ++tally.rounds)
        checkProcessing (*plugin, roundNumber (round, options.seconds), random, log);

    checkStateRoundTrip (*plugin, loader, random, log);
    ++tally.stateRoundTrips;

    if (options.editor)
        for (int opening = 0; opening < 2; ++opening, ++tally.editorOpenings)
            checkEditor (*plugin, log);
}

int runHostCheck (const HostCheckOptions& options)
{
    PluginLoader loader (juce::File (options.bundle));

    if (! loader.found())
    {
        std::cout << "FAIL no VST3 plug-in found in " << options.bundle << std::endl;
        return 1;
    }

    CheckLog log;
    Tally tally;

    // What a host shows and stores as the plug-in's version comes from its
    // description, read before any instance exists.
    if (! options.expectedVersion.empty())
        log.expect (loader.getDescription().version == juce::String (options.expectedVersion),
                    "version is \"" + loader.getDescription().version + "\", expected \""
                        + juce::String (options.expectedVersion) + "\"");

    for (int load = 0; load < options.loads; ++load)
        checkOneLoad (loader, options, load, tally, log);

    if (! options.presetFolder.empty())
        tally.presetFiles = checkPresetFiles (loader, juce::File (options.presetFolder), log);

    std::cout << "hostcheck: " << tally.loads << " of " << options.loads << " loads, " << tally.rounds
              << " processing rounds, " << tally.stateRoundTrips << " state round trips, " << tally.editorOpenings
              << " editor openings" << (options.editor ? "" : " (editor skipped)") << ", " << tally.presetFiles
              << " preset files; " << log.checks() << " checks, " << log.failures() << " failed" << std::endl;

    return log.failures() == 0 ? 0 : 1;
}
// Copies the model file to where the plug-in looks for it.
bool installModel (const ScopedTemporaryHome& home, const std::string& modelFile)
{
    const auto target = home.applicationData() / "BrellTransformerModeling.tonemodel";
    std::error_code error;
    std::filesystem::create_directories (target.parent_path(), error);
    return ! error && std::filesystem::copy_file (modelFile, target, error);
}
} // namespace

int main (int argc, char** argv)
{
    const auto options = HostCheckOptions::parse (argc, argv);

    if (! options)
    {
        std::cerr << HostCheckOptions::usage() << std::endl;
        return 2;
    }

    // Before JUCE starts: it reads HOME once.
    const ScopedTemporaryHome home ("lumivelle-hostcheck");

    if (! options->modelFile.empty() && ! installModel (home, options->modelFile))
    {
        std::cerr << "lumivelle-hostcheck: cannot install the model file in the temporary HOME" << std::endl;
        return 2;
    }

    const WindowManagerAtoms atoms;

    if (options->editor && ! atoms.hasDisplay())
    {
        std::cerr << "lumivelle-hostcheck: no X display for the editor (set DISPLAY or pass --no-editor)" << std::endl;
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    return runHostCheck (*options);
}
