/*
 * Builds the light's gradients, ray shapes and light-source layers in frame pixels from the fields
 * of CanvasLight: frame size and scale, painting count, level, glow and ray phase. Each method is
 * const and reads only those fields, so the compositor and a layer-by-layer drawing asking for the
 * same layer get the same result.
 */
#include "ui/canvas/CanvasLight.h"

#include "ui/canvas/CrossFade.h"

#include <cmath>

namespace backdrop
{
namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;
constexpr float pi = juce::MathConstants<float>::pi;
constexpr float godRayApexY = -15.0f;

// Replaces the top byte of rgb with the alpha, rounded and clamped by alphaByte. Alpha 0.1 gives
// 26, so 0xFFFAE6 becomes 0x1AFFFAE6.
juce::Colour colourWithAlpha (juce::uint32 rgb, float alpha)
{
    return juce::Colour ((rgb & 0x00FFFFFFu) | (juce::uint32 { alphaByte (alpha) } << 24));
}

// A radial gradient whose rim passes through rimPoint.
juce::ColourGradient radialGradient (juce::Point<float> centre, juce::Colour centreColour, juce::Point<float> rimPoint,
                                     juce::Colour rimColour)
{
    // The last argument makes the gradient radial, so its radius is the distance from centre to
    // rimPoint.
    return juce::ColourGradient (centreColour, centre, rimColour, rimPoint, true);
}
} // namespace

juce::ColourGradient CanvasLight::washGradient() const
{
    const auto w = (float) frameWidth;
    // The wash is centred on the top edge, and its radius grows with level. At width 1000 it is
    // 910 at level 0 and 1400 at level 1.
    const auto radius = (0.65f * w + 0.35f * level * w) * 1.4f;
    return radialGradient ({ 0.5f * w, 0.0f }, colourWithAlpha (0xFFFAE6, 0.1f + 0.06f * level), { 0.5f * w, radius },
                           colourWithAlpha (0xFFF5D2, 0.0f));
}

juce::ColourGradient CanvasLight::flashGradient (float alpha) const
{
    const auto w = (float) frameWidth;
    const auto h = (float) frameHeight;
    // The flash is centred 35% of the way down and fades out at the bottom edge, so its radius is
    // 0.65 of the height.
    return radialGradient ({ 0.5f * w, 0.35f * h }, colourWithAlpha (0xFFFCF0, alpha), { 0.5f * w, h },
                           colourWithAlpha (0xFFF8DC, 0.0f));
}

float CanvasLight::flashAlpha() const
{
    return backdrop::flashAlpha (numPaintings, level);
}

bool CanvasLight::hasGodRays() const noexcept
{
    return glow >= 0.01f;
}

juce::Path CanvasLight::godRayShape (int index) const
{
    const auto cx = 0.5f * (float) frameWidth;
    const auto length = 1.6f * (float) frameHeight;
    // The apex lies 15 canvas units above the top edge, so the rays fan in from outside the frame.
    const auto apexY = godRayApexY * frameScale;
    const juce::Point<float> apex (cx, apexY);

    // For index 6 of 12, t is 0.5 and theta is 0: that ray points straight down.
    const auto t = (float) index / (float) numGodRays;
    // Angles are measured from straight down, positive toward +x.
    const auto theta = 1.2f * pi * t - 0.6f * pi;
    const juce::Point<float> end (cx + length * std::sin (theta), apexY + length * std::cos (theta));
    // The half-width is largest mid-fan, going from 1.25% of the length at t 0 to 4% at t 0.5.
    const auto halfWidth = 0.5f * (0.025f + 0.055f * std::sin (pi * t)) * length;
    // across is perpendicular to the ray's direction (sin, cos), so the far edge is centred on
    // end.
    const juce::Point<float> across (halfWidth * std::cos (theta), -halfWidth * std::sin (theta));

    juce::Path ray;
    ray.addTriangle (apex, end + across, end - across);
    return ray;
}

juce::ColourGradient CanvasLight::godRayGradient (int index) const
{
    const auto cx = 0.5f * (float) frameWidth;
    const auto length = 1.6f * (float) frameHeight;
    const auto apexY = godRayApexY * frameScale;
    const auto baseAlpha = 0.07f * glow;
    // flicker scales every ray between 0.6 and 1.0. pulse ranges from 0.2 to 1.0 and is offset by
    // t, so neighbouring rays brighten at different times.
    const auto flicker = 0.8f + 0.2f * std::sin (rayPhase);

    const auto t = (float) index / (float) numGodRays;
    const auto theta = 1.2f * pi * t - 0.6f * pi;
    const auto pulse = 0.6f + 0.4f * std::sin (1.3f * rayPhase + twoPi * t);
    const juce::Point<float> apex (cx, apexY);
    const juce::Point<float> end (cx + length * std::sin (theta), apexY + length * std::cos (theta));

    return juce::ColourGradient (colourWithAlpha (0xFFF8D2, pulse * baseAlpha * flicker), apex,
                                 colourWithAlpha (0xFFF0B4, 0.0f), end, false);
}

std::vector<CanvasLight::SourceLayer> CanvasLight::lightSourceLayers() const
{
    const auto cx = 0.5f * (float) frameWidth;
    // The light source is sized in design units, not in canvas widths.
    const auto unit = frameScale;
    const juce::Point<float> centre (cx, 0.0f);

    auto layer = [&] (float radius, float rimFactor, float topFactor, juce::Colour centreColour, juce::Colour rimColour)
    {
        // Each ellipse is a circle of the given radius centred horizontally on cx, with its top
        // topFactor radii above the frame's top edge. The gradient runs from the top-edge centre
        // to rimFactor radii below it.
        return SourceLayer { { cx - radius, -topFactor * radius, 2.0f * radius, 2.0f * radius },
                             radialGradient (centre, centreColour, { cx, rimFactor * radius }, rimColour) };
    };

    std::vector<SourceLayer> layers;
    const auto haloRadius = (65.0f + 130.0f * glow) * unit;
    layers.push_back (layer (haloRadius, 2.2f, 0.5f, colourWithAlpha (0xFFFCE6, 0.03f + 0.16f * glow),
                             colourWithAlpha (0xFFF8D2, 0.0f)));

    // Below a glow of 0.02, only the faint halo is drawn.
    if (glow < 0.02f)
        return layers;

    const auto glowRadius = (22.0f + 42.0f * glow) * unit;
    layers.push_back (
        layer (glowRadius, 2.5f, 0.5f, colourWithAlpha (0xFFFFF5, 0.45f * glow), colourWithAlpha (0xFFF2C8, 0.0f)));

    const auto coreRadius = (6.0f + 11.0f * glow) * unit;
    // The core twinkles by up to 12% with the ray phase, at a different rate from the rays.
    const auto coreAlpha = 0.92f * glow * (0.88f + 0.12f * std::sin (1.9f * rayPhase));
    layers.push_back (
        layer (coreRadius, 3.2f, 0.35f, colourWithAlpha (0xFFFFFF, coreAlpha), colourWithAlpha (0xFFFFFF, 0.0f)));
    return layers;
}
} // namespace backdrop
