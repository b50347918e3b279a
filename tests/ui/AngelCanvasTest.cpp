#include "ui/AngelCanvas.h"

#include "tests/ui/ReferenceCanvas.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
juce::Image solidImage (juce::Colour colour, int width = 32, int height = 48)
{
    juce::Image image (juce::Image::RGB, width, height, false);
    image.clear (image.getBounds(), colour);
    return image;
}

// The canvas painted as a display of the given density shows it.
juce::Image renderCanvas (AngelCanvas& canvas, juce::Colour background = juce::Colours::transparentBlack,
                          float displayScale = 1.0f)
{
    juce::Image out (juce::Image::ARGB, std::max (1, juce::roundToInt ((float) canvas.getWidth() * displayScale)),
                     std::max (1, juce::roundToInt ((float) canvas.getHeight() * displayScale)), false);
    out.clear (out.getBounds(), background);
    juce::Graphics g (out);
    g.addTransform (juce::AffineTransform::scale (displayScale));
    canvas.paint (g);
    return out;
}

void setLevels (AngelCanvas& canvas, float level)
{
    canvas.currentLevel = level;
    canvas.glowLevel = level;
}

const juce::Colour paintingColours[] { juce::Colour (0xFF0000FF), juce::Colour (0xFFFF00FF), juce::Colour (0xFFFF0000),
                                       juce::Colour (0xFF00FF00) };

std::vector<juce::Image> fourPaintings()
{
    std::vector<juce::Image> paintings;
    for (auto colour : paintingColours)
        paintings.push_back (solidImage (colour));
    return paintings;
}
} // namespace

TEST (AngelCanvas, CrossFadeOpacitiesOfFourPaintings)
{
    struct Case
    {
        float level;
        std::vector<float> opacities;
    };
    const Case cases[] {
        { 0.0f, { 1.0f, 0.0f, 0.0f, 0.0f } },
        { 0.5f, { 0.988f, 0.996f, 0.5f, 0.0f } },
        { 1.0f, { 0.976f, 0.984f, 0.992f, 1.0f } },
    };

    for (const auto& c : cases)
    {
        const auto opacities = AngelCanvas::paintingOpacities (4, c.level);
        ASSERT_EQ (opacities.size(), c.opacities.size());
        for (size_t i = 0; i < opacities.size(); ++i)
            EXPECT_NEAR (opacities[i], c.opacities[i], 1.0e-5f) << "level " << c.level << ", painting " << i;
    }
}

TEST (AngelCanvas, FlashPeaksBetweenPaintingsAndVanishesOnThem)
{
    EXPECT_NEAR (AngelCanvas::flashAlpha (4, 0.5f), 0.06f, 1.0e-6f);
    EXPECT_NEAR (AngelCanvas::flashAlpha (2, 0.5f), 0.06f, 1.0e-6f);
    // A single painting still flashes as if there were two.
    EXPECT_NEAR (AngelCanvas::flashAlpha (1, 0.5f), 0.06f, 1.0e-6f);

    for (float level : { 0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f })
        EXPECT_LT (AngelCanvas::flashAlpha (4, level), 0.001f) << "level " << level;
}

TEST (AngelCanvas, ComputedAlphaBecomesARoundedClampedByte)
{
    const std::pair<float, int> cases[] { { -0.5f, 0 },    { 0.0f, 0 },   { 0.002f, 1 }, { 0.1f, 26 },
                                          { 0.998f, 254 }, { 1.0f, 255 }, { 1.7f, 255 } };
    for (auto [alpha, expected] : cases)
        EXPECT_EQ (AngelCanvas::alphaByte (alpha), expected) << "alpha " << alpha;
}

