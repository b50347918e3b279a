#pragma once

#include "ui/canvas/BandWorkers.h"
#include "ui/canvas/CanvasLight.h"
#include "ui/canvas/LightOverlay.h"
#include "ui/canvas/RadialLookup.h"

#include <vector>

namespace backdrop
{
// Composes the canvas's frames: the paintings cross-faded at the light's
// level, the light laid over them. Every pixel comes out as drawing each
// layer in turn with juce::Graphics would leave it, but the frame is made in
// bands of rows small enough to stay in the processor's cache, each band
// taken through every layer and then copied out once, and the bands are
// shared out over the cores. Whatever depends only on the frame size is kept
// between frames.
class FrameCompositor : private BandWorkers::Job
{
public:
    explicit FrameCompositor (int numHelperThreads = BandWorkers::helpersForThisMachine());

    // The paintings, already stretched to the frame size, that the next
    // frames are made from; forgets everything kept for earlier ones.
    void setPaintings (const std::vector<juce::Image>& scaledPaintings, const CanvasLight& light);

    // Composes into frame (RGB, the paintings' size) the colours the layers
    // leave over black. withLightOverlay adds the god rays and the light
    // source over the paintings and texture.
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

    // Rows each worker composes in, kept to avoid allocating while animating.
    struct WorkerRows
    {
        std::vector<juce::PixelARGB> band, wash, flash;
        std::vector<int> tableIndices;
    };

    void composeBand (int band, int worker) noexcept override;
    void composeRow (juce::PixelARGB* row, int y, WorkerRows& rows) const noexcept;
    const juce::PixelARGB* lookUpLightRows (int y, WorkerRows& rows) const noexcept;

    void prepareLightTexture (const CanvasLight& light);
    void collectVisiblePaintingLayers (const std::vector<juce::Image>& scaledPaintings, float level);
    size_t firstLayerNotHidden() const;
    bool hidesLayersBeneath (const PaintingLayer& layer) const noexcept;
    bool lowerPaintingsNeedRemaking();
    juce::PixelARGB* lowerPaintingsRest (int y) noexcept;
    const juce::PixelARGB* lowerLayersRest (int y) const noexcept;
    void composeLowerPaintingsRow (juce::PixelARGB* rest, int y, size_t first, size_t endLayer) const noexcept;

    // Size-dependent state beside the scaled paintings.
    int width = 0, height = 0, rowsPerBand = 1, numBands = 0;
    bool paintingsOpaque = false;
    MirroredRows washRows;
    std::vector<juce::uint8> flashIndices; // left halves of rows, like the distances
    LightOverlay overlay;
    std::vector<WorkerRows> workerRows;

    // While the level moves, only the topmost visible painting changes its
    // opacity every frame; the ones beneath change theirs in steps of a byte
    // now and then. Their blend (columns 1 onwards) is kept with the layers
    // and opacities it was made from, and remade only when those change.
    std::vector<juce::PixelARGB> lowerPaintings;
    std::vector<juce::uint64> lowerPaintingsKey, wantedLowerPaintingsKey;

    // The frame being composed, as the bands read it.
    std::vector<PaintingLayer> visibleLayers;
    size_t firstLayer = 0;
    bool lowerIsOnePainting = false, remakeLowerPaintings = false, lightOverlay = false, hasFlash = false;
    RadialLookup washLight, flashLight;
    juce::PixelARGB tint;
    const juce::Image::BitmapData* frameRows = nullptr;

    // Last, so its threads have stopped before anything they use goes.
    BandWorkers workers;
};
} // namespace backdrop
