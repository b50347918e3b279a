#pragma once

#include "core/Parameters.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <optional>

// The seven knobs of the main panel: what they control, what they say and
// where they sit, as pure functions of the panel width so layout can be
// checked without painting.
namespace KnobLayout
{
enum class Knob
{
    fly,
    mix,
    preDelay,
    lift,
    glow,
    width,
    color
};

inline constexpr std::array<Knob, 7> allKnobs { Knob::fly,  Knob::mix,   Knob::preDelay, Knob::lift,
                                                Knob::glow, Knob::width, Knob::color };

// The five small knobs in the order their captions are drawn.
inline constexpr std::array<Knob, 5> smallKnobs { Knob::preDelay, Knob::lift, Knob::glow, Knob::width, Knob::color };

// What the editor adds to a parameter's entry in the parameter table: its
// id and its name (what screen readers announce, as captions are spaced out
// or abbreviated) come from there.
struct KnobInfo
{
    Param parameter;
    const char* caption;
    const char* tipUtf8;
    const char* readoutSuffix;
    int readoutDecimals;
    int rowSlot; // place in the lower row, left to right; -1 for the big knob above it
};

const KnobInfo& infoFor (Knob);
const char* parameterID (Knob);
juce::String tipText (Knob);
juce::String caption (Knob);
juce::String accessibleTitle (Knob);

// Knob bounds in a panel W units wide.
juce::Rectangle<int> knobBounds (Knob, int panelWidth);

// The value as it is printed on the knob's face.
juce::String readoutText (Knob, double value);

// Tip box width for a tip text that measures textWidth (rounded up).
int tipBoxWidth (int textWidth);

// Where a tip box of the given width goes for a knob: below the big knob's
// face, above the others, kept 6 units inside the panel's edges.
juce::Rectangle<int> tipBoxBounds (Knob, juce::Rectangle<int> knob, int boxWidth, int panelWidth);

// The area on the knob's face where a double-click opens the value editor.
juce::Rectangle<float> readoutHitArea (Knob, juce::Rectangle<int> knob);

// The area repainted while a knob's readout may be changing.
juce::Rectangle<int> readoutRepaintArea (Knob, juce::Rectangle<int> knob);

// Caption and readout text boxes on the knob's face.
juce::Rectangle<float> captionArea (Knob, juce::Rectangle<int> knob);
juce::Rectangle<float> readoutArea (Knob, juce::Rectangle<int> knob);

// Backdrop level for a decay time in seconds.
float backdropLevel (float decaySeconds);
} // namespace KnobLayout
