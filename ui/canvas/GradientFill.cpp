/*
 * Fills the covered pixels of a band of frame rows with a linear or radial gradient, using the
 * renderer's own gradient pixel iterators for colours. setGradient must run before fill, because
 * it builds the lookup table that fill reads. fill picks the iterator type and hands the filler to
 * EdgeTable::iterate. iterate sets each row once, then reports single pixels or runs with their
 * coverage. Runs are gathered into chunks and blended with blendRow.
 */
#include "ui/canvas/GradientFill.h"

#include "ui/canvas/PixelRows.h"

#include <algorithm>

namespace backdrop
{
namespace
{
// Fills through the renderer's own gradient iterator and coverage.
template <typename GradientIterator>
class RunGradientFill : private GradientIterator
{
public:
    // The iterator takes the table's last index, hence tableSize - 1.
    RunGradientFill (const PixelBand& destination, const juce::ColourGradient& gradient, const juce::PixelARGB* table,
                     int tableSize)
        : GradientIterator (gradient, juce::AffineTransform(), table, tableSize - 1), band (destination)
    {}

    // The callbacks juce::EdgeTable::iterate makes.
    void setEdgeTableYPos (int y) noexcept
    {
        // band.row subtracts band.top, so the edge table must cover only rows inside the band.
        line = band.row (y);
        GradientIterator::setY (y);
    }

    void handleEdgeTablePixel (int x, int alphaLevel) noexcept
    {
        line[x].blend (GradientIterator::getPixel (x), (juce::uint32) alphaLevel);
    }
    void handleEdgeTablePixelFull (int x) noexcept { line[x].blend (GradientIterator::getPixel (x)); }
    void handleEdgeTableLine (int x, int width, int alphaLevel) noexcept { blendRun (x, width, alphaLevel); }
    void handleEdgeTableLineFull (int x, int width) noexcept { blendRun (x, width, 0xff); }

private:
    void blendRun (int x, int width, int alphaLevel) noexcept
    {
        // Runs longer than the stack buffer are done in pieces: a width of 150 blends 64, 64, then
        // 22 pixels.
        constexpr int chunk = 64;
        juce::PixelARGB colours[chunk];

        while (width > 0)
        {
            const auto count = std::min (width, chunk);
            for (int i = 0; i < count; ++i)
                colours[i] = GradientIterator::getPixel (x + i);

            // A run at full coverage (0xff) takes the unscaled blend, like
            // handleEdgeTablePixelFull.
            if (alphaLevel < 0xff)
                blendRow (line + x, colours, count, (juce::uint32) alphaLevel);
            else
                blendRow (line + x, colours, count);

            x += count;
            width -= count;
        }
    }

    const PixelBand& band;
    juce::PixelARGB* line = nullptr;
};
} // namespace

void GradientPaint::setGradient (juce::ColourGradient newGradient)
{
    gradient = std::move (newGradient);
    // Both points move half a pixel so that the table is sampled at pixel centres.
    gradient.point1 += { pixelCentreOffset, pixelCentreOffset };
    gradient.point2 += { pixelCentreOffset, pixelCentreOffset };
    // The entry count is kept because fill passes it to the iterators.
    numEntries = gradient.createLookupTable (juce::AffineTransform(), table);
}

void GradientPaint::fill (const PixelBand& band, const juce::EdgeTable& shape) const
{
    using namespace juce::RenderingHelpers::GradientPixelIterators;
    if (gradient.isRadial)
    {
        RunGradientFill<Radial> filler (band, gradient, table, numEntries);
        shape.iterate (filler);
    }
    else
    {
        RunGradientFill<Linear> filler (band, gradient, table, numEntries);
        shape.iterate (filler);
    }
}
} // namespace backdrop
