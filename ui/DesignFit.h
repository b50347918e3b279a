#pragma once

#include <juce_graphics/juce_graphics.h>

// How the design space sits in a window of any shape: as large as fits
// whole, centred, uniformly scaled. Hosts that ignore the aspect ratio get
// bands of the editor's background around it rather than a clipped design.
namespace DesignFit
{
// The scale that fits designWidth x designHeight into the window whole
// (to within a pixel row, so windows on the aspect ratio scale by width).
float scaleFor (juce::Rectangle<int> window, int designWidth, int designHeight) noexcept;

// Design units to window pixels: scaled by scaleFor and centred.
juce::AffineTransform transformFor (juce::Rectangle<int> window, int designWidth, int designHeight) noexcept;
} // namespace DesignFit
