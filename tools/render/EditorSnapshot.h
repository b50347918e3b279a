#pragma once

#include "RenderOptions.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

#include "ui/KnobLayout.h"

class LumivelleEditor;

// Paints the plug-in's editor into a PNG without a display: the same
// components a host shows, drawn by the software renderer.
namespace EditorSnapshot
{
// Runs --snapshot: builds a processor with the options' state and settings,
// opens its editor and writes the picture. Returns the exit code.
int run (const RenderOptions& options);

// A knob by caption or parameter ID, loosely spelt ("pre-dly", "predelay",
// "reverb_predelay").
std::optional<KnobLayout::Knob> knobNamed (const juce::String& name);

// Brings the editor to rest as a user would see it after a moment: backdrop
// settled at the decay's (or the given) level, the knob's tip shown.
void settle (LumivelleEditor& editor, std::optional<float> backdropLevel, std::optional<KnobLayout::Knob> hovered);
} // namespace EditorSnapshot
