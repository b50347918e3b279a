#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace backdrop
{
// The light laid over the paintings in one frame, in frame pixels: a warm
// wash, a tint, a flash between paintings, god rays and a light source. The
// frame compositor and a layer-by-layer drawing both take their shapes and
// colours from here, so the two cannot drift apart.
struct CanvasLight
{
    int frameWidth = 0, frameHeight = 0;
    float frameScale = 1.0f; // frame pixels per canvas unit
    int numPaintings = 0;
    float level = 0.0f, glow = 0.0f, rayPhase = 0.0f;

    static constexpr juce::uint32 tintColour = 0x0BFFF0C8;
    static constexpr int numGodRays = 12;

    juce::ColourGradient washGradient() const;
    juce::ColourGradient flashGradient (float alpha) const;
    // The flash's strength at this level; below 0.001 it is left out.
    float flashAlpha() const;
    bool hasFlash() const { return flashAlpha() > 0.001f; }

    bool hasGodRays() const noexcept;
    juce::Path godRayShape (int index) const;
    juce::ColourGradient godRayGradient (int index) const;

    // One layer of the light source: an ellipse filled with a radial gradient.
    struct SourceLayer
    {
        juce::Rectangle<float> ellipse;
        juce::ColourGradient gradient;
    };
    std::vector<SourceLayer> lightSourceLayers() const;
};
} // namespace backdrop
