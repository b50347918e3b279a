#pragma once

#include "ui/canvas/CanvasLight.h"

#include <juce_graphics/juce_graphics.h>

// The canvas's light drawn the plain way, layer by layer with juce::Graphics
// in frame pixels: what the one-pass frame composition must reproduce
// exactly. Used only to check the composed frames.
namespace ReferenceCanvas
{
// The wash, the tint and, between paintings, the flash.
inline void drawLightTexture (juce::Graphics& g, const backdrop::CanvasLight& light)
{
    const juce::Rectangle<int> area (light.frameWidth, light.frameHeight);

    g.setGradientFill (light.washGradient());
    g.fillRect (area);

    g.setColour (juce::Colour (backdrop::CanvasLight::tintColour));
    g.fillRect (area);

    if (light.hasFlash())
    {
        g.setGradientFill (light.flashGradient (light.flashAlpha()));
        g.fillRect (area);
    }
}

inline void drawGodRays (juce::Graphics& g, const backdrop::CanvasLight& light)
{
    if (! light.hasGodRays())
        return;

    for (int i = 0; i < backdrop::CanvasLight::numGodRays; ++i)
    {
        g.setGradientFill (light.godRayGradient (i));
        g.fillPath (light.godRayShape (i));
    }
}

inline void drawLightSource (juce::Graphics& g, const backdrop::CanvasLight& light)
{
    for (const auto& layer : light.lightSourceLayers())
    {
        g.setGradientFill (layer.gradient);
        g.fillEllipse (layer.ellipse);
    }
}

// All of the light, in the order the canvas lays it over its paintings.
inline void drawLight (juce::Graphics& g, const backdrop::CanvasLight& light)
{
    drawLightTexture (g, light);
    drawGodRays (g, light);
    drawLightSource (g, light);
}
} // namespace ReferenceCanvas
