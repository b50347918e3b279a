#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <optional>
#include <vector>

// Where the equaliser panel's texts go: the handle labels, the scroll hint
// and the frequency axis labels. A pure function of the panel's size, the
// handles and the measured text widths, so the panel paints from it and
// tests can run it through extreme settings without painting.
//
// What it guarantees: every rectangle lies inside the panel, and no two of
// them overlap. The axis labels keep their fixed places along the bottom;
// the hint takes a free stretch of that bottom row (or the row above it when
// none is wide enough); handle labels sit above or below their handles and
// move out of each other's way, never into the bottom rows.
namespace EQLabelPlacement
{
inline constexpr float edgeMargin = 4.0f;
inline constexpr float gap = 2.0f;
inline constexpr float handleLabelHeight = 20.0f;
inline constexpr float hintHeight = 16.0f;
inline constexpr float hintRowOffset = 18.0f; // hint row top, from the panel's bottom
inline constexpr float axisLabelWidth = 30.0f; // the least; wider for a larger font
inline constexpr float axisLabelHeight = 12.0f; // at the design's font; taller on small windows
inline constexpr float axisLabelBottomGap = 2.0f; // axis label bottom, from the panel's bottom
inline constexpr float axisRowOffset = axisLabelHeight + axisLabelBottomGap; // axis label top, at the design's font

struct HandleLabel
{
    bool shown = false;
    juce::Point<float> handleCentre;
    float handleRadius = 8.0f;
    float textWidth = 0.0f;
    bool above = true; // the side of the handle the label prefers
};

struct Input
{
    juce::Rectangle<float> panel;
    std::array<HandleLabel, 3> handles; // in band order: high-pass, bell, low-pass
    std::array<float, 3> axisLabelCentres; // x of 100 Hz, 1 kHz, 10 kHz
    float axisTextWidth = axisLabelWidth; // each axis label's box
    float axisTextHeight = axisLabelHeight;
    bool hintShown = false;
    float hintTextWidth = 0.0f;
    std::vector<juce::Rectangle<float>> keepClear; // e.g. where the window's resizer sits
};

struct Placement
{
    std::array<std::optional<juce::Rectangle<float>>, 3> handleLabels; // band order, empty if not shown
    std::optional<juce::Rectangle<float>> hint;
    std::array<juce::Rectangle<float>, 3> axisLabels;
};

Placement place (const Input&);

// The bell's label goes above its handle once the handle is below the 0 dB
// line, so it never runs into the bottom rows.
bool bellLabelAbove (float handleY, float panelHeight);

// Every text rectangle of a placement, for checking.
std::vector<juce::Rectangle<float>> allRectangles (const Placement&);
} // namespace EQLabelPlacement
