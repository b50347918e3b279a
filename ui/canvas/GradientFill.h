#pragma once

#include <juce_graphics/juce_graphics.h>

namespace backdrop
{
// What drawing the shape with a gradient fill does: sample at pixel centres,
// look colours up in the gradient's table, blend by coverage. Every pixel
// comes out as juce::Graphics would leave it, but each run of covered pixels
// is blended a vector at a time instead of one pixel at a time.
void fillShapeWithGradient (const juce::Image::BitmapData& destination, const juce::EdgeTable& shape,
                            juce::ColourGradient gradient);
} // namespace backdrop
