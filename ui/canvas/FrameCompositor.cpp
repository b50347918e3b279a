#include "ui/canvas/FrameCompositor.h"

#include "ui/canvas/CrossFade.h"
#include "ui/canvas/GradientFill.h"

#include <algorithm>
#include <cstring>

namespace backdrop
{
namespace
{
// The renderer blends an image row plainly once its alpha reaches this.
constexpr juce::uint32 plainBlendAlpha = 0xfe;

bool isFullyOpaque (const juce::Image& image)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < pixels.height; ++y)
    {
        const auto* row = reinterpret_cast<const juce::PixelARGB*> (pixels.getLinePointer (y));
        for (int x = 0; x < pixels.width; ++x)
            if (row[x].getAlpha() != 255)
                return false;
    }
    return true;
}
} // namespace

void FrameCompositor::setPaintings (const std::vector<juce::Image>& scaledPaintings, const CanvasLight& light)
{
    paintingsOpaque = std::all_of (scaledPaintings.begin(), scaledPaintings.end(), isFullyOpaque);
    width = light.frameWidth;
    height = light.frameHeight;
    lowerPaintingsKey.clear();
    godRayCoverage.clear();

    washDistances.rebuild (width, height, light.washGradient().point1.y);
    // The flash keeps its size and only fades, so its table indices stay.
    DistanceField flashDistances;
    flashDistances.rebuild (width, height, light.flashGradient (1.0f).point1.y);
    const RadialLookup flash (light.flashGradient (1.0f));
    const auto halfWidth = flashDistances.halfWidth;
    std::vector<int> rowIndices ((size_t) halfWidth);
    flashIndices.resize (flashDistances.distances.size());
    for (int y = 0; y < height; ++y)
    {
        flash.tableIndicesOfRow (flashDistances.leftHalfOfRow (y), flashDistances.exactRow (y), rowIndices.data(),
                                 halfWidth);
        std::copy (rowIndices.begin(), rowIndices.end(), flashIndices.begin() + (std::ptrdiff_t) y * halfWidth);
    }
}

void FrameCompositor::compose (juce::Image& frame, const std::vector<juce::Image>& scaledPaintings,
                               const CanvasLight& light, bool withLightOverlay)
{
    collectVisiblePaintingLayers (scaledPaintings, light.level);
    composePaintingsAndLightTexture (frame, light);

    if (withLightOverlay)
    {
        const juce::Image::BitmapData pixels (frame, juce::Image::BitmapData::readWrite);
        composeGodRays (pixels, light);
        composeLightSource (pixels, light);
    }
}

// Paintings and light texture cover every pixel, so they are composed in one
// pass over each row, with the renderer's own pixel arithmetic and in the
// same order as drawing each layer with juce::Graphics: the frame comes out
// identical, without five full-frame passes.
void FrameCompositor::composePaintingsAndLightTexture (juce::Image& image, const CanvasLight& light)
{
    const auto firstLayer = firstLayerNotHidden();
    updateLowerPaintings (firstLayer);

    const RadialLookup wash (light.washGradient());
    const auto tint = juce::Colour (CanvasLight::tintColour).getPixelARGB();
    const auto hasFlash = light.hasFlash();
    const RadialLookup flashLight (light.flashGradient (hasFlash ? light.flashAlpha() : 0.0f));

    const juce::Image::BitmapData frame (image, juce::Image::BitmapData::writeOnly);
    washRow.resize ((size_t) frame.width);
    flashRow.resize ((size_t) frame.width);
    tableIndexRow.resize ((size_t) frame.width);

    for (int y = 0; y < frame.height; ++y)
    {
        auto* row = reinterpret_cast<juce::PixelARGB*> (frame.getLinePointer (y));
        composePaintingRow (row, y, firstLayer);

        wash.lookUpMirroredRow (washDistances.leftHalfOfRow (y), washDistances.exactRow (y), washRow.data(),
                                tableIndexRow.data(), frame.width);
        if (hasFlash)
            flashLight.lookUpMirroredRow (flashIndices.data() + (size_t) y * (size_t) washDistances.halfWidth,
                                          flashRow.data(), frame.width);

        blendLightRow (row, washRow.data(), tint, hasFlash ? flashRow.data() : nullptr, frame.width);
    }
}

// Image opacity as the renderer applies it to an image at the left edge: the
// alpha byte plus one for the first pixel of a row, scaled once more for the
// rest of the row, which it blends plainly from 0xfe up.
void FrameCompositor::collectVisiblePaintingLayers (const std::vector<juce::Image>& scaledPaintings, float level)
{
    const auto numPaintings = (int) scaledPaintings.size();
    visibleLayers.clear();
    for (int i = 0; i < numPaintings; ++i)
    {
        const auto opacity = numPaintings == 1 ? 1.0f : paintingOpacity (numPaintings, level, i);
        if (opacity > 0.002f)
        {
            const juce::Image::BitmapData painting (scaledPaintings[(size_t) i], juce::Image::BitmapData::readOnly);
            const auto extraAlpha = (juce::uint32) juce::Colour().withAlpha (opacity).getAlpha() + 1;
            visibleLayers.push_back (
                { painting.data, painting.lineStride, extraAlpha, (255 * extraAlpha) >> 8, (size_t) i });
        }
    }
}

