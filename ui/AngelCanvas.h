#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// The animated backdrop behind the main panel: four paintings cross-faded by a
// level between 0 and 1, with a warm wash, a transition flash, god rays and a
// light source laid over them. It animates only while its level travels to a
// new target; the finished frame is kept in an image and blitted from there.
class AngelCanvas : public juce::Component,
                    public juce::Timer
{
public:
    // A painting in encoded form (PNG bytes and their count).
    struct EncodedImage
    {
        const void* data;
        int size;
    };

    // Decodes the embedded paintings.
    AngelCanvas();
    // Uses the given paintings, in order; null images stand for paintings
    // that failed to decode and are left out.
    explicit AngelCanvas (std::vector<juce::Image> paintings);
    ~AngelCanvas() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    // The owning panel's rule: a level that differs by at least 0.0001 becomes
    // the new target and wakes the easing timer.
    void setTargetLevel (float level);

    void rebuildScaledImages();
    // The wash, tint and flash drawn layer by layer onto g, in frame pixels
    // (see frameScale). Frames themselves compose the same pixels together
    // with the paintings in one pass.
    void drawLightTexture (juce::Graphics& g);
    void drawGodRays (juce::Graphics& g);
    void drawDivineLight (juce::Graphics& g);

    // Decodes each image through the image cache, leaving out those that fail.
    static std::vector<juce::Image> decodePaintings (const std::vector<EncodedImage>& encoded);

    // Opacity of each of n stacked paintings at the given level; 0 means the
    // painting is not drawn.
    static std::vector<float> paintingOpacities (int numPaintings, float level);
    static float paintingOpacity (int numPaintings, float level, int index);

    // Alpha of the flash that brightens the canvas between two paintings.
    static float flashAlpha (int numSourceImages, float level);

    // A computed alpha as a colour byte: rounded, clamped to 0..255.
    static juce::uint8 alphaByte (float alpha);

    static constexpr int timerIntervalMs = 33;
    static constexpr juce::uint32 emptyCanvasColour = 0xFF08060E;

    // Animation and cache state. The owning panel writes targetLevel (or calls
    // setTargetLevel); everything else is only read from outside.
    juce::Image frameCache;
    float cachedLevel = -1.0f;
    float cachedGlow = -1.0f;
    std::vector<juce::Image> sourceImages;
    std::vector<juce::Image> scaledImages;
    int scaledWidth = 0;
    int scaledHeight = 0;
    float currentLevel = 0.0f;
    float targetLevel = 0.0f;
    float glowLevel = 0.0f;
    float rayPhase = 0.0f;
    bool settled = true;

    // Frame pixels per canvas unit: the physical pixel scale the last frame
    // was composed for (the window's scale times the display's). The scaled
    // paintings and every frame are frameWidth() x frameHeight().
    float frameScale = 1.0f;
    int frameWidth() const noexcept;
    int frameHeight() const noexcept;

    // While the window is being resized, stretching the paintings for every
    // new size would stall each step; the last frame is shown stretched
    // instead, and a new one composed once the size has rested this long
    // (0: at once).
    int resizeRestMilliseconds = 150;

private:
    // Distance of every pixel centre from a gradient centre on the canvas's
    // vertical centre line, so a radial wash whose radius or strength follows
    // the level needs no square roots per frame. Rows are mirror images about
    // that line, so only their left halves are kept.
    struct DistanceField
    {
        void rebuild (int width, int height, float centreY);
        const float* leftHalfOfRow (int y) const noexcept { return distances.data() + (size_t) y * (size_t) halfWidth; }
        std::vector<float> distances; // in float, to halve the memory read per frame
        int halfWidth = 0;
        double centreX = 0.0, centreYInPixels = 0.0;
    };

    bool frameCacheMatches (int width, int height) const;
    bool isWaitingForTheSizeToRest (int width, int height);
    static void copyOpaque (const juce::Image& argbFrame, juce::Image& rgbFrame);
    void prepareFrameCache (int width, int height);
    void composeFrame (juce::Graphics& g);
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

    void composePaintingsAndLightTexture();
    void collectVisiblePaintingLayers();
    size_t firstLayerNotHidden() const;
    bool hidesLayersBeneath (const PaintingLayer& layer) const noexcept;
    void updateLowerPaintings (size_t firstLayer);
    void composeLowerPaintingsRow (juce::PixelARGB* rest, int y, size_t firstLayer, size_t endLayer) const;
    void composePaintingRow (juce::PixelARGB* row, int y, size_t firstLayer) const;
    void rebuildLightFields();

    // The light drawn over the composed paintings straight into the frame,
    // pixel for pixel as drawGodRays and drawDivineLight would draw it.
    void composeGodRays (const juce::Image::BitmapData& frame);
    void composeDivineLight (const juce::Image::BitmapData& frame);

    static constexpr int numGodRays = 12;
    bool hasGodRays() const noexcept;
    juce::Path godRayShape (int index) const;
    juce::ColourGradient godRayGradient (int index) const;

    // One layer of the light source: an ellipse filled with a radial gradient.
    struct LightLayer
    {
        juce::Rectangle<float> ellipse;
        juce::ColourGradient gradient;
    };
    std::vector<LightLayer> divineLightLayers() const;

    juce::ColourGradient washGradient() const;
    juce::ColourGradient flashGradient (float alpha) const;

    // The frame is composed here, then copied to frameCache without its
    // alpha: the backdrop is the bottom of the editor, and an opaque frame is
    // copied onto the screen rather than blended, four times faster.
    juce::Image composition;

    juce::Point<int> lastRequestedSize;
    juce::uint32 lastSizeChangeTime = 0;
    struct RepaintWhenRested final : juce::Timer
    {
        explicit RepaintWhenRested (juce::Component& c) : canvas (c) {}
        void timerCallback() override
        {
            stopTimer();
            canvas.repaint();
        }
        juce::Component& canvas;
    };
    RepaintWhenRested repaintWhenRested { *this };

    // Size-dependent caches beside the scaled paintings.
    bool scaledImagesOpaque = false;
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

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AngelCanvas)
};
