#include "ui/AngelCanvas.h"

#include "BinaryData.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr float levelEpsilon = 0.0001f;
constexpr float settleEpsilon = 0.00005f;
constexpr int cacheSizeTolerance = 4;
constexpr float twoPi = juce::MathConstants<float>::twoPi;
constexpr float pi = juce::MathConstants<float>::pi;
constexpr juce::uint32 lightTintColour = 0x0BFFF0C8;
constexpr juce::uint32 plainBlendAlpha = 0xfe;

juce::Colour colourWithAlpha (juce::uint32 rgb, float alpha)
{
    return juce::Colour ((rgb & 0x00FFFFFFu) | (juce::uint32 { AngelCanvas::alphaByte (alpha) } << 24));
}

// A radial gradient whose rim passes through rimPoint.
juce::ColourGradient radialGradient (juce::Point<float> centre, juce::Colour centreColour,
                                     juce::Point<float> rimPoint, juce::Colour rimColour)
{
    return juce::ColourGradient (centreColour, centre, rimColour, rimPoint, true);
}

// The renderer samples fills at pixel centres, i.e. half a pixel up and left.
constexpr float pixelCentreOffset = -0.5f;

// Row blends with the renderer's pixel arithmetic (premultiplied ARGB, 8-bit
// channels, alpha scaled by 256 - a and shifted, sums clamped at 255). Where
// the compiler offers vector extensions, four pixels are blended at a time
// in 16-bit lanes, which hold every intermediate exactly; on Linux x86 the
// row functions also get an AVX2 build, picked when the processor has it.
#if (JUCE_GCC || JUCE_CLANG) && JUCE_LITTLE_ENDIAN
 #define ANGEL_CANVAS_VECTOR_PIXELS 1
#else
 #define ANGEL_CANVAS_VECTOR_PIXELS 0
#endif

#if ANGEL_CANVAS_VECTOR_PIXELS && JUCE_GCC && JUCE_LINUX && JUCE_INTEL
 #define ANGEL_CANVAS_ROW_FUNCTION __attribute__ ((target_clones ("avx2", "default")))
#else
 #define ANGEL_CANVAS_ROW_FUNCTION
#endif

#if ANGEL_CANVAS_VECTOR_PIXELS
 #if JUCE_GCC
  // The vector helpers are always inlined, so their wide arguments never
  // cross a call boundary.
  #pragma GCC diagnostic ignored "-Wpsabi"
 #endif
using ChannelBytes = juce::uint8 __attribute__ ((vector_size (16)));
using Channels = juce::uint16 __attribute__ ((vector_size (32)));
constexpr int pixelsPerVector = 4;
static_assert (juce::PixelARGB::indexA == 3, "alpha must be the fourth byte of a pixel");

[[gnu::always_inline]] inline Channels loadPixels (const juce::PixelARGB* pixels) noexcept
{
    ChannelBytes bytes;
    std::memcpy (&bytes, pixels, sizeof (bytes));
    return __builtin_convertvector (bytes, Channels);
}

[[gnu::always_inline]] inline void storePixels (juce::PixelARGB* pixels, Channels channels) noexcept
{
    const auto bytes = __builtin_convertvector (channels, ChannelBytes);
    std::memcpy (static_cast<void*> (pixels), &bytes, sizeof (bytes));
}

