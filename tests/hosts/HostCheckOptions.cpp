/*
 * Turns the command line into HostCheckOptions: a flag that takes a value consumes the next
 * argument, the first argument not starting with "--" becomes the bundle, and anything else makes
 * parse return nothing, so main prints usage() and exits.
 */
#include "HostCheckOptions.h"

#include <cstdlib>
#include <vector>

std::optional<HostCheckOptions> HostCheckOptions::parse (int argc, char** argv)
{
    HostCheckOptions options;
    const std::vector<std::string> args (argv + 1, argv + argc);

    for (size_t i = 0; i < args.size(); ++i)
    {
        // A value flag given as the last argument has no value; it then falls through to the
        // bundle test, and since it starts with "--" the whole parse is refused.
        const bool hasValue = i + 1 < args.size();

        if (args[i] == "--loads" && hasValue)
            options.loads = std::atoi (args[++i].c_str());
        else if (args[i] == "--seconds" && hasValue)
            options.seconds = std::atof (args[++i].c_str());
        else if (args[i] == "--model" && hasValue)
            options.modelFile = args[++i];
        else if (args[i] == "--expect-version" && hasValue)
            options.expectedVersion = args[++i];
        else if (args[i] == "--presets" && hasValue)
            options.presetFolder = args[++i];
        else if (args[i] == "--no-editor")
            options.editor = false;
        else if (options.bundle.empty() && args[i].rfind ("--", 0) != 0)
            options.bundle = args[i];
        else
            return std::nullopt;
    }

    // "--loads abc" reaches here as 0 from atoi and is refused by the loads test; a round shorter
    // than 0.3 s is refused too.
    if (options.bundle.empty() || options.loads < 1 || options.seconds < 0.3)
        return std::nullopt;

    return options;
}

const char* HostCheckOptions::usage()
{
    return "usage: lumivelle-hostcheck BUNDLE.vst3 [--loads N] [--seconds S] [--model FILE] [--no-editor]\n"
           "                           [--expect-version X.Y.Z] [--presets FOLDER]";
}
