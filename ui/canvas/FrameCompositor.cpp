#include "ui/canvas/FrameCompositor.h"

#include "ui/canvas/CrossFade.h"

#include <algorithm>
#include <cstring>

namespace backdrop
{
namespace
{
// The renderer blends an image row plainly once its alpha reaches this.
constexpr juce::uint32 plainBlendAlpha = 0xfe;

// A band of about 128 kB: it stays in the cache from the first layer to the
// copy out, while the paintings stream past it.
constexpr int bandBytes = 128 * 1024;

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

FrameCompositor::FrameCompositor (int numHelperThreads) : workers (numHelperThreads) {}

void FrameCompositor::setPaintings (const std::vector<juce::Image>& scaledPaintings, const CanvasLight& light)
{
    paintingsOpaque = std::all_of (scaledPaintings.begin(), scaledPaintings.end(), isFullyOpaque);
    width = light.frameWidth;
    height = light.frameHeight;
    rowsPerBand = std::clamp (bandBytes / (int) sizeof (juce::PixelARGB) / std::max (1, width), 4, 64);
    numBands = (height + rowsPerBand - 1) / rowsPerBand;
    overlay.setBands (width, height, rowsPerBand);
    lowerPaintingsKey.clear();

    washRows = MirroredRows (width, light.washGradient().point1.y);
    const auto halfWidth = washRows.halfWidth;

    workerRows.resize ((size_t) workers.numWorkers());
    for (auto& rows : workerRows)
    {
        rows.band.resize ((size_t) width * (size_t) rowsPerBand);
        rows.wash.resize ((size_t) width);
        rows.flash.resize ((size_t) width);
        rows.tableIndices.resize ((size_t) halfWidth);
    }

    // The flash keeps its size and only fades, so its table indices stay.
    const MirroredRows flashRows (width, light.flashGradient (1.0f).point1.y);
    const RadialLookup flash (light.flashGradient (1.0f));
    auto& rowIndices = workerRows.front().tableIndices;
    flashIndices.resize ((size_t) halfWidth * (size_t) height);
    for (int y = 0; y < height; ++y)
    {
        flash.tableIndicesOfRow (flashRows.row (y), rowIndices.data(), halfWidth);
        std::copy (rowIndices.begin(), rowIndices.end(), flashIndices.begin() + (std::ptrdiff_t) y * halfWidth);
    }
}

void FrameCompositor::compose (juce::Image& frame, const std::vector<juce::Image>& scaledPaintings,
                               const CanvasLight& light, bool withLightOverlay)
{
    collectVisiblePaintingLayers (scaledPaintings, light.level);
    firstLayer = firstLayerNotHidden();
    lowerIsOnePainting = visibleLayers.size() == firstLayer + 2 && hidesLayersBeneath (visibleLayers[firstLayer]);
    remakeLowerPaintings = lowerPaintingsNeedRemaking();
    prepareLightTexture (light);
    lightOverlay = withLightOverlay;
    if (lightOverlay)
        overlay.prepare (light);

    const juce::Image::BitmapData rows (frame, juce::Image::BitmapData::writeOnly);
    frameRows = &rows;
    workers.run (*this, numBands);
    frameRows = nullptr;

    if (remakeLowerPaintings)
        std::swap (lowerPaintingsKey, wantedLowerPaintingsKey);
}

// Each band goes through every layer in the order juce::Graphics would draw
// them: paintings, wash, tint and flash row by row, then the rays and the
// light source over the band.
void FrameCompositor::composeBand (int band, int worker) noexcept
{
    auto& rows = workerRows[(size_t) worker];
    const auto top = band * rowsPerBand;
    const PixelBand pixels { rows.band.data(), width, top, std::min (rowsPerBand, height - top) };
    const auto bottom = top + pixels.numRows;

    for (int y = top; y < bottom; ++y)
    {
        if (remakeLowerPaintings)
            composeLowerPaintingsRow (lowerPaintingsRest (y), y, firstLayer, visibleLayers.size() - 1);
        composeRow (pixels.row (y), y, rows);
    }

    if (lightOverlay)
        overlay.lightBand (pixels, band);

    for (int y = top; y < bottom; ++y)
        copyRowOpaque (frameRows->getLinePointer (y), pixels.row (y), width);
}

void FrameCompositor::prepareLightTexture (const CanvasLight& light)
{
    washLight.setGradient (light.washGradient());
    tint = juce::Colour (CanvasLight::tintColour).getPixelARGB();
    hasFlash = light.hasFlash();
    flashLight.setGradient (light.flashGradient (hasFlash ? light.flashAlpha() : 0.0f));
}

// The wash's and the flash's colours along a row; no flash row between
// paintings' fades.
const juce::PixelARGB* FrameCompositor::lookUpLightRows (int y, WorkerRows& rows) const noexcept
{
    washLight.lookUpMirroredRow (washRows.row (y), rows.wash.data(), rows.tableIndices.data(), width);
    if (! hasFlash)
        return nullptr;

    flashLight.lookUpMirroredRow (flashIndices.data() + (size_t) y * (size_t) washRows.halfWidth, rows.flash.data(),
                                  width);
    return rows.flash.data();
}

// The renderer gives an image's first pixel in a row an alpha of its own,
// so that pixel is blended apart from the rest.
void FrameCompositor::composeRow (juce::PixelARGB* row, int y, WorkerRows& rows) const noexcept
{
    const auto* flash = lookUpLightRows (y, rows);
    const auto* wash = rows.wash.data();

    juce::PixelARGB firstPixel (0, 0, 0, 0);
    for (const auto& layer : visibleLayers)
        firstPixel.blend (layer.row (y)[0], layer.firstPixelAlpha);

    if (visibleLayers.empty())
    {
        std::fill (row, row + width, firstPixel);
        blendLightRow (row, wash, tint, flash, width);
        return;
    }

    const auto topLayer = visibleLayers.size() - 1;
    if (firstLayer < topLayer)
    {
        // The layers beneath the top one come blended already.
        const auto& top = visibleLayers[topLayer];
        blendLitRowOnto (row + 1, lowerLayersRest (y), top.row (y) + 1,
                         top.lineAlpha >= plainBlendAlpha ? 256 : top.lineAlpha, wash + 1, tint,
                         flash != nullptr ? flash + 1 : nullptr, width - 1);
        row[0] = firstPixel;
        blendLightRow (row, wash, tint, flash, 1);
        return;
    }

    composeLowerPaintingsRow (row + 1, y, firstLayer, visibleLayers.size());
    row[0] = firstPixel;
    blendLightRow (row, wash, tint, flash, width);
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

// Whether the layers beneath the topmost one, or the opacity of any of
// them, differ from those the kept blend was made from.
bool FrameCompositor::lowerPaintingsNeedRemaking()
{
    if (lowerIsOnePainting)
        return false;

    const auto endLayer = visibleLayers.empty() ? size_t { 0 } : visibleLayers.size() - 1;
    wantedLowerPaintingsKey.clear();
    for (auto i = firstLayer; i < endLayer; ++i)
        wantedLowerPaintingsKey.push_back (((juce::uint64) visibleLayers[i].imageIndex << 32)
                                           | visibleLayers[i].lineAlpha);

    if (wantedLowerPaintingsKey == lowerPaintingsKey || wantedLowerPaintingsKey.empty())
        return false;

    lowerPaintings.resize ((size_t) width * (size_t) height);
    return true;
}

juce::PixelARGB* FrameCompositor::lowerPaintingsRest (int y) noexcept
{
    return lowerPaintings.data() + (size_t) y * (size_t) width + 1;
}

// Columns 1 onwards of the layers beneath the top one, blended: a painting
// that hides everything beneath it is its own blend, read where it lies.
const juce::PixelARGB* FrameCompositor::lowerLayersRest (int y) const noexcept
{
    if (lowerIsOnePainting)
        return visibleLayers[firstLayer].row (y) + 1;
    return lowerPaintings.data() + (size_t) y * (size_t) width + 1;
}

// Columns 1 onwards of layers [firstLayer, endLayer) blended over transparent
// black: the renderer blends the rest of each image row with one alpha.
void FrameCompositor::composeLowerPaintingsRow (juce::PixelARGB* rest, int y, size_t first,
                                                size_t endLayer) const noexcept
{
    const auto restWidth = width - 1;
    auto i = first;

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
} // namespace backdrop
