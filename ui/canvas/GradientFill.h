#pragma once

#include <juce_graphics/juce_graphics.h>

namespace backdrop
{
// Consecutive rows of a frame held in a buffer of their own: frame rows top
// to top + numRows - 1, each width pixels.
struct PixelBand
{
    juce::PixelARGB* pixels = nullptr;
    int width = 0, top = 0, numRows = 0;

    juce::PixelARGB* row (int y) const noexcept { return pixels + (size_t) (y - top) * (size_t) width; }
    juce::Rectangle<int> area() const noexcept { return { 0, top, width, numRows }; }
};

// A gradient ready to fill shapes with, its colours tabulated once so that
// many bands can be filled from it, from any thread.
class GradientPaint
{
public:
    void setGradient (juce::ColourGradient gradient);

    // What drawing the shape with this gradient does to the band's rows:
    // sample at pixel centres, look colours up in the gradient's table,
    // blend by coverage. Every pixel comes out as juce::Graphics would leave
    // it, but each run of covered pixels is blended a vector at a time.
    void fill (const PixelBand& band, const juce::EdgeTable& shape) const;

private:
    juce::ColourGradient gradient;
    juce::HeapBlock<juce::PixelARGB> table;
    int numEntries = 0;
};
} // namespace backdrop
