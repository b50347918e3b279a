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
    RunGradientFill (const juce::Image::BitmapData& destination, const juce::ColourGradient& gradient,
                     const juce::PixelARGB* table, int tableSize)
        : GradientIterator (gradient, juce::AffineTransform(), table, tableSize - 1), destData (destination)
    {}

    // The callbacks juce::EdgeTable::iterate makes.
    void setEdgeTableYPos (int y) noexcept
    {
        line = reinterpret_cast<juce::PixelARGB*> (destData.getLinePointer (y));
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
        constexpr int chunk = 64;
        juce::PixelARGB colours[chunk];

        while (width > 0)
        {
            const auto count = std::min (width, chunk);
            for (int i = 0; i < count; ++i)
                colours[i] = GradientIterator::getPixel (x + i);

            if (alphaLevel < 0xff)
                blendRow (line + x, colours, count, (juce::uint32) alphaLevel);
            else
                blendRow (line + x, colours, count);

            x += count;
            width -= count;
        }
    }

    const juce::Image::BitmapData& destData;
    juce::PixelARGB* line = nullptr;
};
} // namespace

void fillShapeWithGradient (const juce::Image::BitmapData& destination, const juce::EdgeTable& shape,
                            juce::ColourGradient gradient)
{
    gradient.point1 += { pixelCentreOffset, pixelCentreOffset };
    gradient.point2 += { pixelCentreOffset, pixelCentreOffset };

    juce::HeapBlock<juce::PixelARGB> table;
    const auto numEntries = gradient.createLookupTable (juce::AffineTransform(), table);

    using namespace juce::RenderingHelpers::GradientPixelIterators;
    if (gradient.isRadial)
    {
        RunGradientFill<Radial> fill (destination, gradient, table, numEntries);
        shape.iterate (fill);
    }
    else
    {
        RunGradientFill<Linear> fill (destination, gradient, table, numEntries);
        shape.iterate (fill);
    }
}
} // namespace backdrop
