#pragma once

#include "ui/canvas/CanvasLight.h"
#include "ui/canvas/RadialLookup.h"

#include <vector>

namespace backdrop
{
// Composes the canvas's frames: the paintings cross-faded at the light's
// level, the light laid over them. Every pixel comes out as drawing each
// layer in turn with juce::Graphics would leave it, but paintings and the
// light texture are done in one pass over each row, and whatever depends only
// on the frame size is kept between frames.
class FrameCompositor
{
public:
    // The paintings, already stretched to the frame size, that the next
    // frames are made from; forgets everything kept for earlier ones.
    void setPaintings (const std::vector<juce::Image>& scaledPaintings, const CanvasLight& light);

    // Composes into frame (ARGB, the paintings' size). withLightOverlay adds
    // the god rays and the light source over the paintings and texture.
    void compose (juce::Image& frame, const std::vector<juce::Image>& scaledPaintings, const CanvasLight& light,
                  bool withLightOverlay);

private:
    // A painting as the one-pass composition blends it.
    struct PaintingLayer
    {
        const juce::uint8* pixels;
        int lineStride;
        juce::uint32 firstPixelAlpha, lineAlpha;
        size_t imageIndex;

        const juce::PixelARGB* row (int y) const noexcept
        {
            return reinterpret_cast<const juce::PixelARGB*> (pixels + (size_t) y * (size_t) lineStride);
        }
    };

    void composePaintingsAndLightTexture (juce::Image& frame, const CanvasLight& light);
    void collectVisiblePaintingLayers (const std::vector<juce::Image>& scaledPaintings, float level);
    size_t firstLayerNotHidden() const;
    bool hidesLayersBeneath (const PaintingLayer& layer) const noexcept;
    void updateLowerPaintings (size_t firstLayer);
    void composeLowerPaintingsRow (juce::PixelARGB* rest, int y, size_t firstLayer, size_t endLayer) const;
    void composePaintingRow (juce::PixelARGB* row, int y, size_t firstLayer) const;

    // The light drawn over the composed paintings straight into the frame.
    void composeGodRays (const juce::Image::BitmapData& frame, const CanvasLight& light);
    static void composeLightSource (const juce::Image::BitmapData& frame, const CanvasLight& light);

    // Size-dependent caches beside the scaled paintings.
    int width = 0, height = 0;
    bool paintingsOpaque = false;
    DistanceField washDistances;
    std::vector<juce::uint8> flashIndices; // left halves of rows, like the distances
    std::vector<juce::EdgeTable> godRayCoverage;

    // While the level moves, only the topmost visible painting changes its
    // opacity every frame; the ones beneath change theirs in steps of a byte
    // now and then. Their blend (columns 1 onwards) is kept with the layers
    // and opacities it was made from, and remade only when those change.
    std::vector<juce::PixelARGB> lowerPaintings;
    std::vector<juce::uint64> lowerPaintingsKey, wantedLowerPaintingsKey;

    // Per-frame scratch space, kept to avoid allocating while animating.
    std::vector<PaintingLayer> visibleLayers;
    std::vector<juce::PixelARGB> washRow, flashRow;
    std::vector<int> tableIndexRow;
};
} // namespace backdrop