[[gnu::always_inline]] inline Channels blendedChannels (Channels destination, Channels source) noexcept
{
    const auto alpha = __builtin_shufflevector (source, source, 3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
    auto sum = source + ((destination * ((juce::uint16) 256 - alpha)) >> 8);
    return sum | (juce::uint16) 255 * (sum >> 8); // clamp, keeping the low byte
}
#endif

ANGEL_CANVAS_ROW_FUNCTION void blendRow (juce::PixelARGB* row, const juce::PixelARGB* source, int width) noexcept
{
    int x = 0;
#if ANGEL_CANVAS_VECTOR_PIXELS
    for (; x + pixelsPerVector <= width; x += pixelsPerVector)
        storePixels (row + x, blendedChannels (loadPixels (row + x), loadPixels (source + x)));
#endif
    for (; x < width; ++x)
        row[x].blend (source[x]);
}

ANGEL_CANVAS_ROW_FUNCTION void blendRow (juce::PixelARGB* row, const juce::PixelARGB* source, int width, juce::uint32 extraAlpha) noexcept
{
    int x = 0;
#if ANGEL_CANVAS_VECTOR_PIXELS
    const auto scale = (juce::uint16) extraAlpha;
    for (; x + pixelsPerVector <= width; x += pixelsPerVector)
        storePixels (row + x, blendedChannels (loadPixels (row + x), (loadPixels (source + x) * scale) >> 8));
#endif
    for (; x < width; ++x)
        row[x].blend (source[x], extraAlpha);
}

// The wash, the tint and, if given, the flash, blended in turn over a row.
ANGEL_CANVAS_ROW_FUNCTION void blendLightRow (juce::PixelARGB* row, const juce::PixelARGB* wash, juce::PixelARGB tint,
                    const juce::PixelARGB* flash, int width) noexcept
{
    int x = 0;
#if ANGEL_CANVAS_VECTOR_PIXELS
    const juce::PixelARGB tintPixels[pixelsPerVector] { tint, tint, tint, tint };
    const auto tintChannels = loadPixels (tintPixels);
    if (flash != nullptr)
    {
        for (; x + pixelsPerVector <= width; x += pixelsPerVector)
        {
            auto channels = blendedChannels (loadPixels (row + x), loadPixels (wash + x));
            channels = blendedChannels (blendedChannels (channels, tintChannels), loadPixels (flash + x));
            storePixels (row + x, channels);
        }
    }
    else
    {
        for (; x + pixelsPerVector <= width; x += pixelsPerVector)
            storePixels (row + x, blendedChannels (blendedChannels (loadPixels (row + x), loadPixels (wash + x)), tintChannels));
    }
#endif
    for (; x < width; ++x)
    {
        row[x].blend (wash[x]);
        row[x].blend (tint);
        if (flash != nullptr)
            row[x].blend (flash[x]);
    }
}

// The renderer's table index for each distance: rounded to nearest (ties to
// even, like juce::roundToInt), and the last entry from the rim outwards.
ANGEL_CANVAS_ROW_FUNCTION void tableIndices (const float* distances, int* indices, int count,
                                             double indexPerPixel, int lastIndex) noexcept
{
    int x = 0;
#if ANGEL_CANVAS_VECTOR_PIXELS
    using Floats = float __attribute__ ((vector_size (16)));
    using Doubles = double __attribute__ ((vector_size (32)));
    using Longs = juce::int64 __attribute__ ((vector_size (32)));
    using Ints = int __attribute__ ((vector_size (16)));
    constexpr double roundingBias = 6755399441055744.0; // 1.5 * 2^52: the low bits become the rounded integer

    for (; x + 4 <= count; x += 4)
    {
        Floats distance;
        std::memcpy (&distance, distances + x, sizeof (distance));
        const auto biased = __builtin_convertvector (distance, Doubles) * indexPerPixel + roundingBias;
        Longs bits;
        std::memcpy (&bits, &biased, sizeof (bits));
        auto index = __builtin_convertvector (bits, Ints);
        index = index < lastIndex ? index : lastIndex;
        std::memcpy (indices + x, &index, sizeof (index));
    }
#endif
    for (; x < count; ++x)
        indices[x] = std::min (lastIndex, juce::roundToInt ((double) distances[x] * indexPerPixel));
}

// The renderer's lookup of a radial gradient by distance from its centre,
// with the distances taken from a precomputed field instead of per pixel.
class RadialLookup
{
public:
    explicit RadialLookup (const juce::ColourGradient& gradient)
    {
        const auto numColours = gradient.createLookupTable (juce::AffineTransform(), table);
        lastIndex = numColours - 1;
        const auto offset = gradient.point1 - gradient.point2;
        const double squaredRadius = offset.x * offset.x + offset.y * offset.y; // in float, as the renderer does
        indexPerPixel = (double) lastIndex / std::sqrt (squaredRadius);
    }

    // Colours of a row centred on the gradient, from the distances of its
    // left half; indices is scratch space for half a row.
    void lookUpMirroredRow (const float* leftHalfDistances, juce::PixelARGB* colours, int* indices, int width) const noexcept
    {
        const auto halfWidth = (width + 1) / 2;
        tableIndices (leftHalfDistances, indices, halfWidth, indexPerPixel, lastIndex);
        for (int x = 0; x < halfWidth; ++x)
            colours[x] = colours[width - 1 - x] = table[indices[x]];
    }

private:
    juce::HeapBlock<juce::PixelARGB> table;
    int lastIndex = 0;
    double indexPerPixel = 0.0;
};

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

AngelCanvas::AngelCanvas()
    : AngelCanvas (decodePaintings ({ { BinaryData::angels3_png, BinaryData::angels3_pngSize },
                                      { BinaryData::angels4_png, BinaryData::angels4_pngSize },
                                      { BinaryData::angels5_png, BinaryData::angels5_pngSize },
                                      { BinaryData::angels6_png, BinaryData::angels6_pngSize } }))
{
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
    if (alpha <= 0.0f)
        return 0;
    if (alpha >= 1.0f)
        return 255;
    return (juce::uint8) std::lround (alpha * 255.0f);
}

std::vector<float> AngelCanvas::paintingOpacities (int numPaintings, float level)
{
    std::vector<float> opacities ((size_t) std::max (0, numPaintings), 0.0f);
    if (numPaintings < 2)
        return opacities;

    const auto p = (float) (numPaintings - 1) * level;
    const auto base = std::min (numPaintings - 1, (int) p);
    const auto f = p - (float) base;

    for (int i = 0; i <= base; ++i)
        opacities[(size_t) i] = std::max (0.0f, 1.0f - 0.008f * (p - (float) i));

    // The next painting fades in along a smooth step so the blend has no kink.
    if (base + 1 < numPaintings)
        opacities[(size_t) (base + 1)] = (3.0f - 2.0f * f) * f * f;

    return opacities;
}

float AngelCanvas::flashAlpha (int numSourceImages, float level)
{
    const auto k = std::max (2, numSourceImages);
    const auto x = (float) (k - 1) * level;
    return 0.06f * std::sin (pi * (x - std::floor (x)));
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

void AngelCanvas::resized()
{
    if (std::abs (getWidth() - scaledWidth) > cacheSizeTolerance
        || std::abs (getHeight() - scaledHeight) > cacheSizeTolerance
        || scaledImages.empty())
    {
        rebuildScaledImages();
        frameCache = {};
    }
}

void AngelCanvas::rebuildScaledImages()
{
    const auto width = getWidth();
    const auto height = getHeight();
    if (width < 1 || height < 1 || sourceImages.empty())
        return;

    scaledImages.clear();
    for (const auto& source : sourceImages)
    {
        juce::Image scaled (juce::Image::ARGB, width, height, true);
        juce::Graphics g (scaled);
        g.drawImage (source, 0, 0, width, height, 0, 0, source.getWidth(), source.getHeight());
        scaledImages.push_back (scaled);
    }

    scaledImagesOpaque = std::all_of (scaledImages.begin(), scaledImages.end(), isFullyOpaque);
    scaledWidth = width;
    scaledHeight = height;
    rebuildLightFields();
}

void AngelCanvas::DistanceField::rebuild (int width, int height, float centreY)
{
    halfWidth = (width + 1) / 2;
    distances.resize ((size_t) halfWidth * (size_t) height);
    const auto cx = (double) (0.5f * (float) width + pixelCentreOffset);
    const auto cy = (double) (centreY + pixelCentreOffset);

    auto* distance = distances.data();
    for (int y = 0; y < height; ++y)
    {
        const auto dy = (double) y - cy;
        for (int x = 0; x < halfWidth; ++x)
        {
            const auto dx = (double) x - cx;
            *distance++ = (float) std::sqrt (dx * dx + dy * dy);
        }
    }
}

void AngelCanvas::rebuildLightFields()
{
    washDistances.rebuild (scaledWidth, scaledHeight, washGradient().point1.y);
    flashDistances.rebuild (scaledWidth, scaledHeight, flashGradient (1.0f).point1.y);
}

bool AngelCanvas::frameCacheMatches (int width, int height) const
{
    return frameCache.isValid()
        && std::abs (frameCache.getWidth() - width) <= cacheSizeTolerance
        && std::abs (frameCache.getHeight() - height) <= cacheSizeTolerance
        && std::abs (cachedLevel - currentLevel) < levelEpsilon
        && std::abs (cachedGlow - glowLevel) < levelEpsilon;
}

void AngelCanvas::prepareFrameCache (int width, int height)
{
    // A frame of the right size is reused without clearing: composing writes
    // every one of its pixels.
    if (! (frameCache.isValid() && frameCache.getWidth() == width && frameCache.getHeight() == height))
        frameCache = juce::Image (juce::Image::ARGB, width, height, true);
}

void AngelCanvas::paint (juce::Graphics& g)
{
    const auto width = getWidth();
    const auto height = getHeight();
    if (width < 1 || height < 1)
        return;

    if (! frameCacheMatches (width, height))
    {
        prepareFrameCache (width, height);
        cachedLevel = currentLevel;
        cachedGlow = glowLevel;

        juce::Graphics frame (frameCache);
        if (scaledWidth != width || scaledHeight != height)
            rebuildScaledImages();
        composeFrame (frame);
    }

    g.drawImageAt (frameCache, 0, 0);
}

void AngelCanvas::composeFrame (juce::Graphics& g)
{
    if (scaledImages.empty())
    {
        g.fillAll (juce::Colour (emptyCanvasColour));
        return;
    }

    composePaintingsAndLightTexture();

    // A single painting has no fade to accompany, so its light stays still
    // until the level settles.
    if (scaledImages.size() > 1 || settled)
    {
        drawGodRays (g);
        drawDivineLight (g);
    }
}

// Paintings and light texture cover every pixel, so they are composed in one
// pass over each row, with the renderer's own pixel arithmetic and in the
// same order as drawing each layer with juce::Graphics (drawLightTexture):
// the frame comes out identical, without five full-frame passes.
void AngelCanvas::composePaintingsAndLightTexture()
{
    const auto layers = visiblePaintingLayers();
    const auto firstLayer = firstLayerNotHidden (layers);

    const RadialLookup wash (washGradient());
    const auto tint = juce::Colour (lightTintColour).getPixelARGB();
    const auto flash = flashAlpha ((int) sourceImages.size(), currentLevel);
    const auto hasFlash = flash > 0.001f;
    const RadialLookup flashLight (flashGradient (hasFlash ? flash : 0.0f));

    const juce::Image::BitmapData frame (frameCache, juce::Image::BitmapData::writeOnly);
    std::vector<juce::PixelARGB> washRow ((size_t) frame.width), flashRow ((size_t) frame.width);
    std::vector<int> indices ((size_t) frame.width);

    for (int y = 0; y < frame.height; ++y)
    {
        auto* row = reinterpret_cast<juce::PixelARGB*> (frame.getLinePointer (y));
        composePaintingRow (row, y, layers, firstLayer);

        wash.lookUpMirroredRow (washDistances.leftHalfOfRow (y), washRow.data(), indices.data(), frame.width);
        if (hasFlash)
            flashLight.lookUpMirroredRow (flashDistances.leftHalfOfRow (y), flashRow.data(), indices.data(), frame.width);

        blendLightRow (row, washRow.data(), tint, hasFlash ? flashRow.data() : nullptr, frame.width);
    }
}

// Image opacity as the renderer applies it to an image at the left edge: the
// alpha byte plus one for the first pixel of a row, scaled once more for the
// rest of the row, which it blends plainly from 0xfe up.
std::vector<AngelCanvas::PaintingLayer> AngelCanvas::visiblePaintingLayers() const
{
    const auto numPaintings = (int) scaledImages.size();
    const auto opacities = numPaintings == 1 ? std::vector<float> { 1.0f }
                                             : paintingOpacities (numPaintings, currentLevel);
    std::vector<PaintingLayer> layers;
    for (size_t i = 0; i < opacities.size(); ++i)
    {
        if (opacities[i] > 0.002f)
        {
            const juce::Image::BitmapData painting (scaledImages[i], juce::Image::BitmapData::readOnly);
            const auto extraAlpha = (juce::uint32) juce::Colour().withAlpha (opacities[i]).getAlpha() + 1;
            layers.push_back ({ painting.data, painting.lineStride, extraAlpha, (255 * extraAlpha) >> 8 });
        }
    }
    return layers;
}

// An opaque painting blended plainly hides everything beneath it.
size_t AngelCanvas::firstLayerNotHidden (const std::vector<PaintingLayer>& layers) const
{
    size_t first = 0;
    if (scaledImagesOpaque)
        for (size_t i = 0; i < layers.size(); ++i)
            if (layers[i].lineAlpha >= plainBlendAlpha)
                first = i;
    return first;
}

void AngelCanvas::composePaintingRow (juce::PixelARGB* row, int y, const std::vector<PaintingLayer>& layers,
                                      size_t firstLayer) const
{
    const auto width = scaledWidth;
    auto sourceRow = [y] (const PaintingLayer& layer)
    {
        return reinterpret_cast<const juce::PixelARGB*> (layer.pixels + (size_t) y * (size_t) layer.lineStride);
    };

    juce::PixelARGB firstPixel (0, 0, 0, 0);
    for (const auto& layer : layers)
        firstPixel.blend (sourceRow (layer)[0], layer.firstPixelAlpha);

    auto* rest = row + 1;
    const auto restWidth = width - 1;
    auto i = firstLayer;

    // Blending an opaque pixel plainly just replaces what was there.
    if (scaledImagesOpaque && i < layers.size() && layers[i].lineAlpha >= plainBlendAlpha)
        std::memcpy (static_cast<void*> (rest), sourceRow (layers[i++]) + 1, (size_t) restWidth * sizeof (juce::PixelARGB));
    else
        std::fill (rest, rest + restWidth, juce::PixelARGB (0, 0, 0, 0));

    for (; i < layers.size(); ++i)
    {
        const auto* source = sourceRow (layers[i]) + 1;
        const auto alpha = layers[i].lineAlpha;

        if (alpha >= plainBlendAlpha)
            blendRow (rest, source, restWidth);
        else
            blendRow (rest, source, restWidth, alpha);
    }

    row[0] = firstPixel;
}

juce::ColourGradient AngelCanvas::washGradient() const
{
    const auto w = (float) getWidth();
    const auto level = currentLevel;
    const auto radius = (0.65f * w + 0.35f * level * w) * 1.4f;
    return radialGradient ({ 0.5f * w, 0.0f }, colourWithAlpha (0xFFFAE6, 0.1f + 0.06f * level),
                           { 0.5f * w, radius }, colourWithAlpha (0xFFF5D2, 0.0f));
}

juce::ColourGradient AngelCanvas::flashGradient (float alpha) const
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    return radialGradient ({ 0.5f * w, 0.35f * h }, colourWithAlpha (0xFFFCF0, alpha),
                           { 0.5f * w, h }, colourWithAlpha (0xFFF8DC, 0.0f));
}

void AngelCanvas::drawLightTexture (juce::Graphics& g)
{
    const auto area = getLocalBounds();

    g.setGradientFill (washGradient());
    g.fillRect (area);

    g.setColour (juce::Colour (lightTintColour));
    g.fillRect (area);

    const auto flash = flashAlpha ((int) sourceImages.size(), currentLevel);
    if (flash > 0.001f)
    {
        g.setGradientFill (flashGradient (flash));
        g.fillRect (area);
    }
}

void AngelCanvas::drawGodRays (juce::Graphics& g)
{
    const auto glow = glowLevel;
    if (glow < 0.01f)
        return;

    const auto cx = 0.5f * (float) getWidth();
    const auto length = 1.6f * (float) getHeight();
    const auto baseAlpha = 0.07f * glow;
    const auto flicker = 0.8f + 0.2f * std::sin (rayPhase);
    const juce::Point<float> apex (cx, -15.0f);

    constexpr int numRays = 12;
    for (int i = 0; i < numRays; ++i)
    {
        const auto t = (float) i / (float) numRays;
        // Angles are measured from straight down, positive toward +x.
        const auto theta = 1.2f * pi * t - 0.6f * pi;
        const auto pulse = 0.6f + 0.4f * std::sin (1.3f * rayPhase + twoPi * t);
        const juce::Point<float> end (cx + length * std::sin (theta), -15.0f + length * std::cos (theta));
        const auto halfWidth = 0.5f * (0.025f + 0.055f * std::sin (pi * t)) * length;
        const juce::Point<float> across (halfWidth * std::cos (theta), -halfWidth * std::sin (theta));

        juce::Path ray;
        ray.addTriangle (apex, end + across, end - across);

        g.setGradientFill (juce::ColourGradient (colourWithAlpha (0xFFF8D2, pulse * baseAlpha * flicker), apex,
                                                 colourWithAlpha (0xFFF0B4, 0.0f), end, false));
        g.fillPath (ray);
    }
}

void AngelCanvas::drawDivineLight (juce::Graphics& g)
{
    const auto glow = glowLevel;
    const auto cx = 0.5f * (float) getWidth();
    const juce::Point<float> centre (cx, 0.0f);

    auto fillLayer = [&] (float radius, float rimFactor, float topFactor,
                          juce::Colour centreColour, juce::Colour rimColour)
    {
        g.setGradientFill (radialGradient (centre, centreColour, { cx, rimFactor * radius }, rimColour));
        g.fillEllipse (cx - radius, -topFactor * radius, 2.0f * radius, 2.0f * radius);
    };

    const auto haloRadius = 65.0f + 130.0f * glow;
    fillLayer (haloRadius, 2.2f, 0.5f,
               colourWithAlpha (0xFFFCE6, 0.03f + 0.16f * glow), colourWithAlpha (0xFFF8D2, 0.0f));

    if (glow < 0.02f)
        return;

    const auto glowRadius = 22.0f + 42.0f * glow;
    fillLayer (glowRadius, 2.5f, 0.5f,
               colourWithAlpha (0xFFFFF5, 0.45f * glow), colourWithAlpha (0xFFF2C8, 0.0f));

    const auto coreRadius = 6.0f + 11.0f * glow;
    const auto coreAlpha = 0.92f * glow * (0.88f + 0.12f * std::sin (1.9f * rayPhase));
    fillLayer (coreRadius, 3.2f, 0.35f,
               colourWithAlpha (0xFFFFFF, coreAlpha), colourWithAlpha (0xFFFFFF, 0.0f));
}
