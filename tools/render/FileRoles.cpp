/*
 * Checks, before any rendering, that each output named on the command line can be written and
 * clashes with nothing. readFiles and writtenFiles pair each file with the option name used in
 * messages. checkOutputs walks the written files in order and stops at the first problem. Files
 * are compared through AtomicFile::sameFile, not by their path text.
 */
#include "FileRoles.h"

#include "AtomicFile.h"

#include <vector>

namespace FileRoles
{
namespace
{
struct Role
{
    juce::String name;
    juce::File file;
};

// The preset joins the read list only when its text, resolved from the working directory, names an
// existing file; a bare preset name that matches no file adds nothing.
std::vector<Role> readFiles (const RenderOptions& options)
{
    std::vector<Role> roles { { "input", options.input },
                              { "--state", options.stateFile },
                              { "--model", options.modelFile } };
    // A preset by name lives in the preset folders; by path it is read like a state.
    if (options.preset.isNotEmpty())
        if (const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (options.preset);
            file.existsAsFile())
            roles.push_back ({ "--preset", file });
    return roles;
}

std::vector<Role> writtenFiles (const RenderOptions& options)
{
    return { { "output", options.output }, { "--plot", options.plot }, { "--snapshot", options.snapshot } };
}

bool isGiven (const Role& role)
{
    // An option left out holds a default-constructed File, so equality with one marks it as not
    // given.
    return role.file != juce::File();
}

juce::String sameFileMessage (const Role& written, const Role& other)
{
    return written.name + " file is the " + other.name
           + " file; choose another name: " + written.file.getFullPathName();
}
} // namespace

juce::String checkOutputs (const RenderOptions& options)
{
    const auto written = writtenFiles (options);
    const auto read = readFiles (options);

    for (size_t i = 0; i < written.size(); ++i)
    {
        if (! isGiven (written[i]))
            continue;
        // Writability is checked first, so a bad output is reported before any clash it also has.
        if (auto why = AtomicFile::whyNotWritable (written[i].file); why.isNotEmpty())
            return written[i].name + ": " + why;

        for (const auto& input : read)
            if (isGiven (input) && AtomicFile::sameFile (written[i].file, input.file))
                return sameFileMessage (written[i], input);

        // Only earlier outputs are compared, so each pair is checked once and the message names
        // the later option as the one to rename.
        for (size_t j = 0; j < i; ++j)
            if (isGiven (written[j]) && AtomicFile::sameFile (written[i].file, written[j].file))
                return sameFileMessage (written[i], written[j]);
    }
    return {};
}
} // namespace FileRoles
