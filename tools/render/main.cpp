// lumivelle-render: runs the plug-in's processor over audio files, offline.

#include "AudioFiles.h"
#include "DemoPhrase.h"
#include "EditorSnapshot.h"
#include "FileRoles.h"
#include "HomeFolder.h"
#include "Measure.h"
#include "OfflineRender.h"
#include "OutputLevels.h"
#include "ParameterSettings.h"
#include "PresetChoice.h"
#include "ParameterTable.h"
#include "RenderOptions.h"

#include "core/PluginProcessor.h"
#include "neural/dsp.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <unistd.h>

namespace
{
int fail (const juce::String& message)
{
    std::cerr << "lumivelle-render: " << message << std::endl;
    return 1;
}

// The plug-in drops a bad model silently; here the user asked for one, so
// say what is wrong with it, in the loader's words.
juce::String checkModelFile (const juce::File& file)
{
    try
    {
        const auto model = neural::get_dsp (std::filesystem::path (file.getFullPathName().toStdString()));
        if (model->NumInputChannels() != 1 || model->NumOutputChannels() != 1)
            return "model file must have one input and one output channel: " + file.getFullPathName();
    }
    catch (const std::exception& e)
    {
        return "cannot load model " + file.getFullPathName() + ": " + juce::String (e.what()).trimEnd();
    }
    return {};
}

void printProgress (double fraction)
{
    const int width = 40;
    const auto filled = static_cast<int> (fraction * width);
    std::fprintf (stderr, "\r[%s%s] %3d%%", std::string (static_cast<size_t> (filled), '#').c_str(),
                  std::string (static_cast<size_t> (width - filled), ' ').c_str(), static_cast<int> (fraction * 100.0));
    std::fflush (stderr);
}

void printSummary (const juce::File& output, const juce::AudioBuffer<float>& audio, double sampleRate,
                   const OutputLevels& levels, std::uint32_t silencedBlocks)
{
    std::cout << "wrote " << output.getFullPathName() << ": " << juce::String (audio.getNumSamples() / sampleRate, 2)
              << " s, " << audio.getNumChannels() << " ch, " << juce::String (sampleRate, 0) << " Hz, peak "
              << juce::String (juce::Decibels::gainToDecibels (levels.peak), 1) << " dBFS, RMS "
              << juce::String (juce::Decibels::gainToDecibels (static_cast<float> (levels.rms)), 1) << " dBFS, "
              << levels.nonFiniteSamples << " non-finite samples";
    if (silencedBlocks > 0)
        std::cout << ", " << silencedBlocks << " blocks silenced by the output guard";
    std::cout << std::endl;
}

int run (const RenderOptions& options)
{
    AudioFiles::Loaded audio;

    if (options.demo && options.input == juce::File())
    {
        audio.sampleRate = 48000.0;
        audio.buffer = makeDemoPhrase (audio.sampleRate);
    }
    else if (auto error = AudioFiles::read (options.input, audio); error.isNotEmpty())
        return fail (error);
    if (audio.warning.isNotEmpty())
        std::cerr << "lumivelle-render: warning: " << audio.warning << std::endl;

    if (options.modelFile != juce::File())
        if (auto error = checkModelFile (options.modelFile); error.isNotEmpty())
            return fail (error);

    LumivelleProcessor processor (options.modelFile != juce::File() ? options.modelFile
                                                                    : LumivelleProcessor::defaultModelFile());
    OfflineRender render;
    render.sampleRate = audio.sampleRate;
    render.blockSize = options.blockSize;
    render.tailSeconds = options.tailSeconds;
    render.maxTailSeconds = processor.getTailLengthSeconds();

    // Settings arrive after prepare, as a host's automation would at the
    // start of playback, so renders match the plug-in in a host.
    render.prepare (processor, audio.buffer.getNumChannels());

    if (options.preset.isNotEmpty())
        if (auto error = PresetChoice::apply (processor.parameters, options.preset); error.isNotEmpty())
            return fail (error);

    if (options.stateFile != juce::File())
        if (auto error = ParameterSettings::applyStateFile (processor.parameters, options.stateFile);
            error.isNotEmpty())
            return fail (error);

    for (const auto& [id, value] : options.settings)
    {
        juce::String warning;
        if (auto error = ParameterSettings::applySetting (processor.parameters, id, value, warning); error.isNotEmpty())
            return fail (error);
        if (warning.isNotEmpty())
            std::cerr << "lumivelle-render: warning: " << warning << std::endl;
    }

    // The bar appears only on a terminal, and only once a render has taken
    // longer than a moment.
    const auto started = juce::Time::getMillisecondCounterHiRes();
    bool barShown = false;
    if (isatty (fileno (stderr)) != 0)
        render.onProgress = [&] (double fraction)
        {
            if (juce::Time::getMillisecondCounterHiRes() - started < 500.0)
                return;
            printProgress (fraction);
            barShown = true;
        };

    const auto rendered = render.run (processor, audio.buffer);
    if (barShown)
        std::fputc ('\n', stderr);

    // Checked before anything is written: a broken render must not leave a
    // file that looks like a good one.
    const auto levels = OutputLevels::measure (rendered);
    if (levels.nonFiniteSamples > 0)
        return fail ("the render holds " + juce::String (levels.nonFiniteSamples)
                     + " non-finite samples; nothing was written");

    if (auto error = AudioFiles::writeFloatWav (options.output, rendered, audio.sampleRate); error.isNotEmpty())
        return fail (error);

    // The processor silences a block that went non-finite rather than pass
    // it on: the file is written to show where, but the render failed.
    const auto silencedBlocks = processor.getSilencedBlockCount();
    printSummary (options.output, rendered, audio.sampleRate, levels, silencedBlocks);

    if (options.plot != juce::File())
    {
        // Checked again now the render exists: a plot name that only a
        // case-insensitive volume makes the render's would have passed
        // while neither file was there.
        if (auto error = FileRoles::checkOutputs (options); error.isNotEmpty())
            return fail (error);
        if (auto error = Measure::plotRender (options, audio.buffer, rendered, audio.sampleRate); error.isNotEmpty())
            return fail (error);
        std::cout << "wrote " << options.plot.getFullPathName() << std::endl;
    }

    if (silencedBlocks > 0)
    {
        const auto blocks = (rendered.getNumSamples() + render.blockSize - 1) / render.blockSize;
        return fail ("the output guard silenced " + juce::String (silencedBlocks) + " of " + juce::String (blocks)
                     + " blocks: the processing went non-finite there (an unusable tone model?), and the render "
                       "holds silence in their place");
    }
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    // Under a file size limit the write that meets it then fails and is
    // reported, rather than the signal ending the tool mid-file.
    std::signal (SIGXFSZ, SIG_IGN);

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    juce::String error;
    const auto options = RenderOptions::parse (args, error);

    if (error.isNotEmpty())
    {
        std::cerr << "lumivelle-render: " << error << "\n\n" << RenderOptions::usage();
        return 2;
    }

    if (options.showHelp)
    {
        std::cout << RenderOptions::usage();
        return 0;
    }

    if (options.showVersion)
    {
        std::cout << "lumivelle-render " << JucePlugin_VersionString << std::endl;
        return 0;
    }

    if (options.listParameters)
    {
        std::cout << ParameterTable::describe();
        return 0;
    }

    if (auto problem = HomeFolder::problem(); ! problem.empty())
    {
        std::cerr << "lumivelle-render: " << problem << std::endl;
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    if (options.listPresets)
    {
        LumivelleProcessor processor;
        std::cout << PresetChoice::describeList (processor.parameters);
        return 0;
    }
    // Before any work: an output never replaces a device, a pipe, a folder
    // or a file the tool reads.
    if (auto outputError = FileRoles::checkOutputs (options); outputError.isNotEmpty())
        return fail (outputError);
    try
    {
        if (options.snapshot != juce::File())
            return EditorSnapshot::run (options);
        if (options.measure)
        {
            if (options.modelFile != juce::File())
                if (auto modelError = checkModelFile (options.modelFile); modelError.isNotEmpty())
                    return fail (modelError);
            return Measure::run (options);
        }
        return run (options);
    }
    catch (const std::bad_alloc&)
    {
        // Memory follows the real input and the tail; a long file can
        // still need more than there is.
        return fail ("out of memory: the input and its tail do not fit in memory; try a shorter file");
    }
}
