#include "ui/AngelCanvas.h"

#include "BinaryData.h"
#include "ui/canvas/CrossFade.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float levelEpsilon = 0.0001f;
constexpr float settleEpsilon = 0.00005f;
constexpr int cacheSizeTolerance = 4;
constexpr float twoPi = juce::MathConstants<float>::twoPi;

// The scale the component's and its parents' transforms give it. Unlike
// Component::getApproximateScaleFactorForComponent this leaves the desktop
// alone, which on Linux would open a connection to the display.
float scaleOfTransforms (const juce::Component& component)
{
    juce::AffineTransform transform;
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        transform = transform.followedBy (c->getTransform());
    return std::sqrt (std::abs (transform.getDeterminant()));
}
} // namespace

std::vector<AngelCanvas::EncodedImage> AngelCanvas::embeddedPaintings()
{
    return { { BinaryData::angels3_jpg, BinaryData::angels3_jpgSize },
             { BinaryData::angels4_jpg, BinaryData::angels4_jpgSize },
             { BinaryData::angels5_jpg, BinaryData::angels5_jpgSize },
             { BinaryData::angels6_jpg, BinaryData::angels6_jpgSize } };
}

namespace
{
// The key juce::ImageCache::getFromMemory files an image under.
juce::int64 cacheKeyOf (const AngelCanvas::EncodedImage& encoded)
{
    return static_cast<juce::int64> (reinterpret_cast<juce::pointer_sized_int> (encoded.data));
}
} // namespace

AngelCanvas::AngelCanvas() : AngelCanvas (decodePaintings ({ embeddedPaintings().front() }))
{
    const auto embedded = embeddedPaintings();
    std::vector<EncodedImage> rest (embedded.begin() + 1, embedded.end());

    // An earlier editor may have left them in the cache.
    std::vector<juce::Image> cached;
    for (const auto& painting : rest)
        if (auto image = juce::ImageCache::getFromHashCode (cacheKeyOf (painting)); image.isValid())
            cached.push_back (image);
    if (cached.size() == rest.size())
    {
        sourceImages.insert (sourceImages.end(), cached.begin(), cached.end());
        return;
    }

    // Plain decoding, without the cache, which belongs to the message thread.
    pendingPaintings = std::async (
        std::launch::async,
        [rest]
        {
            Decoded decoded;
            for (const auto& painting : rest)
                if (auto image = juce::ImageFileFormat::loadFrom (painting.data, static_cast<size_t> (painting.size));
                    image.isValid())
                {
                    decoded.images.push_back (image);
                    decoded.cacheKeys.push_back (cacheKeyOf (painting));
                }
            return decoded;
        });
}

void AngelCanvas::waitForPaintings()
{
    if (pendingPaintings.valid())
        takeDecodedPaintings();
}

void AngelCanvas::takeDecodedPaintings()
{
    auto decoded = pendingPaintings.get();
    for (size_t i = 0; i < decoded.images.size(); ++i)
    {
        juce::ImageCache::addImageToCache (decoded.images[i], decoded.cacheKeys[i]);
        sourceImages.push_back (decoded.images[i]);
    }

    // Stretched afresh with the newcomers, at the size last built for.
    if (! scaledImages.empty())
        rebuildScaledImages();
    frameCache = {};
    cachedLevel = -1.0f;
    repaint();
}

AngelCanvas::AngelCanvas (std::vector<juce::Image> paintings)
{
    for (auto& image : paintings)
        if (image.isValid())
            sourceImages.push_back (std::move (image));
}

AngelCanvas::~AngelCanvas()
{
    stopTimer();
    // The future's end waits for a decoding still under way (a fraction of
    // a second at most), which owns nothing of the canvas's.
}

std::vector<juce::Image> AngelCanvas::decodePaintings (const std::vector<EncodedImage>& encoded)
{
    std::vector<juce::Image> images;
    for (const auto& item : encoded)
    {
        auto image = juce::ImageCache::getFromMemory (item.data, item.size);
        if (image.isValid())
            images.push_back (image);
    }
    return images;
}

juce::uint8 AngelCanvas::alphaByte (float alpha)
{
    return backdrop::alphaByte (alpha);
}

float AngelCanvas::paintingOpacity (int numPaintings, float level, int index)
{
    return backdrop::paintingOpacity (numPaintings, level, index);
}

std::vector<float> AngelCanvas::paintingOpacities (int numPaintings, float level)
{
    std::vector<float> opacities ((size_t) std::max (0, numPaintings), 0.0f);
    for (int i = 0; i < numPaintings; ++i)
        opacities[(size_t) i] = paintingOpacity (numPaintings, level, i);
    return opacities;
}

float AngelCanvas::flashAlpha (int numSourceImages, float level)
{
    return backdrop::flashAlpha (numSourceImages, level);
}

void AngelCanvas::setTargetLevel (float level)
{
    if (std::abs (level - targetLevel) < levelEpsilon)
        return;

    targetLevel = level;
    if (! isTimerRunning())
        startTimer (timerIntervalMs);
}

void AngelCanvas::timerCallback()
{
    if (pendingPaintings.valid())
    {
        // The level moves once every painting is in.
        if (pendingPaintings.wait_for (std::chrono::seconds (0)) != std::future_status::ready)
            return;
        takeDecodedPaintings();
    }

    const auto oldLevel = currentLevel;
    const auto oldGlow = glowLevel;

    currentLevel = oldLevel + (targetLevel - oldLevel) * 0.15f;
    // The glow trails the new level, so the light keeps swelling after the fade.
    glowLevel = oldGlow + (currentLevel - oldGlow) * 0.08f;

    if (std::abs (glowLevel - oldGlow) > settleEpsilon || std::abs (currentLevel - oldLevel) > settleEpsilon)
    {
        rayPhase += 0.032f;
        if (rayPhase > twoPi)
            rayPhase -= twoPi;
        settled = false;
        repaint();
        return;
    }

    currentLevel = targetLevel;
    glowLevel = targetLevel;
    settled = true;
    frameCache = {};
    repaint();
    stopTimer();
}

