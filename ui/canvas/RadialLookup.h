#pragma once

#include "ui/canvas/PixelRows.h"

#include <vector>

namespace backdrop
{
// Distance of every pixel centre from a gradient centre on the frame's
// vertical centre line, so a radial wash whose radius or strength follows
// the level needs no square roots per frame. Rows are mirror images about
// that line, so only their left halves are kept.
struct DistanceField
{
    void rebuild (int width, int height, float centreY)
    {
        halfWidth = (width + 1) / 2;
        distances.resize ((size_t) halfWidth * (size_t) height);
        const auto cx = (double) (0.5f * (float) width + pixelCentreOffset);
        const auto cy = (double) (centreY + pixelCentreOffset);
        centreX = cx;
        centreYInPixels = cy;

        auto* distance = distances.data();
        for (int y = 0; y < height; ++y)
        {
            const auto dy = (double) y - cy;
            for (int x = 0; x < halfWidth; ++x)
            {
                const auto dx = (double) x - cx;
                *distance++ = (float) std::sqrt (dx * dx + dy * dy);
            }
        }
    }

    const float* leftHalfOfRow (int y) const noexcept { return distances.data() + (size_t) y * (size_t) halfWidth; }
    ExactRow exactRow (int y) const noexcept { return ExactRow (centreX, centreYInPixels, y); }

    std::vector<float> distances; // in float, to halve the memory read per frame
    int halfWidth = 0;
    double centreX = 0.0, centreYInPixels = 0.0;
};

// The renderer's lookup of a radial gradient by distance from its centre,
// with the distances taken from a precomputed field instead of per pixel.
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

    // Colours of a row centred on the gradient, from the distances of its
    // left half; indices is scratch space for half a row.
    void lookUpMirroredRow (const float* leftHalfDistances, ExactRow row, juce::PixelARGB* colours, int* indices,
                            int width) const noexcept
    {
        const auto halfWidth = (width + 1) / 2;
        tableIndices (leftHalfDistances, indices, halfWidth, indexPerPixel, lastIndex, row);
        for (int x = 0; x < halfWidth; ++x)
            colours[x] = colours[width - 1 - x] = table[indices[x]];
    }

    // The same from table indices found beforehand.
    void lookUpMirroredRow (const juce::uint8* leftHalfIndices, juce::PixelARGB* colours, int width) const noexcept
    {
        const auto halfWidth = (width + 1) / 2;
        for (int x = 0; x < halfWidth; ++x)
            colours[x] = colours[width - 1 - x] = table[leftHalfIndices[x]];
    }

    // Table indices of the left half of a row, for a gradient whose size
    // stays while its colours change.
    void tableIndicesOfRow (const float* leftHalfDistances, ExactRow row, int* indices, int halfWidth) const noexcept
    {
        jassert (lastIndex <= 255); // a two-colour table has at most 256 entries
        tableIndices (leftHalfDistances, indices, halfWidth, indexPerPixel, lastIndex, row);
    }

private:
    juce::HeapBlock<juce::PixelARGB> table;
    int lastIndex = 0;
    double indexPerPixel = 0.0;
};
} // namespace backdrop
