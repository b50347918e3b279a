/*
 * Turns the command-line arguments into RenderOptions and supplies the help text. parse reads the
 * arguments once, recording flags, values and positional file names, and stops at the first error.
 * It then sorts the run into one kind: help, version or lists; measuring; a snapshot; or a render
 * of an input or of the demo. It checks that kind's file arguments against cwd. The error comes
 * back through the out-parameter; when it is non-empty, the returned options are only partly
 * filled.
 */
#include "RenderOptions.h"

#include "ParameterTable.h"

#include <cmath>
#include <cstdlib>

namespace
{
// The whole trimmed text must be one finite number. "2.5" passes. "2.5s" fails because strtod
// stops at 's'. "inf" and "nan" parse but fail isfinite, and an empty text fails before strtod is
// called.
bool parseNumber (const juce::String& text, double& value)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return false;

    const auto* start = trimmed.toRawUTF8();
    char* end = nullptr;
    value = std::strtod (start, &end);
    return end != start && *end == '\0' && std::isfinite (value);
}
} // namespace

// The parameter table is appended after the fixed text, so the "Parameters" heading must stay
// last.
juce::String RenderOptions::usage()
{
    // One line per usage, in the form man page makers read as a synopsis.
    return juce::String (
               "Usage: lumivelle-render [options] INPUT.wav|INPUT.aiff OUTPUT.wav\n"
               "  or:  lumivelle-render --demo [options] [OUTPUT.wav]\n"
               "  or:  lumivelle-render --measure [--json] [--plot FILE.png] [options]\n"
               "  or:  lumivelle-render --snapshot FILE.png [--width W] [--scale S] [--hover KNOB] [--level L] "
               "[--eq [--spectrum]] [options]\n"
               "  or:  lumivelle-render --list-presets | --list-parameters | --help | --version\n"
               "\n"
               "Renders audio through the Lumivelle processor and writes a 32-bit float WAV.\n"
               "Outputs are written whole or not at all, only over regular files, never over an\n"
               "input; a render with blocks silenced for going non-finite exits non-zero.\n"
               "\n"
               "Settings, for every kind of run:\n"
               "  --set ID=VALUE    set a parameter (repeatable; out-of-range values are clamped;\n"
               "                    the IDs are listed below)\n"
               "  --preset NAME     start from a preset as the editor lists it (DEFAULT, a\n"
               "                    factory or user preset; case does not matter) or a preset file\n"
               "  --state FILE      load a state/preset XML file before --set values apply\n"
               "  --model FILE      tone model file (default: the plug-in's, in the app-data folder)\n"
               "\n"
               "Rendering:\n"
               "  --tail SECONDS    tail rendered after the input (default: until the output\n"
               "                    stays below -90 dBFS, at most 12 s)\n"
               "  --block N         block size in samples, 1..65536 (default 512)\n"
               "  --demo            render a built-in dry phrase instead of an input file\n"
               "  --plot FILE.png   also draw the input and output levels, the output's\n"
               "                    spectrogram and the settings' decay curves\n"
               "\n"
               "Measuring:\n"
               "  --measure         render a unit impulse at the settings (Mix 100 % unless\n"
               "                    --set) and print its pre-delay, levels, tail correlation\n"
               "                    and EDT, T20, T30 per octave band, 125 Hz to 8 kHz\n"
               "  --json            print the measurement as JSON\n"
               "\n"
               "Snapshots of the editor:\n"
               "  --snapshot FILE   paint the editor window (no display needed) to a PNG\n"
               "  --width W         window width, 490..1960 (default 840)\n"
               "  --scale S         display scale 1..3, as on a high-density screen (default 1):\n"
               "                    the picture is W x S pixels wide\n"
               "  --hover KNOB      show a knob's hover tip: fly, mix, pre-dly, lift, glow,\n"
               "                    width, color (or the parameter ID); with --eq also bell,\n"
               "                    the equaliser's bell handle with its label and hint\n"
               "  --level L         backdrop level 0..1 (default: follows fly)\n"
               "  --eq              show the equaliser panel\n"
               "  --spectrum        with --eq: play the demo phrase so the panel shows its\n"
               "                    live spectrum\n"
               "\n"
               "Other:\n"
               "  --list-presets    list the presets --preset knows, then exit\n"
               "  --list-parameters list the parameters below, then exit\n"
               "  -h, --help        show this help\n"
               "  --version         print the version, then exit\n"
               "\n"
               "Parameters (ID, name, range, default):\n")
           + ParameterTable::describe();
}