int AngelCanvas::frameWidth() const noexcept
{
    return juce::roundToInt ((float) getWidth() * frameScale);
}

int AngelCanvas::frameHeight() const noexcept
{
    return juce::roundToInt ((float) getHeight() * frameScale);
}

void AngelCanvas::resized()
{
    // Build for the pixels the canvas will most likely be drawn in (the
    // window's scale; a screen's own density shows up at the first paint),
    // so opening the editor does not stretch the paintings twice.
    if (const auto likelyScale = scaleOfTransforms (*this); likelyScale > 0.0f)
        frameScale = likelyScale;

    if (std::abs (frameWidth() - scaledWidth) > cacheSizeTolerance
        || std::abs (frameHeight() - scaledHeight) > cacheSizeTolerance || scaledImages.empty())
    {
        rebuildScaledImages();
        frameCache = {};
    }
}

void AngelCanvas::rebuildScaledImages()
{
    const auto width = frameWidth();
    const auto height = frameHeight();
    if (width < 1 || height < 1 || sourceImages.empty())
        return;

    scaledImages.clear();
    for (const auto& source : sourceImages)
    {
        // Stretching leaves the last column a little translucent; over black,
        // an opaque painting stays opaque, so the compositor can let it hide
        // the paintings beneath it.
        juce::Image scaled (juce::Image::ARGB, width, height, false);
        scaled.clear (scaled.getBounds(),
                      source.hasAlphaChannel() ? juce::Colours::transparentBlack : juce::Colours::black);
        juce::Graphics g (scaled);
        g.drawImage (source, 0, 0, width, height, 0, 0, source.getWidth(), source.getHeight());
        scaledImages.push_back (scaled);
    }

    scaledWidth = width;
    scaledHeight = height;
    compositor.setPaintings (scaledImages, light());
}


bool AngelCanvas::frameCacheMatches (int width, int height) const
{
    return frameCache.isValid() && std::abs (frameCache.getWidth() - width) <= cacheSizeTolerance
           && std::abs (frameCache.getHeight() - height) <= cacheSizeTolerance
           && std::abs (cachedLevel - currentLevel) < levelEpsilon && std::abs (cachedGlow - glowLevel) < levelEpsilon;
}

void AngelCanvas::prepareFrameCache (int width, int height)
{
    // An image of the right size is reused without clearing: composing
    // writes every one of its pixels.
    if (! frameCache.isValid() || frameCache.getWidth() != width || frameCache.getHeight() != height)
        frameCache = juce::Image (juce::Image::RGB, width, height, true);
}

void AngelCanvas::paint (juce::Graphics& g)
{
    // Frames are composed in the pixels the canvas lands on, so a dense
    // screen or a large window shows the paintings and light at full detail
    // rather than a design-sized frame stretched.
    const auto physicalScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (getWidth() < 1 || getHeight() < 1 || physicalScale <= 0.0f)
        return;

    const auto width = juce::roundToInt ((float) getWidth() * physicalScale);
    const auto height = juce::roundToInt ((float) getHeight() * physicalScale);
    if (width < 1 || height < 1)
        return;

    if (isWaitingForTheSizeToRest (width, height))
    {
        g.drawImage (frameCache, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
        return;
    }

    if (! frameCacheMatches (width, height))
    {
        frameScale = physicalScale;
        prepareFrameCache (width, height);
        cachedLevel = currentLevel;
        cachedGlow = glowLevel;

        if (scaledWidth != width || scaledHeight != height)
            rebuildScaledImages();
        composeFrame();
    }

    // One frame pixel per physical pixel: the renderer blits it.
    if (physicalScale == 1.0f)
        g.drawImageAt (frameCache, 0, 0);
    else
        g.drawImageTransformed (frameCache, juce::AffineTransform::scale (1.0f / physicalScale));
}

bool AngelCanvas::isWaitingForTheSizeToRest (int width, int height)
{
    const auto now = juce::Time::getMillisecondCounter();
    if (lastRequestedSize != juce::Point<int> (width, height))
    {
        lastRequestedSize = { width, height };
        lastSizeChangeTime = now;
    }

    const auto sizeMoved = frameCache.isValid()
                           && (std::abs (frameCache.getWidth() - width) > cacheSizeTolerance
                               || std::abs (frameCache.getHeight() - height) > cacheSizeTolerance);
    if (! sizeMoved || resizeRestMilliseconds <= 0 || now - lastSizeChangeTime >= (juce::uint32) resizeRestMilliseconds)
        return false;

    repaintWhenRested.startTimer (resizeRestMilliseconds);
    return true;
}

void AngelCanvas::composeFrame()
{
    if (scaledImages.empty())
    {
        frameCache.clear (frameCache.getBounds(), juce::Colour (emptyCanvasColour));
        return;
    }

    // A single painting has no fade to accompany, so its light stays still
    // until the level settles.
    compositor.compose (frameCache, scaledImages, light(), scaledImages.size() > 1 || settled);
}

backdrop::CanvasLight AngelCanvas::light() const
{
    backdrop::CanvasLight frameLight;
    frameLight.frameWidth = frameWidth();
    frameLight.frameHeight = frameHeight();
    frameLight.frameScale = frameScale;
    frameLight.numPaintings = (int) sourceImages.size();
    frameLight.level = currentLevel;
    frameLight.glow = glowLevel;
    frameLight.rayPhase = rayPhase;
    return frameLight;
}
