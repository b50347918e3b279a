#pragma once

#include "FactoryStates.h"

// lv2:minorVersion and lv2:microVersion. LV2 hosts read an odd or zero minor
// version as a development or experimental plug-in.
struct Lv2Version
{
    int minor = 0, micro = 0;
};

// Completes the bundle JUCE's LV2 helper has just written (manifest.ttl,
// dsp.ttl, ui.ttl):
//   - presets.ttl: every preset as an LV2 preset whose state is the
//     plug-in's own state string, which its state interface restores; the
//     first preset takes the place of JUCE's "Default" program preset,
//     under the same URI, so choosing it really resets the plug-in;
//   - description.ttl: what JUCE leaves out: the reverb class, a comment,
//     the licence, a unit and a comment on every parameter, stereo port groups;
//   - manifest.ttl lists both; dsp.ttl gets the version; ui.ttl loses two
//     entries JUCE files under the wrong LV2 term.
// Everything is checked before anything is written: the text of an error,
// with the bundle untouched, or empty.
juce::String completeLv2Bundle (const juce::File& bundle, const std::vector<HostPreset>& presets, Lv2Version);

// The URI of a preset, which hosts store in sessions: <plug-in>/presets/<slug>,
// but the defaults keep the URI JUCE gives its program preset.
juce::String lv2PresetUri (const HostPreset&);