TEST (AngelCanvas, EasingStartsOnANewTargetAndStopsOnceSettled)
{
    AngelCanvas canvas (std::vector<juce::Image> {});

    canvas.setTargetLevel (0.00005f);
    EXPECT_FALSE (canvas.isTimerRunning()) << "a change below 0.0001 is ignored";

    canvas.setTargetLevel (1.0f);
    ASSERT_TRUE (canvas.isTimerRunning());

    canvas.timerCallback();
    EXPECT_NEAR (canvas.currentLevel, 0.15f, 1.0e-6f);
    EXPECT_NEAR (canvas.glowLevel, 0.012f, 1.0e-6f);
    EXPECT_FALSE (canvas.settled);
    EXPECT_NEAR (canvas.rayPhase, 0.032f, 1.0e-6f);

    int ticks = 1;
    while (canvas.isTimerRunning() && ticks < 10000)
    {
        const auto level = canvas.currentLevel;
        const auto glow = canvas.glowLevel;
        canvas.timerCallback();
        ++ticks;

        if (canvas.isTimerRunning())
        {
            EXPECT_TRUE (std::abs (canvas.currentLevel - level) > 0.00005f
                         || std::abs (canvas.glowLevel - glow) > 0.00005f)
                << "kept running after a still tick " << ticks;
        }
        else
        {
            EXPECT_LT (1.0f - level, 0.001f) << "stopped while the level was still far away";
            EXPECT_LT (1.0f - glow, 0.001f) << "stopped while the glow was still far away";
        }
        ASSERT_GE (canvas.rayPhase, 0.0f);
        ASSERT_LE (canvas.rayPhase, juce::MathConstants<float>::twoPi);
    }

    EXPECT_FALSE (canvas.isTimerRunning());
    EXPECT_TRUE (canvas.settled);
    EXPECT_EQ (canvas.currentLevel, 1.0f);
    EXPECT_EQ (canvas.glowLevel, 1.0f);
    EXPECT_GT (ticks, 50) << "the glow trails slowly, so settling takes many ticks";
}

TEST (AngelCanvas, PaintingsThatFailToDecodeAreLeftOut)
{
    juce::MemoryOutputStream png;
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (solidImage (juce::Colours::white, 8, 12), png));
    const char garbage[] = "not an image at all";

    const auto decoded = AngelCanvas::decodePaintings (
        { { garbage, (int) sizeof (garbage) }, { png.getData(), (int) png.getDataSize() } });
    ASSERT_EQ (decoded.size(), 1u);
    EXPECT_EQ (decoded[0].getWidth(), 8);
    EXPECT_EQ (decoded[0].getHeight(), 12);

    AngelCanvas canvas ({ juce::Image(), solidImage (juce::Colours::red), juce::Image() });
    EXPECT_EQ (canvas.sourceImages.size(), 1u);
}

TEST (AngelCanvas, WithoutPaintingsShowsAFlatDarkFieldAndNoLight)
{
    AngelCanvas canvas ({ juce::Image() });
    canvas.setSize (60, 40);
    setLevels (canvas, 0.5f); // light effects would be strong here
    canvas.settled = true;

    const auto frame = renderCanvas (canvas);
    for (int y = 0; y < frame.getHeight(); ++y)
        for (int x = 0; x < frame.getWidth(); ++x)
            ASSERT_EQ (frame.getPixelAt (x, y).getARGB(), AngelCanvas::emptyCanvasColour) << x << ", " << y;
}

TEST (AngelCanvas, ZeroSizedCanvasDrawsNothingAndScalesNothing)
{
    for (auto [width, height] : { std::pair { 0, 50 }, std::pair { 50, 0 }, std::pair { 0, 0 } })
    {
        AngelCanvas canvas (fourPaintings());
        canvas.setSize (width, height);
        canvas.rebuildScaledImages();

        juce::Image target (juce::Image::ARGB, 8, 8, false);
        target.clear (target.getBounds(), juce::Colours::orange);
        {
            juce::Graphics g (target);
            canvas.paint (g);
        }

        EXPECT_TRUE (canvas.scaledImages.empty());
        EXPECT_FALSE (canvas.frameCache.isValid());
        EXPECT_EQ (target.getPixelAt (3, 3), juce::Colours::orange);
    }
}

TEST (AngelCanvas, LevelSelectsTheVisiblePainting)
{
    AngelCanvas canvas (fourPaintings());
    canvas.setSize (98, 72);

    struct Case
    {
        float level;
        int dominantPainting;
    };
    for (auto [level, painting] : { Case { 0.0f, 0 }, Case { 0.34f, 1 }, Case { 0.67f, 2 }, Case { 1.0f, 3 } })
    {
        // No glow: the light source is sized in pixels and would flood a canvas this small.
        canvas.currentLevel = level;
        const auto pixel = renderCanvas (canvas).getPixelAt (0, 71);
        const auto expected = paintingColours[painting];
        for (auto [actualChannel, expectedChannel] :
             { std::pair { pixel.getRed(), expected.getRed() }, std::pair { pixel.getGreen(), expected.getGreen() },
               std::pair { pixel.getBlue(), expected.getBlue() } })
            EXPECT_NEAR (actualChannel, expectedChannel, 70) << "level " << level;
        EXPECT_EQ (pixel.getAlpha(), 255);
    }
}

