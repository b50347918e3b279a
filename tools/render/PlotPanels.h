#pragma once

#include "ui/Palette.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>

// What every panel of a render's picture shares: the palette, the mapping
// from data to pixels, the frame and the ticks.
namespace Plot::Panels
{
namespace Colours
{
const juce::Colour background = Palette::editorBackground;
const juce::Colour panel = Palette::menuBackground;
const juce::Colour frame { 0x668c6c28u };
const juce::Colour grid { 0x1f8c6c28u };
const juce::Colour axisText { 0xb38c6c28u };
const juce::Colour title = Palette::titleText;
const juce::Colour text = Palette::goldText;
const juce::Colour input { 0xff8269b9u };
const juce::Colour output = Palette::goldText;
const juce::Colour broadband = Palette::pointerCentre;
} // namespace Colours

constexpr float minimumDb = -120.0f;

// Maps data to a panel's pixels.
struct Axes
{
    juce::Rectangle<float> area;
    double x0, x1, y0, y1; // data at the left, right, bottom and top edges
    bool logX = false;

    float x (double value) const
    {
        const auto fraction = logX ? std::log (value / x0) / std::log (x1 / x0) : (value - x0) / (x1 - x0);
        return area.getX() + static_cast<float> (fraction) * area.getWidth();
    }
    float y (double value) const
    {
        const auto fraction = std::clamp ((value - y0) / (y1 - y0), 0.0, 1.0);
        return area.getBottom() - static_cast<float> (fraction) * area.getHeight();
    }
};

juce::Font serif (float height, int style = juce::Font::plain);

// The panel's background and border, with its heading above it.
void drawFrame (juce::Graphics&, const Axes&, const juce::String& heading);

// Grid lines and labels every step along the vertical axis.
void drawYTicks (juce::Graphics&, const Axes&, double step, const juce::String& unit);

// Grid lines and labels along a time axis, at a step that gives four or more.
void drawTimeTicks (juce::Graphics&, const Axes&);
} // namespace Plot::Panels
