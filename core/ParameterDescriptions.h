/*
 * Gives each Param a unit and a sentence or two, in one constexpr table whose rows are indexed by
 * the enum's value. descriptionOf looks a row up by parameter, and unitSymbol turns a unit into
 * the suffix shown after a value. A compile-time check at the end ties the rows to the enum.
 */
#pragma once

#include "core/Parameters.h"

#include <array>
#include <cstddef>

// What each parameter means to someone reading a host's parameter list: its
// unit and one or two sentences. Names, ranges and defaults stay in
// parameterSpecs; hosts that show descriptions (LV2) get them from here.
enum class ParameterUnit
{
    seconds,
    milliseconds,
    hertz,
    decibels,
    percent,
    coefficient // a plain number, such as a filter's Q
};

struct ParameterDescription
{
    // Must match the row's position in the table, because descriptionOf indexes by the enum's
    // value rather than searching.
    Param param;
    ParameterUnit unit;
    // Points to a string literal with static storage, so the table owns nothing and is not freed.
    const char* text;
};

// clang-format off
inline constexpr std::array<ParameterDescription, numParameters> parameterDescriptions {{
    { Param::fly,             ParameterUnit::seconds,      "Decay time of the plate's tail." },
    { Param::dryWet,          ParameterUnit::percent,      "Share of the reverberated signal in the output. The output is 2 dB above the input at every "
                                                           "setting, so at 0 % it is the dry signal raised by 2 dB." },
    { Param::reverbHighPass,  ParameterUnit::hertz,        "High-pass filter on the reverberated signal." },
    { Param::reverbBandwidth, ParameterUnit::percent,      "Brightness of the signal entering the plate: lower values darken it." },
    { Param::reverbPreDelay,  ParameterUnit::milliseconds, "Delay before the reverberation starts." },
    { Param::reverbLift,      ParameterUnit::percent,      "How fast low frequencies die away in the plate: low values let them ring on, high values clear them fast." },
    { Param::reverbGlow,      ParameterUnit::percent,      "How long high frequencies last in the plate: low values let them fade fast, high values let them sustain." },
    { Param::reverbWidth,     ParameterUnit::percent,      "Stereo spread of the reverberated signal." },
    { Param::eqLowPassFreq,   ParameterUnit::hertz,        "Low-pass filter on the reverberated signal." },
    { Param::eqLowMidFreq,    ParameterUnit::hertz,        "Centre frequency of the equaliser's bell on the reverberated signal." },
    { Param::eqLowMidGain,    ParameterUnit::decibels,     "Gain of the equaliser's bell on the reverberated signal." },
    { Param::eqLowMidQ,       ParameterUnit::coefficient,  "Sharpness (Q) of the equaliser's bell on the reverberated signal." },
    { Param::eqHighMidFreq,   ParameterUnit::hertz,        "Kept for presets and hosts: does not change the sound." },
    { Param::eqHighMidGain,   ParameterUnit::decibels,     "Kept for presets and hosts: does not change the sound." },
    { Param::eqHighMidQ,      ParameterUnit::coefficient,  "Kept for presets and hosts: does not change the sound." },
}};
// clang-format on

constexpr const ParameterDescription& descriptionOf (Param p) noexcept
{
    // Correct only while the rows keep the enum's order, which the static_assert below depends on.
    return parameterDescriptions[static_cast<std::size_t> (p)];
}

// The unit as users read it after a value ("3 s", "50 %"); empty for a plain number.
constexpr const char* unitSymbol (ParameterUnit unit) noexcept
{
    // The switch has no default, so coefficient reaches the empty string below. A compiler that
    // checks switches over enums can warn when a new unit has no case.
    switch (unit)
    {
        case ParameterUnit::seconds:
            return "s";
        case ParameterUnit::milliseconds:
            return "ms";
        case ParameterUnit::hertz:
            return "Hz";
        case ParameterUnit::decibels:
            return "dB";
        case ParameterUnit::percent:
            return "%";
        case ParameterUnit::coefficient:
            break;
    }
    return "";
}

// Evaluated at compile time, so a build fails if ParameterTableCheck rejects the table's rows.
static_assert (ParameterTableCheck::rowsFollowTheEnum (parameterDescriptions));
