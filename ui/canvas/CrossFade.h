#pragma once

#include <juce_graphics/juce_graphics.h>

// How a level between 0 and 1 fades n stacked paintings into one another.
namespace backdrop
{
// Opacity of painting index of numPaintings at the given level; 0 means the
// painting is not drawn.
float paintingOpacity (int numPaintings, float level, int index);

// Alpha of the flash that brightens the canvas between two paintings.
float flashAlpha (int numPaintings, float level);

// A computed alpha as a colour byte: rounded, clamped to 0..255.
juce::uint8 alphaByte (float alpha);
} // namespace backdrop
