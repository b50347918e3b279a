/*
 * Implements the drawing helpers that every panel of a render's picture shares: the serif font,
 * the filled and bordered frame with its heading, and grid lines with labels on the vertical and
 * time axes. Each helper reads only the Axes it is given and draws straight into the Graphics.
 * drawFrame fills the whole area, so it has to run before the tick helpers, or it paints over
 * their grid lines.
 */
#include "PlotPanels.h"

#include "ui/EditorFonts.h"

namespace Plot::Panels
{
juce::Font serif (float height, int style)
{
    return EditorFonts::georgia (height, style);
}

void drawFrame (juce::Graphics& g, const Axes& axes, const juce::String& heading)
{
    g.setColour (Colours::panel);
    g.fillRect (axes.area);
    g.setColour (Colours::frame);
    g.drawRect (axes.area, 1.0f);
    g.setColour (Colours::text);
    g.setFont (serif (18.0f, juce::Font::bold));
    // The heading sits 26 px above the panel's top edge in a 22 px strip, so a panel needs that
    // much room above it.
    g.drawText (heading, axes.area.translated (0.0f, -26.0f).withHeight (22.0f), juce::Justification::left, false);
}

void drawYTicks (juce::Graphics& g, const Axes& axes, double step, const juce::String& unit)
{
    g.setFont (serif (14.0f));
    // Starts at the first multiple of step at or above y0. The 1e-9 slack keeps the top value
    // despite rounding in the sums: y0 = -120, y1 = 0 and step 20 give seven lines, -120 to 0.
    // Labels have no decimals, and step must be positive or the loop never ends.
    for (auto value = std::ceil (axes.y0 / step) * step; value <= axes.y1 + 1e-9; value += step)
    {
        const auto y = axes.y (value);
        g.setColour (Colours::grid);
        g.drawHorizontalLine (static_cast<int> (y), axes.area.getX(), axes.area.getRight());
        g.setColour (Colours::axisText);
        g.drawText (juce::String (value, 0) + unit,
                    juce::Rectangle<float> (axes.area.getX() - 80.0f, y - 8.0f, 74.0f, 16.0f),
                    juce::Justification::right, false);
    }
}

void drawTimeTicks (juce::Graphics& g, const Axes& axes)
{
    const auto span = axes.x1 - axes.x0;
    // Keeps the largest step that still gives four or more ticks. A 3 s span takes 0.5 (six
    // ticks), because 1.0 gives only three; spans under 0.2 s keep 0.05.
    const double steps[] { 0.05, 0.1, 0.2, 0.5, 1.0, 2.0, 5.0, 10.0, 20.0, 50.0, 100.0 };
    auto step = steps[0];
    for (const auto s : steps)
        if (span / s >= 4.0)
            step = s;

    g.setFont (serif (14.0f));
    for (auto t = std::ceil (axes.x0 / step) * step; t <= axes.x1 + 1e-9; t += step)
    {
        const auto x = axes.x (t);
        g.setColour (Colours::grid);
        g.drawVerticalLine (static_cast<int> (x), axes.area.getY(), axes.area.getBottom());
        g.setColour (Colours::axisText);
        // Decimals follow the step: two for 0.05, one for 0.1 to 0.5, none from 1 s up.
        g.drawText (juce::String (t, step < 0.1 ? 2 : (step < 1.0 ? 1 : 0)) + " s",
                    juce::Rectangle<float> (x - 40.0f, axes.area.getBottom() + 4.0f, 80.0f, 16.0f),
                    juce::Justification::centred, false);
    }
}
} // namespace Plot::Panels
