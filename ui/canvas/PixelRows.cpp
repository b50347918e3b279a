#include "ui/canvas/PixelRows.h"

#include "dsp/SimdDispatch.h"

#include <algorithm>
#include <cstring>

// Where the compiler offers vector extensions, eight pixels are blended at a
// time in 16-bit lanes, which hold every intermediate exactly; on x86 the row
// functions also get AVX2 and AVX-512 builds, picked when the processor has
// them. The blends are integer-only; the table-index function, which rounds
// doubles as the renderer does, gets no AVX-512 build because that would let
// the compiler fuse its multiply and add.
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
using ChannelBytes = juce::uint8 __attribute__ ((vector_size (32)));
using Channels = juce::uint16 __attribute__ ((vector_size (64)));
constexpr int pixelsPerVector = 8;
static_assert (juce::PixelARGB::indexA == 3, "alpha must be the fourth byte of a pixel");

[[gnu::always_inline]] inline Channels loadPixels (const juce::PixelARGB* pixels) noexcept
{
    ChannelBytes bytes;
    std::memcpy (&bytes, pixels, sizeof (bytes));
    return __builtin_convertvector(bytes, Channels);
}

[[gnu::always_inline]] inline void storePixels (juce::PixelARGB* pixels, Channels channels) noexcept
{
    const auto bytes = __builtin_convertvector(channels, ChannelBytes);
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
        storePixels (row + x, blendedChannels (loadPixels (row + x), (loadPixels (source + x) * scale) >> 8));
#endif
    for (; x < width; ++x)
        row[x].blend (source[x], extraAlpha);
}

LUMIVELLE_CLONES_AVX512_AVX2 void blendRowOnto (juce::PixelARGB* out, const juce::PixelARGB* below,
                                                const juce::PixelARGB* source, int width,
                                                juce::uint32 extraAlpha) noexcept
{
    int x = 0;
#if BACKDROP_VECTOR_PIXELS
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

LUMIVELLE_CLONES_AVX512_AVX2 void blendLightRow (juce::PixelARGB* row, const juce::PixelARGB* wash,
                                                 juce::PixelARGB tint, const juce::PixelARGB* flash, int width) noexcept
{
    int x = 0;
#if BACKDROP_VECTOR_PIXELS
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
            storePixels (row + x,
                         blendedChannels (blendedChannels (loadPixels (row + x), loadPixels (wash + x)), tintChannels));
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

LUMIVELLE_CLONES_AVX512_AVX2 void copyRowOpaque (juce::uint8* rgb, const juce::PixelARGB* argb, int width) noexcept
{
    static_assert (juce::PixelRGB::indexB == 0 && juce::PixelRGB::indexG == 1 && juce::PixelRGB::indexR == 2
                       && juce::PixelARGB::indexB == 0 && juce::PixelARGB::indexG == 1 && juce::PixelARGB::indexR == 2,
                   "both pixel formats must keep blue, green and red in the same byte order");
    int x = 0;
#if BACKDROP_VECTOR_PIXELS
    for (; x + 8 <= width; x += 8)
    {
        ChannelBytes bytes;
        std::memcpy (&bytes, argb + x, sizeof (bytes));
        const auto packed = __builtin_shufflevector (bytes, bytes, 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 16, 17, 18,
                                                     20, 21, 22, 24, 25, 26, 28, 29, 30, 0, 0, 0, 0, 0, 0, 0, 0);
        std::memcpy (rgb + 3 * x, &packed, 24);
    }
#endif
    for (; x < width; ++x)
        std::memcpy (rgb + 3 * x, argb + x, 3);
}

LUMIVELLE_CLONES_AVX2 void tableIndices (const float* distances, int* indices, int count, double indexPerPixel,
                                         int lastIndex, ExactRow row) noexcept
{
    int x = 0;
#if BACKDROP_VECTOR_PIXELS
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
        const auto scaled = __builtin_convertvector(distance, Doubles) * indexPerPixel;
        const auto biased = scaled + roundingBias;
        Longs bits;
        std::memcpy (&bits, &biased, sizeof (bits));
        auto index = __builtin_convertvector(bits, Ints);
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
} // namespace backdrop
