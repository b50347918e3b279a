/*
 * Draws centred text with a glow: eight copies in the glow colour, each shifted one unit to a
 * neighbouring position, then the text itself in Palette::goldText on top. drawKnobLabel does the
 * same with Palette::labelGlow.
 */
#include "ui/GlowingText.h"

#include "ui/Palette.h"

#include <array>
#include <utility>

namespace
{
// Glow offsets around a text, in drawing order.
constexpr std::array<std::pair<float, float>, 8> glowOffsets { { { -1.0f, -1.0f },
                                                                 { -1.0f, 0.0f },
                                                                 { -1.0f, 1.0f },
                                                                 { 0.0f, -1.0f },
                                                                 { 0.0f, 1.0f },
                                                                 { 1.0f, -1.0f },
                                                                 { 1.0f, 0.0f },
                                                                 { 1.0f, 1.0f } } };

// No ellipsis is added when the text is wider than the area.
void drawCentred (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area)
{
    g.drawText (text, area, juce::Justification::centred, false);
}
} // namespace

void drawGlowingText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Colour glow)
{
    g.setColour (glow);
    // The shifted copies together form a one-unit outline around the glyphs; the gold pass comes
    // last so it covers their centres.
    for (const auto& [dx, dy] : glowOffsets)
        drawCentred (g, text, area.translated (dx, dy));

    g.setColour (Palette::goldText);
    drawCentred (g, text, area);
}

void drawKnobLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area)
{
    drawGlowingText (g, text, area, Palette::labelGlow);
}