TEST (AngelCanvas, UnchangedLevelsReuseTheCachedFrame)
{
    AngelCanvas canvas (fourPaintings());
    canvas.setSize (64, 48);
    setLevels (canvas, 0.4f);
    renderCanvas (canvas);
    ASSERT_TRUE (canvas.frameCache.isValid());

    // Mark the cached frame: a blit shows the mark, a recomposition erases it.
    const auto mark = juce::Colour (0xFF123456);
    canvas.frameCache.setPixelAt (5, 5, mark);
    EXPECT_EQ (renderCanvas (canvas).getPixelAt (5, 5), mark);

    canvas.setSize (67, 51); // within 4 pixels: still the old frame
    EXPECT_EQ (renderCanvas (canvas).getPixelAt (5, 5), mark);
    EXPECT_EQ (canvas.frameCache.getWidth(), 64);

    canvas.currentLevel = 0.41f;
    EXPECT_NE (renderCanvas (canvas).getPixelAt (5, 5), mark);
    EXPECT_EQ (canvas.frameCache.getWidth(), 67);
    EXPECT_EQ (canvas.cachedLevel, 0.41f);
}

// A window being resized changes the canvas's pixels at every step; the last
// frame is shown stretched until the size rests, then a sharp one is made.
TEST (AngelCanvas, WhileTheWindowIsResizedTheLastFrameIsShownStretched)
{
    AngelCanvas canvas (fourPaintings());
    canvas.setSize (64, 48);
    setLevels (canvas, 0.4f);
    renderCanvas (canvas);

    const auto during = renderCanvas (canvas, juce::Colours::transparentBlack, 1.5f);
    EXPECT_EQ (canvas.frameCache.getWidth(), 64) << "a new frame was composed mid-resize";
    EXPECT_EQ (canvas.scaledWidth, 64) << "the paintings were stretched again mid-resize";
    EXPECT_GT (during.getPixelAt (95, 71).getAlpha(), 240) << "the old frame does not cover the canvas";

    juce::Thread::sleep (canvas.resizeRestMilliseconds + 30);
    renderCanvas (canvas, juce::Colours::transparentBlack, 1.5f);
    EXPECT_EQ (canvas.frameCache.getWidth(), 96);
    EXPECT_EQ (canvas.scaledWidth, 96);
}

TEST (AngelCanvas, ResizeBeyondToleranceRescalesThePaintings)
{
    AngelCanvas canvas (fourPaintings());
    canvas.setSize (64, 48);
    ASSERT_EQ (canvas.scaledImages.size(), 4u);
    EXPECT_EQ (canvas.scaledImages[0].getWidth(), 64);

    canvas.setSize (70, 48);
    EXPECT_EQ (canvas.scaledWidth, 70);
    EXPECT_EQ (canvas.scaledImages[3].getWidth(), 70);
    EXPECT_EQ (canvas.scaledImages[3].getHeight(), 48);
    EXPECT_FALSE (canvas.frameCache.isValid());
}

// Stretching leaves an image's last column translucent; paintings without
// alpha must come out opaque, or each frame blends every painting beneath.
TEST (AngelCanvas, StretchedPaintingsKeepTheirOpacity)
{
    std::vector<juce::Image> paintings { solidImage (juce::Colours::orange, 31, 17),
                                         juce::Image (juce::Image::ARGB, 31, 17, true) };
    AngelCanvas canvas (paintings);
    canvas.setSize (97, 53);
    ASSERT_EQ (canvas.scaledImages.size(), 2u);

    auto alphaRange = [] (const juce::Image& image)
    {
        juce::Range<int> range (255, 255);
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                range = range.getUnionWith (image.getPixelAt (x, y).getAlpha());
        return range;
    };
    EXPECT_EQ (alphaRange (canvas.scaledImages[0]), juce::Range<int> (255, 255));
    EXPECT_EQ (alphaRange (canvas.scaledImages[1]).getStart(), 0) << "a transparent painting stays transparent";
}

