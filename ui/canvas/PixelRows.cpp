#include "ui/canvas/PixelRows.h"

#include "dsp/SimdDispatch.h"

#include <algorithm>
#include <cstring>

// Where the compiler offers vector extensions, eight pixels are blended at
// a time, split as the renderer splits them into their even bytes (blue,
// red) and odd bytes (green, alpha), each in a 16-bit lane that holds every
// intermediate exactly; on x86 the row functions also get AVX2 and AVX-512
// builds, picked when the processor has them. The blends are integer-only;
// the table-index function gets no AVX-512 build because that would let the
// compiler fuse its multiply and subtraction, which its rounding is not
// reasoned for.
#if (JUCE_GCC || JUCE_CLANG) && JUCE_LITTLE_ENDIAN
#define BACKDROP_VECTOR_PIXELS 1
#else
#define BACKDROP_VECTOR_PIXELS 0
#endif

namespace backdrop
{
namespace
{
#if BACKDROP_VECTOR_PIXELS
// The vector helpers are always inlined, so their wide arguments never
// cross a call boundary.
#if JUCE_CLANG
#pragma clang diagnostic ignored "-Wpsabi"
#elif JUCE_GCC
#pragma GCC diagnostic ignored "-Wpsabi"
#endif
// Vectors of 32 bytes, one AVX2 register: wider ones the compiler splits
// clumsily where the processor's registers are narrower.
using PixelWords = juce::uint32 __attribute__ ((vector_size (32)));
using Lanes = juce::uint16 __attribute__ ((vector_size (32)));
constexpr int pixelsPerVector = 8;
static_assert (juce::PixelARGB::indexB == 0 && juce::PixelARGB::indexG == 1 && juce::PixelARGB::indexR == 2
                   && juce::PixelARGB::indexA == 3,
               "the pixel's bytes must be blue, green, red, alpha");

struct Channels
{
    Lanes even, odd; // lane 2i + 1 of odd is pixel i's alpha
};

[[gnu::always_inline]] inline Channels loadPixels (const juce::PixelARGB* pixels) noexcept
{
    PixelWords words;
    std::memcpy (&words, pixels, sizeof (words));
    // A 16-bit shift brings each odd byte down and clears what is above it.
    return { (Lanes) (words & 0x00ff00ffu), (Lanes) words >> 8 };
}

[[gnu::always_inline]] inline void storePixels (juce::PixelARGB* pixels, const Channels& channels) noexcept
{
    const auto words = (PixelWords) channels.even | ((PixelWords) channels.odd << 8);
    std::memcpy (static_cast<void*> (pixels), &words, sizeof (words));
}

// Written so that compilers see a minimum, one instruction.
[[gnu::always_inline]] inline Lanes clamped (const Lanes& sum) noexcept
{
    const auto full = Lanes {} + (juce::uint16) 255;
    return sum > full ? full : sum;
}

// What is left of the destination under each pixel of source: 256 - alpha,
// in both lanes of the pixel.
[[gnu::always_inline]] inline Lanes transmittance (const Channels& source) noexcept
{
    const auto alpha =
        __builtin_shufflevector (source.odd, source.odd, 1, 1, 3, 3, 5, 5, 7, 7, 9, 9, 11, 11, 13, 13, 15, 15);
    return (juce::uint16) 256 - alpha;
}

[[gnu::always_inline]] inline Channels blendedChannels (const Channels& destination, const Channels& source,
                                                        const Lanes& sourceTransmittance) noexcept
{
    return { clamped (source.even + ((destination.even * sourceTransmittance) >> 8)),
             clamped (source.odd + ((destination.odd * sourceTransmittance) >> 8)) };
}

[[gnu::always_inline]] inline Channels blendedChannels (const Channels& destination, const Channels& source) noexcept
{
    return blendedChannels (destination, source, transmittance (source));
}

[[gnu::always_inline]] inline Channels scaledChannels (const Channels& source, juce::uint16 scale) noexcept
{
    return { (source.even * scale) >> 8, (source.odd * scale) >> 8 };
}

// Table indices are worked out four at a time, in vectors that are exactly
// an SSE register: passed to its square root and sign mask without a detour
// through memory.
using Floats = float __attribute__ ((vector_size (16)));
using Ints = int __attribute__ ((vector_size (16)));

// Correctly rounded, like std::sqrt.
[[gnu::always_inline]] inline Floats squareRoots (const Floats& values) noexcept
{
#if LUMIVELLE_SSE2
    return (Floats) _mm_sqrt_ps ((__m128) values);
#else
    auto roots = values;
    for (int i = 0; i < 4; ++i)
        roots[i] = std::sqrt (roots[i]);
    return roots;
#endif
}

// Whether any lane of a comparison's result is true.
[[gnu::always_inline]] inline bool anyLane (const Ints& comparison) noexcept
{
#if LUMIVELLE_SSE2
    return _mm_movemask_ps ((__m128) comparison) != 0;
#else
    return (comparison[0] | comparison[1] | comparison[2] | comparison[3]) != 0;
#endif
}

[[gnu::always_inline]] inline Channels repeatedPixel (juce::PixelARGB pixel) noexcept
{
    juce::PixelARGB pixels[pixelsPerVector];
    std::fill (std::begin (pixels), std::end (pixels), pixel);
    return loadPixels (pixels);
}
#endif

// A table index worked out in float is within 7e-5 of the exact one below
// the table's end (at most 256, from a distance and a scale each within
// four float roundings): only indices this close to a half could round the
// other way, and those are redone exactly.
constexpr double roundingDoubt = 1.0e-4;

int exactTableIndex (ExactRow row, int x, double indexPerPixel, int lastIndex) noexcept
{
    return std::min (lastIndex, juce::roundToInt (row.distance (x) * indexPerPixel));
}

} // namespace

LUMIVELLE_CLONES_AVX512_AVX2 void blendRow (juce::PixelARGB* row, const juce::PixelARGB* source, int width) noexcept
{
    int x = 0;
#if BACKDROP_VECTOR_PIXELS
    for (; x + pixelsPerVector <= width; x += pixelsPerVector)
        storePixels (row + x, blendedChannels (loadPixels (row + x), loadPixels (source + x)));
#endif
    for (; x < width; ++x)
        row[x].blend (source[x]);
}

LUMIVELLE_CLONES_AVX512_AVX2 void blendRow (juce::PixelARGB* row, const juce::PixelARGB* source, int width,
                                            juce::uint32 extraAlpha) noexcept
{
    int x = 0;
#if BACKDROP_VECTOR_PIXELS
    const auto scale = (juce::uint16) extraAlpha;
    for (; x + pixelsPerVector <= width; x += pixelsPerVector)
        storePixels (row + x, blendedChannels (loadPixels (row + x), scaledChannels (loadPixels (source + x), scale)));
#endif
    for (; x < width; ++x)
        row[x].blend (source[x], extraAlpha);
}

LUMIVELLE_CLONES_AVX512_AVX2 void blendLightRow (juce::PixelARGB* row, const juce::PixelARGB* wash,
                                                 juce::PixelARGB tint, const juce::PixelARGB* flash, int width) noexcept
{
    int x = 0;
#if BACKDROP_VECTOR_PIXELS
    const auto tintChannels = repeatedPixel (tint);
    const auto tintTransmittance = transmittance (tintChannels);
    for (; x + pixelsPerVector <= width; x += pixelsPerVector)
    {
        auto channels = blendedChannels (loadPixels (row + x), loadPixels (wash + x));
        channels = blendedChannels (channels, tintChannels, tintTransmittance);
        if (flash != nullptr)
            channels = blendedChannels (channels, loadPixels (flash + x));
        storePixels (row + x, channels);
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

LUMIVELLE_CLONES_AVX512_AVX2 void blendLitRowOnto (juce::PixelARGB* out, const juce::PixelARGB* below,
                                                   const juce::PixelARGB* source, juce::uint32 extraAlpha,
                                                   const juce::PixelARGB* wash, juce::PixelARGB tint,
                                                   const juce::PixelARGB* flash, int width) noexcept
{
    int x = 0;
#if BACKDROP_VECTOR_PIXELS
    const auto scale = (juce::uint16) extraAlpha;
    const auto tintChannels = repeatedPixel (tint);
    const auto tintTransmittance = transmittance (tintChannels);
    for (; x + pixelsPerVector <= width; x += pixelsPerVector)
    {
        auto channels = blendedChannels (loadPixels (below + x), scaledChannels (loadPixels (source + x), scale));
        channels = blendedChannels (channels, loadPixels (wash + x));
        channels = blendedChannels (channels, tintChannels, tintTransmittance);
        if (flash != nullptr)
            channels = blendedChannels (channels, loadPixels (flash + x));
        storePixels (out + x, channels);
    }
#endif
    const auto tail = x;
    for (; x < width; ++x)
    {
        out[x] = below[x];
        out[x].blend (source[x], extraAlpha);
    }
    blendLightRow (out + tail, wash + tail, tint, flash != nullptr ? flash + tail : nullptr, width - tail);
}

LUMIVELLE_CLONES_AVX512_AVX2 void copyRowOpaque (juce::uint8* rgb, const juce::PixelARGB* argb, int width) noexcept
{
    static_assert (juce::PixelRGB::indexB == 0 && juce::PixelRGB::indexG == 1 && juce::PixelRGB::indexR == 2
                       && juce::PixelARGB::indexB == 0 && juce::PixelARGB::indexG == 1 && juce::PixelARGB::indexR == 2,
                   "both pixel formats must keep blue, green and red in the same byte order");
    int x = 0;
#if BACKDROP_VECTOR_PIXELS
    using ChannelBytes = juce::uint8 __attribute__ ((vector_size (32)));
    // Eight pixels make 24 bytes, stored as a whole vector: its last eight
    // bytes are written over by the next eight pixels, and the loop stops
    // while they still land inside the row.
    for (; x + 11 <= width; x += 8)
    {
        ChannelBytes bytes;
        std::memcpy (&bytes, argb + x, sizeof (bytes));
        const auto packed = __builtin_shufflevector (bytes, bytes, 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 16, 17, 18,
                                                     20, 21, 22, 24, 25, 26, 28, 29, 30, 0, 0, 0, 0, 0, 0, 0, 0);
        std::memcpy (rgb + 3 * x, &packed, sizeof (packed));
    }
#endif
    for (; x < width; ++x)
        std::memcpy (rgb + 3 * x, argb + x, 3);
}

LUMIVELLE_CLONES_AVX2 void tableIndices (int* indices, int count, double indexPerPixel, int lastIndex,
                                         ExactRow row) noexcept
{
    auto oneByOne = [&] (int from, int to)
    {
        for (int x = from; x < to; ++x)
            indices[x] = exactTableIndex (row, x, indexPerPixel, lastIndex);
    };

    int x = 0;
#if BACKDROP_VECTOR_PIXELS
    // In float, four at a time; beyond the table's end the index is capped,
    // so it cannot outgrow an int.
    constexpr int lanes = 4;
    const auto scale = (float) indexPerPixel;
    const auto beyondTheEnd = (float) (lastIndex + 1);
    const auto dySquared = (float) row.dySquared;
    const auto lowestDoubt = 0.5f - (float) roundingDoubt, highestDoubt = 0.5f + (float) roundingDoubt;
    auto dx = Floats { 0, 1, 2, 3 } - (float) row.centreX; // exact: the centre is on a half pixel

    for (; x + lanes <= count; x += lanes, dx += (float) lanes)
    {
        auto scaled = squareRoots (dx * dx + dySquared) * scale;
        scaled = scaled < beyondTheEnd ? scaled : beyondTheEnd;
        const auto whole = __builtin_convertvector(scaled, Ints);
        const auto fraction = scaled - __builtin_convertvector(whole, Floats);
        auto index = whole - (fraction >= 0.5f); // a true comparison is -1
        index = index < lastIndex ? index : lastIndex;
        std::memcpy (indices + x, &index, sizeof (index));

        // Rarely any: then these are redone one at a time.
        if (anyLane ((fraction > lowestDoubt) & (fraction < highestDoubt)))
            oneByOne (x, x + lanes);
    }
#endif
    oneByOne (x, count);
}

LUMIVELLE_CLONES_AVX512_AVX2 void mirrorLeftHalf (juce::PixelARGB* row, int width) noexcept
{
    const auto half = width / 2;
    int x = 0;
#if BACKDROP_VECTOR_PIXELS
    for (; x + pixelsPerVector <= half; x += pixelsPerVector)
    {
        PixelWords words;
        std::memcpy (&words, row + x, sizeof (words));
        words = __builtin_shufflevector (words, words, 7, 6, 5, 4, 3, 2, 1, 0);
        std::memcpy (static_cast<void*> (row + width - x - pixelsPerVector), &words, sizeof (words));
    }
#endif
    for (; x < half; ++x)
        row[width - 1 - x] = row[x];
}
} // namespace backdrop
