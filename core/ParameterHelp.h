#pragma once

#include "core/Parameters.h"

// What users are told about each parameter, beyond the host's name and
// range: its unit and what it does. The help text, the man pages, the manual
// and the LV2 description all read this one table.
struct ParameterHelp
{
    Param param;
    // Empty for a pure number (the bell's Q).
    const char* unit;
    const char* description;
    // False for the three high-mid parameters: kept for presets and hosts,
    // they do not change the sound.
    bool changesSound;
};

// clang-format off
inline constexpr std::array<ParameterHelp, numParameters> parameterHelp {{
    { Param::fly,             "s",  "Decay time of the reverb's tail", true },
    { Param::dryWet,          "%",  "Share of reverb in the output; at 0 % the output is the dry signal, 2 dB louder than the input", true },
    { Param::reverbHighPass,  "Hz", "High-pass filter on the reverb", true },
    { Param::reverbBandwidth, "%",  "Colour: the bandwidth of the sound entering the plate, dark to bright", true },
    { Param::reverbPreDelay,  "ms", "Delay before the reverb starts", true },
    { Param::reverbLift,      "%",  "Low cut inside the plate's tail", true },
    { Param::reverbGlow,      "%",  "High cut inside the plate's tail", true },
    { Param::reverbWidth,     "%",  "Stereo width of the reverb", true },
    { Param::eqLowPassFreq,   "Hz", "Low-pass filter on the reverb", true },
    { Param::eqLowMidFreq,    "Hz", "Centre frequency of the reverb equaliser's bell", true },
    { Param::eqLowMidGain,    "dB", "Gain of the reverb equaliser's bell", true },
    { Param::eqLowMidQ,       "",   "Width of the reverb equaliser's bell (higher is narrower)", true },
    { Param::eqHighMidFreq,   "Hz", "Kept for presets and hosts; does not change the sound", false },
    { Param::eqHighMidGain,   "dB", "Kept for presets and hosts; does not change the sound", false },
    { Param::eqHighMidQ,      "",   "Kept for presets and hosts; does not change the sound", false },
}};
// clang-format on

constexpr const ParameterHelp& helpOf (Param p) noexcept
{
    return parameterHelp[static_cast<std::size_t> (p)];
}

static_assert (ParameterTableCheck::rowsFollowTheEnum (parameterHelp));
