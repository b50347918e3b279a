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
constexpr float godRayApexY = -15.0f;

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
// the compiler offers vector extensions, eight pixels are blended at a time
// in 16-bit lanes, which hold every intermediate exactly; on Linux x86 the
// row functions also get AVX2 and AVX-512 builds, picked when the processor
// has them. The blends are integer-only; the table-index function, which
// rounds doubles as the renderer does, gets no AVX-512 build because that
// would let the compiler fuse its multiply and add.
#if (JUCE_GCC || JUCE_CLANG) && JUCE_LITTLE_ENDIAN
 #define ANGEL_CANVAS_VECTOR_PIXELS 1
#else
 #define ANGEL_CANVAS_VECTOR_PIXELS 0
#endif

#if ANGEL_CANVAS_VECTOR_PIXELS && JUCE_GCC && JUCE_LINUX && JUCE_INTEL
 #define ANGEL_CANVAS_ROW_FUNCTION __attribute__ ((target_clones ("arch=x86-64-v4", "avx2", "default")))
 #define ANGEL_CANVAS_INDEX_FUNCTION __attribute__ ((target_clones ("avx2", "default")))
#else
 #define ANGEL_CANVAS_ROW_FUNCTION
 #define ANGEL_CANVAS_INDEX_FUNCTION
#endif

#if ANGEL_CANVAS_VECTOR_PIXELS
 // The vector helpers are always inlined, so their wide arguments never
 // cross a call boundary.
 #if JUCE_CLANG
  #pragma clang diagnostic ignored "-Wpsabi"
 #elif JUCE_GCC
  #pragma GCC diagnostic ignored "-Wpsabi"
 #endif
using ChannelBytes = juce::uint8 __attribute__ ((vector_size (32)));
using Channels = juce::uint16 __attribute__ ((vector_size (64)));
constexpr int pixelsPerVector = 8;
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
    const auto alpha = __builtin_shufflevector (source, source, 3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15,
                                                19, 19, 19, 19, 23, 23, 23, 23, 27, 27, 27, 27, 31, 31, 31, 31);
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

// Writes below with source blended over it into out, source scaled by
// extraAlpha / 256 first (256 blends it plainly): a copy and a blend in one.
ANGEL_CANVAS_ROW_FUNCTION void blendRowOnto (juce::PixelARGB* out, const juce::PixelARGB* below, const juce::PixelARGB* source,
                                             int width, juce::uint32 extraAlpha) noexcept
{
    int x = 0;
#if ANGEL_CANVAS_VECTOR_PIXELS
    const auto scale = (juce::uint16) extraAlpha;
    for (; x + pixelsPerVector <= width; x += pixelsPerVector)
        storePixels (out + x, blendedChannels (loadPixels (below + x), (loadPixels (source + x) * scale) >> 8));
#endif
    for (; x < width; ++x)
    {
        out[x] = below[x];
        out[x].blend (source[x], extraAlpha);
    }
}

