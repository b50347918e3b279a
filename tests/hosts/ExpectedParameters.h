#pragma once

#include <array>
#include <cstdint>

// The fifteen parameters as any host must see them, in host order. The host
// IDs are what sessions store for automation: they must never change, so
// they are written out here rather than derived from the string IDs.
struct ExpectedParameter
{
    const char* id;
    const char* name;
    float start, end, skew;
    float defaultValue;
    const char* defaultText;
    std::uint32_t hostId;
};

// clang-format off
inline constexpr std::array<ExpectedParameter, 15> expectedParameters {{
    { "fly",              "Fly",              0.3f,  12.0f,    1.0f, 3.0f,    "3.0",   101491u },
    { "dry_wet",          "Mix",              0.0f,  100.0f,   1.0f, 100.0f,  "100.0", 1934471890u },
    { "reverb_hp",        "High Pass",        20.0f, 500.0f,   1.0f, 150.0f,  "150",   389897877u },
    { "reverb_bandwidth", "Color",            0.0f,  100.0f,   1.0f, 50.0f,   "50.0",  993003140u },
    { "reverb_predelay",  "Pre-Delay",        0.0f,  200.0f,   1.0f, 10.0f,   "10.0",  606038157u },
    { "reverb_lift",      "Lift",             0.0f,  100.0f,   1.0f, 50.0f,   "50.0",  1029820760u },
    { "reverb_glow",      "Glow",             0.0f,  100.0f,   1.0f, 50.0f,   "50.0",  1029674970u },
    { "reverb_width",     "Width",            0.0f,  100.0f,   1.0f, 100.0f,  "100.0", 1869829401u },
    { "eq_lpf_freq",      "EQ Low Pass",      20.0f, 20000.0f, 0.3f, 8000.0f, "8000",  1128046440u },
    { "eq_lm_freq",       "EQ Low-Mid Freq",  80.0f, 8000.0f,  0.4f, 1000.0f, "1000",  1883918819u },
    { "eq_lm_gain",       "EQ Low-Mid Gain",  -12.0f, 12.0f,   1.0f, 0.0f,    "0.0",   1883932394u },
    { "eq_lm_q",          "EQ Low-Mid Q",     0.1f,  10.0f,    0.5f, 1.0f,    "1.00",  622228710u },
    { "eq_hm_freq",       "EQ High-Mid Freq", 1000.0f, 16000.0f, 0.3f, 4000.0f, "4000", 481387743u },
    { "eq_hm_gain",       "EQ High-Mid Gain", -12.0f, 12.0f,   1.0f, 0.0f,    "0.0",   481401318u },
    { "eq_hm_q",          "EQ High-Mid Q",    0.1f,  10.0f,    0.5f, 1.0f,    "1.00",  622109546u },
}};
// clang-format on