// An opaque painting blended plainly just replaces what was there.
bool FrameCompositor::hidesLayersBeneath (const PaintingLayer& layer) const noexcept
{
    return paintingsOpaque && layer.lineAlpha >= plainBlendAlpha;
}

size_t FrameCompositor::firstLayerNotHidden() const
{
    size_t first = 0;
    for (size_t i = 0; i < visibleLayers.size(); ++i)
        if (hidesLayersBeneath (visibleLayers[i]))
            first = i;
    return first;
}

// Remakes the blend of the layers beneath the topmost one when they, or the
// opacity of any of them, differ from those it was made from.
void FrameCompositor::updateLowerPaintings (size_t firstLayer)
{
    const auto endLayer = visibleLayers.empty() ? size_t { 0 } : visibleLayers.size() - 1;
    wantedLowerPaintingsKey.clear();
    for (auto i = firstLayer; i < endLayer; ++i)
        wantedLowerPaintingsKey.push_back (((juce::uint64) visibleLayers[i].imageIndex << 32)
                                           | visibleLayers[i].lineAlpha);

    if (wantedLowerPaintingsKey == lowerPaintingsKey || wantedLowerPaintingsKey.empty())
        return;

    lowerPaintings.resize ((size_t) width * (size_t) height);
    for (int y = 0; y < height; ++y)
        composeLowerPaintingsRow (lowerPaintings.data() + (size_t) y * (size_t) width + 1, y, firstLayer, endLayer);

    std::swap (lowerPaintingsKey, wantedLowerPaintingsKey);
}

// Columns 1 onwards of layers [firstLayer, endLayer) blended over transparent
// black: the renderer blends the rest of each image row with one alpha.
void FrameCompositor::composeLowerPaintingsRow (juce::PixelARGB* rest, int y, size_t firstLayer, size_t endLayer) const
{
    const auto restWidth = width - 1;
    auto i = firstLayer;

    if (i < endLayer && hidesLayersBeneath (visibleLayers[i]))
        std::memcpy (static_cast<void*> (rest), visibleLayers[i++].row (y) + 1,
                     (size_t) restWidth * sizeof (juce::PixelARGB));
    else
        std::fill (rest, rest + restWidth, juce::PixelARGB (0, 0, 0, 0));

    for (; i < endLayer; ++i)
    {
        const auto* source = visibleLayers[i].row (y) + 1;
        const auto alpha = visibleLayers[i].lineAlpha;

        if (alpha >= plainBlendAlpha)
            blendRow (rest, source, restWidth);
        else
            blendRow (rest, source, restWidth, alpha);
    }
}

void FrameCompositor::composePaintingRow (juce::PixelARGB* row, int y, size_t firstLayer) const
{
    juce::PixelARGB firstPixel (0, 0, 0, 0);
    for (const auto& layer : visibleLayers)
        firstPixel.blend (layer.row (y)[0], layer.firstPixelAlpha);

    if (visibleLayers.empty())
    {
        std::fill (row, row + width, firstPixel);
        return;
    }

    auto* rest = row + 1;
    const auto restWidth = width - 1;
    const auto topLayer = visibleLayers.size() - 1;

    if (firstLayer < topLayer)
    {
        // The layers beneath the top one come blended already.
        const auto& top = visibleLayers[topLayer];
        blendRowOnto (rest, lowerPaintings.data() + (size_t) y * (size_t) width + 1, top.row (y) + 1, restWidth,
                      top.lineAlpha >= plainBlendAlpha ? 256 : top.lineAlpha);
    }
    else
    {
        composeLowerPaintingsRow (rest, y, firstLayer, visibleLayers.size());
    }

    row[0] = firstPixel;
}

// The rays' outlines depend only on the frame size, so their coverage is
// kept; a ray whose brightest colour rounds to nothing leaves the frame as
// it is and is skipped.
void FrameCompositor::composeGodRays (const juce::Image::BitmapData& frame, const CanvasLight& light)
{
    if (! light.hasGodRays())
        return;

    if (godRayCoverage.size() != (size_t) CanvasLight::numGodRays)
    {
        godRayCoverage.clear();
        for (int i = 0; i < CanvasLight::numGodRays; ++i)
            godRayCoverage.emplace_back (juce::Rectangle<int> (frame.width, frame.height), light.godRayShape (i),
                                         juce::AffineTransform());
    }

    for (int i = 0; i < CanvasLight::numGodRays; ++i)
    {
        const auto gradient = light.godRayGradient (i);
        if (! gradient.isInvisible())
            fillShapeWithGradient (frame, godRayCoverage[(size_t) i], gradient);
    }
}

void FrameCompositor::composeLightSource (const juce::Image::BitmapData& frame, const CanvasLight& light)
{
    for (const auto& layer : light.lightSourceLayers())
    {
        if (layer.gradient.isInvisible())
            continue;

        juce::Path ellipse;
        ellipse.addEllipse (layer.ellipse);
        fillShapeWithGradient (frame, juce::EdgeTable ({ frame.width, frame.height }, ellipse, juce::AffineTransform()),
                               layer.gradient);
    }
}
} // namespace backdrop
