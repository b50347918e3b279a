#pragma once

#include "ui/canvas/PixelRows.h"


namespace backdrop
{
// Rows of a frame whose radial gradient is centred on the frame's vertical
// centre line: each is a mirror image about that line, so only its left half
// is worked out. Positions are those the renderer samples, pixel centres.
struct MirroredRows
{
    MirroredRows() = default;
    MirroredRows (int width, float centreY)
        : halfWidth ((width + 1) / 2), centreX ((double) (0.5f * (float) width + pixelCentreOffset)),
          centreYInPixels ((double) (centreY + pixelCentreOffset))
    {}

    ExactRow row (int y) const noexcept { return ExactRow (centreX, centreYInPixels, y); }

    int halfWidth = 0;
    double centreX = 0.0, centreYInPixels = 0.0;
};

// The renderer's lookup of a radial gradient by distance from its centre,
// a mirrored row at a time.
class RadialLookup
{
public:
    RadialLookup() = default;
    explicit RadialLookup (const juce::ColourGradient& gradient) { setGradient (gradient); }

    void setGradient (const juce::ColourGradient& gradient)
    {
        const auto numColours = gradient.createLookupTable (juce::AffineTransform(), table);
        lastIndex = numColours - 1;
        const auto offset = gradient.point1 - gradient.point2;
        const double squaredRadius = offset.x * offset.x + offset.y * offset.y; // in float, as the renderer does
        indexPerPixel = (double) lastIndex / std::sqrt (squaredRadius);
    }

    // Colours of a row centred on the gradient; indices is scratch space for
    // half a row.
    void lookUpMirroredRow (ExactRow row, juce::PixelARGB* colours, int* indices, int width) const noexcept
    {
        const auto halfWidth = (width + 1) / 2;
        tableIndices (indices, halfWidth, indexPerPixel, lastIndex, row);
        for (int x = 0; x < halfWidth; ++x)
            colours[x] = table[indices[x]];
        mirrorLeftHalf (colours, width);
    }

    // The same from table indices found beforehand.
    void lookUpMirroredRow (const juce::uint8* leftHalfIndices, juce::PixelARGB* colours, int width) const noexcept
    {
        const auto halfWidth = (width + 1) / 2;
        for (int x = 0; x < halfWidth; ++x)
            colours[x] = table[leftHalfIndices[x]];
        mirrorLeftHalf (colours, width);
    }

    // Table indices of the left half of a row, for a gradient whose size
    // stays while its colours change.
    void tableIndicesOfRow (ExactRow row, int* indices, int halfWidth) const noexcept
    {
        jassert (lastIndex <= 255); // a two-colour table has at most 256 entries
        tableIndices (indices, halfWidth, indexPerPixel, lastIndex, row);
    }

private:
    juce::HeapBlock<juce::PixelARGB> table;
    int lastIndex = 0;
    double indexPerPixel = 0.0;
};
} // namespace backdrop