// The wash, the tint and, if given, the flash, blended in turn over a row.
ANGEL_CANVAS_ROW_FUNCTION void blendLightRow (juce::PixelARGB* row, const juce::PixelARGB* wash, juce::PixelARGB tint,
                    const juce::PixelARGB* flash, int width) noexcept
{
    int x = 0;
#if ANGEL_CANVAS_VECTOR_PIXELS
    juce::PixelARGB tintPixels[pixelsPerVector];
    std::fill (std::begin (tintPixels), std::end (tintPixels), tint);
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

// Where a row of distances lies: enough to work out any of its distances
// exactly, as the renderer does (in double, from the pixel's offsets).
struct ExactRow
{
    double centreX;
    double dySquared;

    ExactRow (double gradientCentreX, double gradientCentreY, int y) noexcept
        : centreX (gradientCentreX), dySquared (((double) y - gradientCentreY) * ((double) y - gradientCentreY))
    {
    }

    double distance (int x) const noexcept
    {
        const auto dx = (double) x - centreX;
        return std::sqrt (dx * dx + dySquared);
    }
};

// A distance kept in float is off by at most 2^-24 of itself, which moves a
// table index (at most 255) by less than this: only products this close to
// a half could round the other way, and those are redone exactly.
constexpr double roundingDoubt = 1.0e-4;

int exactTableIndex (ExactRow row, int x, double indexPerPixel, int lastIndex) noexcept
{
    return std::min (lastIndex, juce::roundToInt (row.distance (x) * indexPerPixel));
}

bool nearAHalf (double scaled) noexcept
{
    const auto offset = scaled - std::floor (scaled);
    return std::abs (offset - 0.5) < roundingDoubt;
}

// The colour bytes of a row of frame pixels, without their alpha: the frame
// as drawn over black, ready to be copied onto the screen without blending.
ANGEL_CANVAS_ROW_FUNCTION void copyRowOpaque (juce::uint8* rgb, const juce::PixelARGB* argb, int width) noexcept
{
    static_assert (juce::PixelRGB::indexB == 0 && juce::PixelRGB::indexG == 1 && juce::PixelRGB::indexR == 2
                       && juce::PixelARGB::indexB == 0 && juce::PixelARGB::indexG == 1 && juce::PixelARGB::indexR == 2,
                   "both pixel formats must keep blue, green and red in the same byte order");
    int x = 0;
#if ANGEL_CANVAS_VECTOR_PIXELS
    for (; x + 8 <= width; x += 8)
    {
        ChannelBytes bytes;
        std::memcpy (&bytes, argb + x, sizeof (bytes));
        const auto packed = __builtin_shufflevector (bytes, bytes, 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 16, 17, 18, 20,
                                                     21, 22, 24, 25, 26, 28, 29, 30, 0, 0, 0, 0, 0, 0, 0, 0);
        std::memcpy (rgb + 3 * x, &packed, 24);
    }
#endif
    for (; x < width; ++x)
        std::memcpy (rgb + 3 * x, argb + x, 3);
}

// The renderer's table index for each distance: rounded to nearest (ties to
// even, like juce::roundToInt), and the last entry from the rim outwards.
ANGEL_CANVAS_INDEX_FUNCTION void tableIndices (const float* distances, int* indices, int count,
                                             double indexPerPixel, int lastIndex, ExactRow row) noexcept
{
    int x = 0;
#if ANGEL_CANVAS_VECTOR_PIXELS
    using Floats = float __attribute__ ((vector_size (16)));
    using Doubles = double __attribute__ ((vector_size (32)));
    using Longs = juce::int64 __attribute__ ((vector_size (32)));
    using Ints = int __attribute__ ((vector_size (16)));
    constexpr double roundingBias = 6755399441055744.0; // 1.5 * 2^52: the low bits become the rounded integer

    Longs doubtful {};
    for (; x + 4 <= count; x += 4)
    {
        Floats distance;
        std::memcpy (&distance, distances + x, sizeof (distance));
        const auto scaled = __builtin_convertvector (distance, Doubles) * indexPerPixel;
        const auto biased = scaled + roundingBias;
        Longs bits;
        std::memcpy (&bits, &biased, sizeof (bits));
        auto index = __builtin_convertvector (bits, Ints);
        index = index < lastIndex ? index : lastIndex;
        std::memcpy (indices + x, &index, sizeof (index));

        const auto offset = scaled - (biased - roundingBias);
        doubtful |= (offset > 0.5 - roundingDoubt) | (offset < roundingDoubt - 0.5);
    }

    // Rarely any: then the row is checked again, one distance at a time.
    if ((doubtful[0] | doubtful[1] | doubtful[2] | doubtful[3]) != 0)
        for (int i = 0; i < x; ++i)
            if (nearAHalf ((double) distances[i] * indexPerPixel))
                indices[i] = exactTableIndex (row, i, indexPerPixel, lastIndex);
#endif
    for (; x < count; ++x)
    {
        const auto scaled = (double) distances[x] * indexPerPixel;
        indices[x] = nearAHalf (scaled) ? exactTableIndex (row, x, indexPerPixel, lastIndex)
                                        : std::min (lastIndex, juce::roundToInt (scaled));
    }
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
    void lookUpMirroredRow (const float* leftHalfDistances, ExactRow row, juce::PixelARGB* colours, int* indices,
                            int width) const noexcept
    {
        const auto halfWidth = (width + 1) / 2;
        tableIndices (leftHalfDistances, indices, halfWidth, indexPerPixel, lastIndex, row);
        for (int x = 0; x < halfWidth; ++x)
            colours[x] = colours[width - 1 - x] = table[indices[x]];
    }

    // The same from table indices found beforehand.
    void lookUpMirroredRow (const juce::uint8* leftHalfIndices, juce::PixelARGB* colours, int width) const noexcept
    {
        const auto halfWidth = (width + 1) / 2;
        for (int x = 0; x < halfWidth; ++x)
            colours[x] = colours[width - 1 - x] = table[leftHalfIndices[x]];
    }

    // Table indices of the left half of a row, for a gradient whose size
    // stays while its colours change.
    void tableIndicesOfRow (const float* leftHalfDistances, ExactRow row, int* indices, int halfWidth) const noexcept
    {
        jassert (lastIndex <= 255); // a two-colour table has at most 256 entries
        tableIndices (leftHalfDistances, indices, halfWidth, indexPerPixel, lastIndex, row);
    }

private:
    juce::HeapBlock<juce::PixelARGB> table;
    int lastIndex = 0;
    double indexPerPixel = 0.0;
};

// Fills a shape with a gradient through the renderer's own gradient
// iterator and coverage, so every pixel comes out as drawing the shape with
// juce::Graphics would leave it, but blends each run of covered pixels a
// vector at a time instead of one pixel at a time.
template <typename GradientIterator>
class RunGradientFill : private GradientIterator
{
public:
    RunGradientFill (const juce::Image::BitmapData& destination, const juce::ColourGradient& gradient,
                     const juce::PixelARGB* table, int tableSize)
        : GradientIterator (gradient, juce::AffineTransform(), table, tableSize - 1),
          destData (destination)
    {
    }

    // The callbacks juce::EdgeTable::iterate makes.
    void setEdgeTableYPos (int y) noexcept
    {
        line = reinterpret_cast<juce::PixelARGB*> (destData.getLinePointer (y));
        GradientIterator::setY (y);
    }

    void handleEdgeTablePixel (int x, int alphaLevel) noexcept { line[x].blend (GradientIterator::getPixel (x), (juce::uint32) alphaLevel); }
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

// What drawing the shape with a gradient fill does: sample at pixel centres,
// look colours up in the gradient's table, blend by coverage.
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

float AngelCanvas::paintingOpacity (int numPaintings, float level, int index)
{
    if (numPaintings < 2)
        return 0.0f;

    const auto p = (float) (numPaintings - 1) * level;
    const auto base = std::min (numPaintings - 1, (int) p);
    const auto f = p - (float) base;

    if (index <= base)
        return std::max (0.0f, 1.0f - 0.008f * (p - (float) index));

    // The next painting fades in along a smooth step so the blend has no kink.
    if (index == base + 1)
        return (3.0f - 2.0f * f) * f * f;

    return 0.0f;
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
        || std::abs (frameHeight() - scaledHeight) > cacheSizeTolerance
        || scaledImages.empty())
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
        juce::Image scaled (juce::Image::ARGB, width, height, true);
        juce::Graphics g (scaled);
        g.drawImage (source, 0, 0, width, height, 0, 0, source.getWidth(), source.getHeight());
        scaledImages.push_back (scaled);
    }

    scaledImagesOpaque = std::all_of (scaledImages.begin(), scaledImages.end(), isFullyOpaque);
    scaledWidth = width;
    scaledHeight = height;
    lowerPaintingsKey.clear();
    rebuildLightFields();
}

