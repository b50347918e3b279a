/*
 * Declares the host parameters once: their IDs, an enum that indexes them, and a constexpr table
 * of range, step, skew and default per parameter. The processor builds its parameter layout from
 * this table and ParameterSnapshot reads values by enum position, so the table's row order has to
 * match the enum. A compile-time check enforces that order, so a missing or swapped row stops the
 * build instead of mixing up values at run time.
 */
#pragma once

#include <array>
#include <cstddef>

// The fifteen host parameters, in the order hosts see them. Everything that
// changes the sound goes through these; IDs are stored in sessions and
// presets and must never change.
namespace ParameterIDs
{
inline constexpr const char* fly = "fly";
inline constexpr const char* dryWet = "dry_wet";
inline constexpr const char* reverbHighPass = "reverb_hp";
inline constexpr const char* reverbBandwidth = "reverb_bandwidth";
inline constexpr const char* reverbPreDelay = "reverb_predelay";
inline constexpr const char* reverbLift = "reverb_lift";
inline constexpr const char* reverbGlow = "reverb_glow";
inline constexpr const char* reverbWidth = "reverb_width";
inline constexpr const char* eqLowPassFreq = "eq_lpf_freq";
inline constexpr const char* eqLowMidFreq = "eq_lm_freq";
inline constexpr const char* eqLowMidGain = "eq_lm_gain";
inline constexpr const char* eqLowMidQ = "eq_lm_q";
inline constexpr const char* eqHighMidFreq = "eq_hm_freq";
inline constexpr const char* eqHighMidGain = "eq_hm_gain";
inline constexpr const char* eqHighMidQ = "eq_hm_q";
} // namespace ParameterIDs

// Positions in parameterSpecs, for code that reads values by index.
// clang-format off
enum class Param
{
    // Each enumerator's position is its row in parameterSpecs. A new parameter needs an ID, an
    // enumerator, a row and a larger numParameters.
    fly, dryWet, reverbHighPass, reverbBandwidth, reverbPreDelay, reverbLift, reverbGlow, reverbWidth,
    eqLowPassFreq, eqLowMidFreq, eqLowMidGain, eqLowMidQ, eqHighMidFreq, eqHighMidGain, eqHighMidQ
};
// clang-format on

inline constexpr int numParameters = 15;

// One row of the table: the processor turns start, end, interval and skew into a
// juce::NormalisableRange, so all except param and id are in the parameter's own units.
struct ParameterSpec
{
    // Repeats the row's own position so that rowsFollowTheEnum can check it at compile time.
    Param param;
    const char* id;
    const char* name;
    // A skew below 1 gives more of the control's travel to low values; for example, EQ Low Pass
    // uses 0.3 across 20 to 20000 Hz. defaultValue lies within start and end.
    float start, end, interval, skew, defaultValue;
};

// clang-format off
inline constexpr std::array<ParameterSpec, numParameters> parameterSpecs {{
    { Param::fly,            ParameterIDs::fly,               "Fly",              0.3f, 12.0f, 0.1f, 1.0f, 3.0f },
    { Param::dryWet,         ParameterIDs::dryWet,            "Mix",              0.0f, 100.0f, 0.1f, 1.0f, 100.0f },
    { Param::reverbHighPass, ParameterIDs::reverbHighPass,    "High Pass",        20.0f, 500.0f, 1.0f, 1.0f, 150.0f },
    { Param::reverbBandwidth, ParameterIDs::reverbBandwidth,   "Color",            0.0f, 100.0f, 0.1f, 1.0f, 50.0f },
    { Param::reverbPreDelay, ParameterIDs::reverbPreDelay,    "Pre-Delay",        0.0f, 200.0f, 0.5f, 1.0f, 10.0f },
    { Param::reverbLift,     ParameterIDs::reverbLift,        "Lift",             0.0f, 100.0f, 0.1f, 1.0f, 50.0f },
    { Param::reverbGlow,     ParameterIDs::reverbGlow,        "Glow",             0.0f, 100.0f, 0.1f, 1.0f, 50.0f },
    { Param::reverbWidth,    ParameterIDs::reverbWidth,       "Width",            0.0f, 100.0f, 0.1f, 1.0f, 100.0f },
    { Param::eqLowPassFreq,  ParameterIDs::eqLowPassFreq,     "EQ Low Pass",      20.0f, 20000.0f, 1.0f, 0.3f, 8000.0f },
    { Param::eqLowMidFreq,   ParameterIDs::eqLowMidFreq,      "EQ Low-Mid Freq",  80.0f, 8000.0f, 1.0f, 0.4f, 1000.0f },
    { Param::eqLowMidGain,   ParameterIDs::eqLowMidGain,      "EQ Low-Mid Gain",  -12.0f, 12.0f, 0.1f, 1.0f, 0.0f },
    { Param::eqLowMidQ,      ParameterIDs::eqLowMidQ,         "EQ Low-Mid Q",     0.1f, 10.0f, 0.01f, 0.5f, 1.0f },
    { Param::eqHighMidFreq,  ParameterIDs::eqHighMidFreq,     "EQ High-Mid Freq", 1000.0f, 16000.0f, 1.0f, 0.3f, 4000.0f },
    { Param::eqHighMidGain,  ParameterIDs::eqHighMidGain,     "EQ High-Mid Gain", -12.0f, 12.0f, 0.1f, 1.0f, 0.0f },
    { Param::eqHighMidQ,     ParameterIDs::eqHighMidQ,        "EQ High-Mid Q",    0.1f, 10.0f, 0.01f, 0.5f, 1.0f },
}};
// clang-format on

constexpr const ParameterSpec& specOf (Param p) noexcept
{
    // Indexing by the enum's value is correct only because the static_assert below holds.
    return parameterSpecs[static_cast<std::size_t> (p)];
}

namespace ParameterTableCheck
{
// Every row of a per-parameter table sits at the position its Param names.
template <typename Table>
constexpr bool rowsFollowTheEnum (const Table& table)
{
    // Example: the row at index 3 must hold Param::reverbBandwidth. A row left out of a shorter
    // initialiser is zero-filled with Param::fly, which fails here.
    for (std::size_t i = 0; i < table.size(); ++i)
        if (static_cast<std::size_t> (table[i].param) != i)
            return false;
    return true;
}

static_assert (parameterSpecs.size() == numParameters);
// Because this runs at compile time, rows swapped in the table stop the build.
static_assert (rowsFollowTheEnum (parameterSpecs));
} // namespace ParameterTableCheck

// Root tag of the saved state and of preset files.
inline constexpr const char* stateType = "LUMIVELLE_STATE";