namespace
{
// Paintings with detail in both directions, so a layer drawn at the wrong
// row, column or strength shows.
juce::Image texturedPainting (int index, bool withAlpha)
{
    juce::Image image (withAlpha ? juce::Image::ARGB : juce::Image::RGB, 40, 60, true);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            image.setPixelAt (x, y,
                              juce::Colour ((juce::uint8) (x * 6 + index * 50), (juce::uint8) (y * 4),
                                            (juce::uint8) (255 - index * 60),
                                            (juce::uint8) (withAlpha ? 120 + x * 3 : 255)));
    return image;
}

// The canvas's layers drawn one by one with juce::Graphics: its paintings
// (already stretched to frame pixels, so drawn at 1 / scale under g's
// transform) at their opacities, then the light of lightCanvas.
void drawLayers (juce::Graphics& g, const AngelCanvas& paintingsCanvas, const AngelCanvas& lightCanvas, float scale)
{
    const auto opacities =
        AngelCanvas::paintingOpacities ((int) paintingsCanvas.scaledImages.size(), lightCanvas.currentLevel);
    for (size_t i = 0; i < opacities.size(); ++i)
    {
        if (opacities[i] > 0.002f)
        {
            g.setOpacity (opacities[i]);
            g.drawImageTransformed (paintingsCanvas.scaledImages[i], juce::AffineTransform::scale (1.0f / scale));
        }
    }
    g.setOpacity (1.0f);
    ReferenceCanvas::drawLight (g, lightCanvas.light());
}

// The frame drawn layer by layer onto black, in the canvas's frame pixels, as
// the canvas's one-pass composition must reproduce it (the backdrop is the
// bottom of the editor: nothing of the editor shows through it).
juce::Image referenceFrame (AngelCanvas& canvas)
{
    juce::Image frame (juce::Image::RGB, canvas.frameWidth(), canvas.frameHeight(), true);
    juce::Graphics g (frame);
    drawLayers (g, canvas, canvas, 1.0f);
    return frame;
}

int countDifferingPixels (const juce::Image& image, const juce::Image& reference)
{
    if (image.getBounds() != reference.getBounds())
        return std::max (image.getWidth() * image.getHeight(), reference.getWidth() * reference.getHeight());

    const auto a = image.convertedToFormat (juce::Image::ARGB);
    const auto b = reference.convertedToFormat (juce::Image::ARGB);

    const juce::Image::BitmapData first (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData second (b, juce::Image::BitmapData::readOnly);
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (reinterpret_cast<const juce::PixelARGB*> (first.getPixelPointer (x, y))->getNativeARGB()
                != reinterpret_cast<const juce::PixelARGB*> (second.getPixelPointer (x, y))->getNativeARGB())
                ++count;
    return count;
}
} // namespace

TEST (AngelCanvas, OnePassFrameMatchesLayerByLayerDrawing)
{
    for (auto displayScale : { 1.0f, 2.0f })
    {
        for (bool withAlpha : { false, true })
        {
            std::vector<juce::Image> paintings;
            for (int i = 0; i < 4; ++i)
                paintings.push_back (texturedPainting (i, withAlpha));
            AngelCanvas canvas (paintings);
            canvas.setSize (245, 180);

            for (auto [level, glow] :
                 { std::pair { 0.0f, 0.0f }, std::pair { 0.2f, 0.05f }, std::pair { 0.5f, 0.5f },
                   std::pair { 0.83f, 0.6f }, std::pair { 0.9999f, 1.0f }, std::pair { 1.0f, 1.0f } })
            {
                canvas.currentLevel = level;
                canvas.glowLevel = glow;
                canvas.rayPhase = 2.0f;
                const auto shown = renderCanvas (canvas, juce::Colours::transparentBlack, displayScale);
                ASSERT_EQ (canvas.frameWidth(), shown.getWidth()) << "scale " << displayScale;
                EXPECT_EQ (countDifferingPixels (shown, referenceFrame (canvas)), 0)
                    << "scale " << displayScale << ", level " << level
                    << (withAlpha ? ", translucent paintings" : ", opaque paintings");
            }
        }
    }
}

namespace
{
// The design drawn layer by layer by JUCE through a transform of the given
// scale: the design-unit light of a canvas at scale 1, over paintings
// stretched to the physical size (which a transform alone cannot sharpen).
juce::Image designDrawnAtScale (AngelCanvas& designCanvas, const AngelCanvas& physicalCanvas, float scale)
{
    juce::Image frame (juce::Image::RGB, physicalCanvas.frameWidth(), physicalCanvas.frameHeight(), true);
    juce::Graphics g (frame);
    g.addTransform (juce::AffineTransform::scale (scale));
    drawLayers (g, physicalCanvas, designCanvas, scale);
    return frame;
}

// Largest difference of any channel between two images of the same size.
int largestChannelDifference (const juce::Image& a, const juce::Image& b)
{
    int largest = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y);
            const auto q = b.getPixelAt (x, y);
            for (auto d : { p.getRed() - q.getRed(), p.getGreen() - q.getGreen(), p.getBlue() - q.getBlue(),
                            p.getAlpha() - q.getAlpha() })
                largest = std::max (largest, std::abs (d));
        }
    return largest;
}
} // namespace