void AngelCanvas::DistanceField::rebuild (int width, int height, float centreY)
{
    halfWidth = (width + 1) / 2;
    distances.resize ((size_t) halfWidth * (size_t) height);
    const auto cx = (double) (0.5f * (float) width + pixelCentreOffset);
    const auto cy = (double) (centreY + pixelCentreOffset);
    centreX = cx;
    centreYInPixels = cy;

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
    godRayCoverage.clear();
    washDistances.rebuild (scaledWidth, scaledHeight, washGradient().point1.y);
    // The flash keeps its size and only fades, so its table indices stay.
    DistanceField flashDistances;
    flashDistances.rebuild (scaledWidth, scaledHeight, flashGradient (1.0f).point1.y);
    const RadialLookup flash (flashGradient (1.0f));
    const auto halfWidth = flashDistances.halfWidth;
    std::vector<int> rowIndices ((size_t) halfWidth);
    flashIndices.resize (flashDistances.distances.size());
    for (int y = 0; y < scaledHeight; ++y)
    {
        flash.tableIndicesOfRow (flashDistances.leftHalfOfRow (y), ExactRow (flashDistances.centreX, flashDistances.centreYInPixels, y), rowIndices.data(), halfWidth);
        std::copy (rowIndices.begin(), rowIndices.end(), flashIndices.begin() + (std::ptrdiff_t) y * halfWidth);
    }
}

