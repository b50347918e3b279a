#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>

// Row blends with the renderer's pixel arithmetic (premultiplied ARGB, 8-bit
// channels, alpha scaled by 256 - a and shifted, sums clamped at 255), so a
// frame composed from them matches drawing its layers with juce::Graphics.
namespace backdrop
{
// The renderer samples fills at pixel centres, i.e. half a pixel up and left.
constexpr float pixelCentreOffset = -0.5f;

// Blends source over row.
void blendRow (juce::PixelARGB* row, const juce::PixelARGB* source, int width) noexcept;
// The same with source scaled by extraAlpha / 256 first.
void blendRow (juce::PixelARGB* row, const juce::PixelARGB* source, int width, juce::uint32 extraAlpha) noexcept;

// The wash, the tint and, if given, the flash, blended in turn over a row.
void blendLightRow (juce::PixelARGB* row, const juce::PixelARGB* wash, juce::PixelARGB tint,
                    const juce::PixelARGB* flash, int width) noexcept;

// Writes below with source blended over it into out, source scaled by
// extraAlpha / 256 first (256 blends it plainly), then blends the light over
// it as blendLightRow does: a copy and four blends with one store.
void blendLitRowOnto (juce::PixelARGB* out, const juce::PixelARGB* below, const juce::PixelARGB* source,
                      juce::uint32 extraAlpha, const juce::PixelARGB* wash, juce::PixelARGB tint,
                      const juce::PixelARGB* flash, int width) noexcept;

// The colour bytes of a row of frame pixels, without their alpha: the frame
// as drawn over black, ready to be copied onto the screen without blending.
void copyRowOpaque (juce::uint8* rgb, const juce::PixelARGB* argb, int width) noexcept;

// Where a row of distances lies: enough to work out any of its distances
// exactly, as the renderer does (in double, from the pixel's offsets).
struct ExactRow
{
    double centreX;
    double dySquared;

    ExactRow (double gradientCentreX, double gradientCentreY, int y) noexcept
        : centreX (gradientCentreX), dySquared (((double) y - gradientCentreY) * ((double) y - gradientCentreY))
    {}

    double distance (int x) const noexcept
    {
        const auto dx = (double) x - centreX;
        return std::sqrt (dx * dx + dySquared);
    }
};

// The renderer's table index for the distance of each of the first count
// pixels of row from its gradient centre: rounded to nearest (ties to even,
// like juce::roundToInt), and the last entry from the rim outwards.
// Distances are worked out in float; those whose rounding the float could
// have moved are redone exactly, as the renderer does (in double).
void tableIndices (int* indices, int count, double indexPerPixel, int lastIndex, ExactRow row) noexcept;

// Copies the left half of a row onto its right half, mirrored.
void mirrorLeftHalf (juce::PixelARGB* row, int width) noexcept;
} // namespace backdrop