// The light is laid out in canvas units: at twice the pixel density the rays,
// wash, flash and light source land where JUCE itself puts the design when
// drawing it through a 2x transform (its gradient tables differ in the last
// bits only).
TEST (AngelCanvas, DoubleDensityFrameIsTheDesignAtTwiceTheScale)
{
    std::vector<juce::Image> paintings;
    for (int i = 0; i < 4; ++i)
        paintings.push_back (texturedPainting (i, false));
    AngelCanvas design (paintings), dense (paintings);
    design.setSize (245, 180);
    dense.setSize (245, 180);

    for (auto [level, glow] : { std::pair { 0.2f, 0.05f }, std::pair { 0.5f, 0.5f }, std::pair { 1.0f, 1.0f } })
    {
        for (auto* canvas : { &design, &dense })
        {
            canvas->currentLevel = level;
            canvas->glowLevel = glow;
            canvas->rayPhase = 2.0f;
        }
        const auto shown = renderCanvas (dense, juce::Colours::transparentBlack, 2.0f);
        ASSERT_EQ (shown.getWidth(), 490);
        EXPECT_LE (largestChannelDifference (shown, designDrawnAtScale (design, dense, 2.0f)), 2) << "level " << level;
    }
}

// While the level moves, frames reuse what they can from the previous ones
// (the blend of the lower paintings, the rays' coverage); every frame of a
// sweep up and back down must still match drawing it from scratch.
TEST (AngelCanvas, MovingFramesMatchLayerByLayerDrawing)
{
    std::vector<juce::Image> paintings;
    for (int i = 0; i < 4; ++i)
        paintings.push_back (texturedPainting (i, false));

    std::vector<float> levels;
    for (int step = 0; step <= 30; ++step)
        levels.push_back (0.6f + 0.012f * (float) step);
    for (int step = 30; step >= 0; --step)
        levels.push_back (0.6f + 0.012f * (float) step + 0.0003f);

    for (auto displayScale : { 1.0f, 2.0f })
    {
        AngelCanvas canvas (paintings);
        canvas.setSize (203, 150);
        canvas.settled = false;

        for (auto level : levels)
        {
            canvas.currentLevel = level;
            canvas.glowLevel = 0.5f * canvas.glowLevel + 0.5f * level;
            canvas.rayPhase += 0.25f;
            // Painting first: it sets the frame size the reference is drawn at.
            const auto shown = renderCanvas (canvas, juce::Colours::transparentBlack, displayScale);
            ASSERT_EQ (countDifferingPixels (shown, referenceFrame (canvas)), 0)
                << "scale " << displayScale << ", level " << level;
        }
    }
}

TEST (AngelCanvas, EmbeddedPaintingsAreJpegsLargeEnoughForTheLargestCanvasAt2x)
{
    const unsigned char jpegStart[] { 0xff, 0xd8, 0xff };

    for (const auto& painting : AngelCanvas::embeddedPaintings())
    {
        ASSERT_GT (painting.size, (int) sizeof (jpegStart));
        EXPECT_EQ (std::memcmp (painting.data, jpegStart, sizeof (jpegStart)), 0);

        const auto decoded = AngelCanvas::decodePaintings ({ painting });
        ASSERT_EQ (decoded.size(), 1u);
        // Never stretched wider or taller: the 980-wide window at 2x or the
        // 1960-wide one at 1x shows the canvas at 1960 x 1440.
        EXPECT_EQ (decoded[0].getWidth(), 2090);
        EXPECT_EQ (decoded[0].getHeight(), 1536);
    }
}

TEST (AngelCanvas, DecodesTheFirstPaintingAtOnceAndHoldsItsLevelUntilTheRestAreIn)
{
    juce::ImageCache::releaseUnusedImages();
    AngelCanvas canvas;
    canvas.setBounds (0, 0, 98, 72);
    ASSERT_GE (canvas.sourceImages.size(), 1u);

    canvas.setTargetLevel (1.0f);
    if (canvas.isDecoding())
    {
        EXPECT_EQ (canvas.sourceImages.size(), 1u);
        canvas.timerCallback();
        if (canvas.isDecoding())
        {
            EXPECT_EQ (canvas.currentLevel, 0.0f);
        }
    }

    canvas.waitForPaintings();
    EXPECT_FALSE (canvas.isDecoding());
    EXPECT_EQ (canvas.sourceImages.size(), 4u);
    EXPECT_EQ (canvas.scaledImages.size(), 4u);
    canvas.timerCallback();
    EXPECT_GT (canvas.currentLevel, 0.0f);

    // The next canvas finds them all in the cache.
    AngelCanvas next;
    EXPECT_FALSE (next.isDecoding());
    EXPECT_EQ (next.sourceImages.size(), 4u);
}
