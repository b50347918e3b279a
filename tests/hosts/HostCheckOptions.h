#pragma once

#include <optional>
#include <string>

struct HostCheckOptions
{
    std::string bundle; // the built .vst3 bundle
    std::string modelFile; // installed as the plug-in's tone model, if given
    std::string expectedVersion; // the version the host must see, if given
    std::string presetFolder; // .vstpreset files to load and check, if given
    int loads = 50;
    double seconds = 0.75; // audio per processing round
    bool editor = true;

    static std::optional<HostCheckOptions> parse (int argc, char** argv);
    static const char* usage();
};
