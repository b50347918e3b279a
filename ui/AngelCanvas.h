#pragma once

#include "ui/canvas/FrameCompositor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <future>

#include <vector>

// The animated backdrop behind the main panel: four paintings cross-faded by a
// level between 0 and 1, with a warm wash, a transition flash, god rays and a
// light source laid over them. It animates only while its level travels to a
// new target; the finished frame is kept in an image and blitted from there.
class AngelCanvas : public juce::Component, public juce::Timer
{
public:
    // A painting in encoded form (JPEG or PNG bytes and their count).
    struct EncodedImage
    {
        const void* data;
        int size;
    };

    // The embedded paintings. The first, the only one a canvas at level 0
    // shows, is decoded at once; the others on a worker thread, and the
    // canvas holds its level at 0 until they are in. Decoded paintings stay
    // in JUCE's image cache for the next editor.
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

    // The light of the current frame, in frame pixels (see frameScale).
    backdrop::CanvasLight light() const;

    // Decodes each image through the image cache, leaving out those that fail.
    static std::vector<juce::Image> decodePaintings (const std::vector<EncodedImage>& encoded);
    static std::vector<EncodedImage> embeddedPaintings();

    // Whether paintings are still being decoded off the message thread.
    bool isDecoding() const noexcept { return pendingPaintings.valid(); }
    // Waits for them and takes them in, for tools and tests that need the
    // whole set now.
    void waitForPaintings();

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
    // The frame is kept without its alpha: the backdrop is the bottom of the
    // editor, and an opaque frame is copied onto the screen rather than
    // blended, four times faster.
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
    void takeDecodedPaintings();
    bool frameCacheMatches (int width, int height) const;
    bool isWaitingForTheSizeToRest (int width, int height);
    void prepareFrameCache (int width, int height);
    void composeFrame();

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

    backdrop::FrameCompositor compositor;
    // The embedded paintings after the first, decoded, with their cache keys.
    struct Decoded
    {
        std::vector<juce::Image> images;
        std::vector<juce::int64> cacheKeys;
    };
    std::future<Decoded> pendingPaintings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AngelCanvas)
};
