#include "ui/canvas/RadialLookup.h"

#include <gtest/gtest.h>

// The wash's colours are worked out in float, a row at a time; on large
// frames, where a float distance is furthest from the exact one, every pixel
// must still get the colour the renderer's own gradient iterator gives it.
TEST (RadialLookup, MirroredRowsMatchTheRenderersGradientOnLargeFrames)
{
    using Radial = juce::RenderingHelpers::GradientPixelIterators::Radial;

    for (auto [width, height, radius] : { std::tuple { 1960, 1440, 1784.0f }, std::tuple { 3001, 2205, 2941.4f },
                                          std::tuple { 1960, 1440, 700.3f }, std::tuple { 7, 9000, 3.9f } })
    {
        const juce::ColourGradient wash (juce::Colour (0x29FFFAE6), 0.5f * (float) width, 0.0f,
                                         juce::Colour (0x00FFF5D2), 0.5f * (float) width, radius, true);
        const backdrop::RadialLookup lookup (wash);
        const backdrop::MirroredRows rows (width, 0.0f);

        // The renderer samples at pixel centres.
        auto sampled = wash;
        sampled.point1 += { backdrop::pixelCentreOffset, backdrop::pixelCentreOffset };
        sampled.point2 += { backdrop::pixelCentreOffset, backdrop::pixelCentreOffset };
        juce::HeapBlock<juce::PixelARGB> table;
        const auto numEntries = sampled.createLookupTable (juce::AffineTransform(), table);
        Radial renderer (sampled, juce::AffineTransform(), table, numEntries - 1);

        std::vector<juce::PixelARGB> colours ((size_t) width);
        std::vector<int> indices ((size_t) rows.halfWidth);
        int differing = 0;
        for (int y = 0; y < height; ++y)
        {
            lookup.lookUpMirroredRow (rows.row (y), colours.data(), indices.data(), width);
            renderer.setY (y);
            for (int x = 0; x < width; ++x)
                if (colours[(size_t) x].getNativeARGB() != renderer.getPixel (x).getNativeARGB())
                    ++differing;
        }
        EXPECT_EQ (differing, 0) << width << " x " << height << ", radius " << radius;
    }
}