bool AngelCanvas::frameCacheMatches (int width, int height) const
{
    return frameCache.isValid()
        && std::abs (frameCache.getWidth() - width) <= cacheSizeTolerance
        && std::abs (frameCache.getHeight() - height) <= cacheSizeTolerance
        && std::abs (cachedLevel - currentLevel) < levelEpsilon
        && std::abs (cachedGlow - glowLevel) < levelEpsilon;
}

void AngelCanvas::copyOpaque (const juce::Image& argbFrame, juce::Image& rgbFrame)
{
    const juce::Image::BitmapData source (argbFrame, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData destination (rgbFrame, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < destination.height; ++y)
        copyRowOpaque (destination.getLinePointer (y), reinterpret_cast<const juce::PixelARGB*> (source.getLinePointer (y)),
                       destination.width);
}

void AngelCanvas::prepareFrameCache (int width, int height)
{
    // Images of the right size are reused without clearing: composing and
    // copying write every one of their pixels.
    auto fits = [width, height] (const juce::Image& image)
    { return image.isValid() && image.getWidth() == width && image.getHeight() == height; };

    if (! fits (composition))
        composition = juce::Image (juce::Image::ARGB, width, height, true);
    if (! fits (frameCache))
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

        {
            juce::Graphics frame (composition);
            if (scaledWidth != width || scaledHeight != height)
                rebuildScaledImages();
            composeFrame (frame);
        }
        copyOpaque (composition, frameCache);

        // A settled frame is kept only as shown.
        if (settled)
            composition = {};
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
        const juce::Image::BitmapData frame (composition, juce::Image::BitmapData::readWrite);
        composeGodRays (frame);
        composeDivineLight (frame);
    }
}

// Paintings and light texture cover every pixel, so they are composed in one
// pass over each row, with the renderer's own pixel arithmetic and in the
// same order as drawing each layer with juce::Graphics (drawLightTexture):
// the frame comes out identical, without five full-frame passes.
void AngelCanvas::composePaintingsAndLightTexture()
{
    collectVisiblePaintingLayers();
    const auto firstLayer = firstLayerNotHidden();
    updateLowerPaintings (firstLayer);

    const RadialLookup wash (washGradient());
    const auto tint = juce::Colour (lightTintColour).getPixelARGB();
    const auto flash = flashAlpha ((int) sourceImages.size(), currentLevel);
    const auto hasFlash = flash > 0.001f;
    const RadialLookup flashLight (flashGradient (hasFlash ? flash : 0.0f));

    const juce::Image::BitmapData frame (composition, juce::Image::BitmapData::writeOnly);
    washRow.resize ((size_t) frame.width);
    flashRow.resize ((size_t) frame.width);
    tableIndexRow.resize ((size_t) frame.width);

    for (int y = 0; y < frame.height; ++y)
    {
        auto* row = reinterpret_cast<juce::PixelARGB*> (frame.getLinePointer (y));
        composePaintingRow (row, y, firstLayer);

        wash.lookUpMirroredRow (washDistances.leftHalfOfRow (y), ExactRow (washDistances.centreX, washDistances.centreYInPixels, y), washRow.data(),
                                tableIndexRow.data(), frame.width);
        if (hasFlash)
            flashLight.lookUpMirroredRow (flashIndices.data() + (size_t) y * (size_t) washDistances.halfWidth, flashRow.data(), frame.width);

        blendLightRow (row, washRow.data(), tint, hasFlash ? flashRow.data() : nullptr, frame.width);
    }
}

// Image opacity as the renderer applies it to an image at the left edge: the
// alpha byte plus one for the first pixel of a row, scaled once more for the
// rest of the row, which it blends plainly from 0xfe up.
void AngelCanvas::collectVisiblePaintingLayers()
{
    const auto numPaintings = (int) scaledImages.size();
    visibleLayers.clear();
    for (int i = 0; i < numPaintings; ++i)
    {
        const auto opacity = numPaintings == 1 ? 1.0f : paintingOpacity (numPaintings, currentLevel, i);
        if (opacity > 0.002f)
        {
            const juce::Image::BitmapData painting (scaledImages[(size_t) i], juce::Image::BitmapData::readOnly);
            const auto extraAlpha = (juce::uint32) juce::Colour().withAlpha (opacity).getAlpha() + 1;
            visibleLayers.push_back ({ painting.data, painting.lineStride, extraAlpha, (255 * extraAlpha) >> 8, (size_t) i });
        }
    }
}

