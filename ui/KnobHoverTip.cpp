/*
 * Holds the hover tip's state and draws it. show records the knob's component, which knob it is
 * and its tip text, and hide clears them. bounds measures the text in the tip font and hands that
 * width to KnobLayout to size and place the box. draw fills a shadowed, outlined rounded box at
 * those bounds and puts the glowing text on top.
 */
#include "ui/KnobHoverTip.h"

#include "ui/EditorFonts.h"
#include "ui/GlowingText.h"
#include "ui/Palette.h"

#include <cmath>

namespace
{
juce::Font tipFont()
{
    return EditorFonts::georgia (14.0f, juce::Font::bold);
}
} // namespace

void KnobHoverTip::show (const juce::Component& component, KnobLayout::Knob knobShown)
{
    knobComponent = &component;
    knob = knobShown;
    text = KnobLayout::tipText (knobShown);
}

void KnobHoverTip::hide()
{
    knobComponent = nullptr;
    text.clear();
}

juce::Rectangle<int> KnobHoverTip::bounds (int panelWidth) const
{
    if (! isShowing())
        return {};

    // Rounded up to whole pixels before tipBoxWidth pads or caps it.
    const auto textWidth = static_cast<int> (std::ceil (tipFont().getStringWidthFloat (text)));
    return KnobLayout::tipBoxBounds (knob, knobComponent->getBounds(), KnobLayout::tipBoxWidth (textWidth), panelWidth);
}

void KnobHoverTip::draw (juce::Graphics& g, int panelWidth) const
{
    if (! isShowing())
        return;

    const auto box = bounds (panelWidth).toFloat();

    g.setColour (Palette::tipShadow);
    g.fillRoundedRectangle (box.translated (0.0f, 2.0f), 6.0f);
    g.setColour (Palette::tipFill);
    g.fillRoundedRectangle (box, 6.0f);
    g.setColour (Palette::tipOutline);
    g.drawRoundedRectangle (box, 6.0f, 1.0f);

    g.setFont (tipFont());
    drawGlowingText (g, text, box, Palette::tipGlow);
}