RenderOptions RenderOptions::parse (const juce::StringArray& args, juce::String& error)
{
    RenderOptions options;
    juce::StringArray positional;

    // Consumes the next argument by advancing i, whatever it looks like: "--preset --demo" takes
    // "--demo" as the preset name. At the end of the list it sets error and returns empty, so
    // callers must check error before they use the value.
    auto needValue = [&] (int& i, const juce::String& flag) -> juce::String
    {
        if (i + 1 >= args.size())
        {
            error = flag + " needs a value";
            return {};
        }
        return args[++i];
    };

    // The loop ends as soon as error is set, so only the first problem is reported.
    for (int i = 0; i < args.size() && error.isEmpty(); ++i)
    {
        const auto& arg = args[i];

        if (arg == "-h" || arg == "--help")
            options.showHelp = true;
        else if (arg == "--version")
            options.showVersion = true;
        else if (arg == "--demo")
            options.demo = true;
        else if (arg == "--set")
        {
            const auto setting = needValue (i, arg);
            if (error.isNotEmpty())
                break;
            if (! setting.contains ("="))
            {
                error = "--set expects ID=VALUE, got \"" + setting + "\"";
                break;
            }
            // Splits at the first '=' only, so a value may itself contain '='. "mix = 50" becomes
            // ("mix", "50"). IDs are not checked here, and repeated --set entries all accumulate
            // in order.
            options.settings.emplace_back (setting.upToFirstOccurrenceOf ("=", false, false).trim(),
                                           setting.fromFirstOccurrenceOf ("=", false, false).trim());
        }
        else if (arg == "--preset")
            options.preset = needValue (i, arg);
        else if (arg == "--list-presets")
            options.listPresets = true;
        else if (arg == "--list-parameters")
            options.listParameters = true;
        else if (arg == "--state")
        {
            const auto path = needValue (i, arg);
            if (error.isEmpty())
                options.stateFile = juce::File::getCurrentWorkingDirectory().getChildFile (path);
        }
        else if (arg == "--model")
        {
            const auto path = needValue (i, arg);
            if (error.isEmpty())
                options.modelFile = juce::File::getCurrentWorkingDirectory().getChildFile (path);
        }
        else if (arg == "--tail")
        {
            const auto text = needValue (i, arg);
            double seconds = 0.0;
            // error.isEmpty() is tested first so a missing value keeps the "needs a value" message
            // instead of this one. 0 is accepted.
            if (error.isEmpty() && (! parseNumber (text, seconds) || seconds < 0.0 || seconds > 3600.0))
                error = "--tail expects seconds between 0 and 3600, got \"" + text + "\"";
            // Assigned even when the text was refused; only error tells the caller.
            options.tailSeconds = seconds;
        }
        else if (arg == "--block")
        {
            const auto text = needValue (i, arg);
            double block = 0.0;
            if (error.isEmpty()
                && (! parseNumber (text, block) || block < 1.0 || block > 65536.0 || block != std::floor (block)))
                error = "--block expects a whole number from 1 to 65536, got \"" + text + "\"";
            options.blockSize = static_cast<int> (block);
        }
        else if (arg == "--snapshot")
        {
            const auto path = needValue (i, arg);
            if (error.isEmpty())
                options.snapshot = juce::File::getCurrentWorkingDirectory().getChildFile (path);
        }
        else if (arg == "--width")
        {
            const auto text = needValue (i, arg);
            double width = 0.0;
            if (error.isEmpty()
                && (! parseNumber (text, width) || width < 490.0 || width > 1960.0 || width != std::floor (width)))
                error = "--width expects a whole number from 490 to 1960, got \"" + text + "\"";
            options.windowWidth = static_cast<int> (width);
        }
        else if (arg == "--scale")
        {
            const auto text = needValue (i, arg);
            double scale = 0.0;
            // Unlike the width, the scale may be fractional, such as 1.5.
            if (error.isEmpty() && (! parseNumber (text, scale) || scale < 1.0 || scale > 3.0))
                error = "--scale expects a number from 1 to 3, got \"" + text + "\"";
            options.displayScale = static_cast<float> (scale);
        }
        else if (arg == "--hover")
            options.hoverKnob = needValue (i, arg);
        else if (arg == "--level")
        {
            const auto text = needValue (i, arg);
            double level = 0.0;
            if (error.isEmpty() && (! parseNumber (text, level) || level < 0.0 || level > 1.0))
                error = "--level expects a number from 0 to 1, got \"" + text + "\"";
            options.backdropLevel = static_cast<float> (level);
        }
        else if (arg == "--eq")
            options.showEQ = true;
        else if (arg == "--spectrum")
            options.spectrum = true;
        else if (arg == "--measure")
            options.measure = true;
        else if (arg == "--json")
            options.json = true;
        else if (arg == "--plot")
        {
            const auto path = needValue (i, arg);
            if (error.isEmpty())
                options.plot = juce::File::getCurrentWorkingDirectory().getChildFile (path);
        }
        else if (arg.startsWith ("-") && arg.length() > 1)
            error = "unknown option " + arg;
        else
            positional.add (arg);
    }

    // Help, version and list runs return before any mode or file checks, so extra or missing files
    // do not matter for them. Errors from the loop are still returned first.
    if (error.isNotEmpty() || options.showHelp || options.showVersion || options.listPresets || options.listParameters)
        return options;

    if (options.json && ! options.measure)
    {
        error = "--json goes with --measure";
        return options;
    }

    // Measuring returns without input or output set; --plot is allowed alongside it.
    if (options.measure)
    {
        // The measure check comes before the snapshot check, so --measure with --snapshot gets
        // this message.
        if (options.demo || ! positional.isEmpty() || options.snapshot != juce::File())
            error = "--measure takes no audio files, --demo or --snapshot";
        return options;
    }

    // The window flags, such as --width and --eq, are not checked against the kind of run here.
    if (options.snapshot != juce::File())
    {
        if (options.plot != juce::File())
            error = "--plot goes with a render or --measure, not --snapshot";
        else if (options.demo || ! positional.isEmpty())
            error = "--snapshot takes no audio files";
        return options;
    }

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto expected = options.demo ? 1 : 2;

    // A demo takes zero or one file and a render exactly two. A demo given two files, or a render
    // given one or three, is refused.
    if (positional.size() > expected || (! options.demo && positional.size() < 2))
    {
        error = options.demo ? "--demo takes at most one file: the output" : "need an input file and an output file";
        return options;
    }

    if (options.demo)
        options.output = cwd.getChildFile (positional.isEmpty() ? "lumivelle-demo.wav" : positional[0]);
    else
    {
        options.input = cwd.getChildFile (positional[0]);
        options.output = cwd.getChildFile (positional[1]);
    }

    return options;
}