// An opaque painting blended plainly just replaces what was there.
bool AngelCanvas::hidesLayersBeneath (const PaintingLayer& layer) const noexcept
{
    return scaledImagesOpaque && layer.lineAlpha >= plainBlendAlpha;
}

size_t AngelCanvas::firstLayerNotHidden() const
{
    size_t first = 0;
    for (size_t i = 0; i < visibleLayers.size(); ++i)
        if (hidesLayersBeneath (visibleLayers[i]))
            first = i;
    return first;
}

// Remakes the blend of the layers beneath the topmost one when they, or the
// opacity of any of them, differ from those it was made from.
void AngelCanvas::updateLowerPaintings (size_t firstLayer)
{
    const auto endLayer = visibleLayers.empty() ? size_t { 0 } : visibleLayers.size() - 1;
    wantedLowerPaintingsKey.clear();
    for (auto i = firstLayer; i < endLayer; ++i)
        wantedLowerPaintingsKey.push_back (((juce::uint64) visibleLayers[i].imageIndex << 32) | visibleLayers[i].lineAlpha);

    if (wantedLowerPaintingsKey == lowerPaintingsKey || wantedLowerPaintingsKey.empty())
        return;

    lowerPaintings.resize ((size_t) scaledWidth * (size_t) scaledHeight);
    for (int y = 0; y < scaledHeight; ++y)
        composeLowerPaintingsRow (lowerPaintings.data() + (size_t) y * (size_t) scaledWidth + 1, y, firstLayer, endLayer);

    std::swap (lowerPaintingsKey, wantedLowerPaintingsKey);
}

// Columns 1 onwards of layers [firstLayer, endLayer) blended over transparent
// black: the renderer blends the rest of each image row with one alpha.
void AngelCanvas::composeLowerPaintingsRow (juce::PixelARGB* rest, int y, size_t firstLayer, size_t endLayer) const
{
    const auto restWidth = scaledWidth - 1;
    auto i = firstLayer;

    if (i < endLayer && hidesLayersBeneath (visibleLayers[i]))
        std::memcpy (static_cast<void*> (rest), visibleLayers[i++].row (y) + 1, (size_t) restWidth * sizeof (juce::PixelARGB));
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

void AngelCanvas::composePaintingRow (juce::PixelARGB* row, int y, size_t firstLayer) const
{
    const auto width = scaledWidth;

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

juce::ColourGradient AngelCanvas::washGradient() const
{
    const auto w = (float) frameWidth();
    const auto level = currentLevel;
    const auto radius = (0.65f * w + 0.35f * level * w) * 1.4f;
    return radialGradient ({ 0.5f * w, 0.0f }, colourWithAlpha (0xFFFAE6, 0.1f + 0.06f * level),
                           { 0.5f * w, radius }, colourWithAlpha (0xFFF5D2, 0.0f));
}

juce::ColourGradient AngelCanvas::flashGradient (float alpha) const
{
    const auto w = (float) frameWidth();
    const auto h = (float) frameHeight();
    return radialGradient ({ 0.5f * w, 0.35f * h }, colourWithAlpha (0xFFFCF0, alpha),
                           { 0.5f * w, h }, colourWithAlpha (0xFFF8DC, 0.0f));
}

void AngelCanvas::drawLightTexture (juce::Graphics& g)
{
    const juce::Rectangle<int> area (frameWidth(), frameHeight());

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

bool AngelCanvas::hasGodRays() const noexcept
{
    return glowLevel >= 0.01f;
}

juce::Path AngelCanvas::godRayShape (int index) const
{
    const auto cx = 0.5f * (float) frameWidth();
    const auto length = 1.6f * (float) frameHeight();
    const auto apexY = godRayApexY * frameScale;
    const juce::Point<float> apex (cx, apexY);

    const auto t = (float) index / (float) numGodRays;
    // Angles are measured from straight down, positive toward +x.
    const auto theta = 1.2f * pi * t - 0.6f * pi;
    const juce::Point<float> end (cx + length * std::sin (theta), apexY + length * std::cos (theta));
    const auto halfWidth = 0.5f * (0.025f + 0.055f * std::sin (pi * t)) * length;
    const juce::Point<float> across (halfWidth * std::cos (theta), -halfWidth * std::sin (theta));

    juce::Path ray;
    ray.addTriangle (apex, end + across, end - across);
    return ray;
}

juce::ColourGradient AngelCanvas::godRayGradient (int index) const
{
    const auto cx = 0.5f * (float) frameWidth();
    const auto length = 1.6f * (float) frameHeight();
    const auto apexY = godRayApexY * frameScale;
    const auto baseAlpha = 0.07f * glowLevel;
    const auto flicker = 0.8f + 0.2f * std::sin (rayPhase);

    const auto t = (float) index / (float) numGodRays;
    const auto theta = 1.2f * pi * t - 0.6f * pi;
    const auto pulse = 0.6f + 0.4f * std::sin (1.3f * rayPhase + twoPi * t);
    const juce::Point<float> apex (cx, apexY);
    const juce::Point<float> end (cx + length * std::sin (theta), apexY + length * std::cos (theta));

    return juce::ColourGradient (colourWithAlpha (0xFFF8D2, pulse * baseAlpha * flicker), apex,
                                 colourWithAlpha (0xFFF0B4, 0.0f), end, false);
}

void AngelCanvas::drawGodRays (juce::Graphics& g)
{
    if (! hasGodRays())
        return;

    for (int i = 0; i < numGodRays; ++i)
    {
        g.setGradientFill (godRayGradient (i));
        g.fillPath (godRayShape (i));
    }
}

// The rays' outlines depend only on the canvas size, so their coverage is
// kept; a ray whose brightest colour rounds to nothing leaves the frame as
// it is and is skipped.
void AngelCanvas::composeGodRays (const juce::Image::BitmapData& frame)
{
    if (! hasGodRays())
        return;

    if (godRayCoverage.size() != (size_t) numGodRays)
    {
        godRayCoverage.clear();
        for (int i = 0; i < numGodRays; ++i)
            godRayCoverage.emplace_back (juce::Rectangle<int> (frame.width, frame.height), godRayShape (i), juce::AffineTransform());
    }

    for (int i = 0; i < numGodRays; ++i)
    {
        const auto gradient = godRayGradient (i);
        if (! gradient.isInvisible())
            fillShapeWithGradient (frame, godRayCoverage[(size_t) i], gradient);
    }
}

std::vector<AngelCanvas::LightLayer> AngelCanvas::divineLightLayers() const
{
    const auto glow = glowLevel;
    const auto cx = 0.5f * (float) frameWidth();
    // The light source is sized in design units, not in canvas widths.
    const auto unit = frameScale;
    const juce::Point<float> centre (cx, 0.0f);

    auto layer = [&] (float radius, float rimFactor, float topFactor, juce::Colour centreColour, juce::Colour rimColour)
    {
        return LightLayer { { cx - radius, -topFactor * radius, 2.0f * radius, 2.0f * radius },
                            radialGradient (centre, centreColour, { cx, rimFactor * radius }, rimColour) };
    };

    std::vector<LightLayer> layers;
    const auto haloRadius = (65.0f + 130.0f * glow) * unit;
    layers.push_back (layer (haloRadius, 2.2f, 0.5f,
                             colourWithAlpha (0xFFFCE6, 0.03f + 0.16f * glow), colourWithAlpha (0xFFF8D2, 0.0f)));

    if (glow < 0.02f)
        return layers;

    const auto glowRadius = (22.0f + 42.0f * glow) * unit;
    layers.push_back (layer (glowRadius, 2.5f, 0.5f,
                             colourWithAlpha (0xFFFFF5, 0.45f * glow), colourWithAlpha (0xFFF2C8, 0.0f)));

    const auto coreRadius = (6.0f + 11.0f * glow) * unit;
    const auto coreAlpha = 0.92f * glow * (0.88f + 0.12f * std::sin (1.9f * rayPhase));
    layers.push_back (layer (coreRadius, 3.2f, 0.35f,
                             colourWithAlpha (0xFFFFFF, coreAlpha), colourWithAlpha (0xFFFFFF, 0.0f)));
    return layers;
}

void AngelCanvas::drawDivineLight (juce::Graphics& g)
{
    for (const auto& layer : divineLightLayers())
    {
        g.setGradientFill (layer.gradient);
        g.fillEllipse (layer.ellipse);
    }
}

void AngelCanvas::composeDivineLight (const juce::Image::BitmapData& frame)
{
    for (const auto& layer : divineLightLayers())
    {
        if (layer.gradient.isInvisible())
            continue;

        juce::Path ellipse;
        ellipse.addEllipse (layer.ellipse);
        fillShapeWithGradient (frame, juce::EdgeTable ({ frame.width, frame.height }, ellipse, juce::AffineTransform()),
                               layer.gradient);
    }
}
