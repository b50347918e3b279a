// What the main panel draws over its children: the title, the caption and
// readout on each knob's face, and the hover tip.

#include "ui/MainPanel.h"

#include "ui/EditorFonts.h"
#include "ui/GlowingText.h"
#include "ui/Palette.h"

#include <cmath>

using KnobLayout::Knob;

namespace
{
const juce::String titleText { "L U M I V E L L E" };
constexpr int titleImageWidth = 980;
constexpr int titleImageHeight = 80;
constexpr int titleTop = 32;

void drawCentred (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area)
{
    g.drawText (text, area, juce::Justification::centred, false);
}

// The title's heavier glow: 22 wide-glow draws, then 24 close-glow and 24
// outline draws around the main copy at (0, 8).
void drawTitle (juce::Graphics& g)
{
    const juce::Rectangle<float> line { 0.0f, 0.0f, static_cast<float> (titleImageWidth), 64.0f };
    auto drawAt = [&] (int dx, int dy)
    {
        drawCentred (g, titleText, line.translated (static_cast<float> (dx), static_cast<float> (dy)));
    };

    g.setFont (EditorFonts::georgia (52.0f));

    g.setColour (Palette::titleGlowOuter);
    for (int i = -5; i <= 5; ++i)
    {
        drawAt (i, 8);
        drawAt (0, 8 + i);
    }

    auto drawRing = [&]
    {
        for (int dx = -2; dx <= 2; ++dx)
            for (int dy = 6; dy <= 10; ++dy)
                if (dx != 0 || dy != 8)
                    drawAt (dx, dy);
    };

    g.setColour (Palette::titleGlowInner);
    drawRing();
    g.setColour (Palette::titleOutline);
    drawRing();

    g.setColour (Palette::titleText);
    drawAt (0, 8);
}
} // namespace

// The title is rendered in the physical pixels it is shown in, its top
// snapped to a whole pixel (the fraction goes into the image), so showing it
// is a plain copy at any window size and display density.
void MainPanel::renderTitleImage (float physicalScale)
{
    const auto top = static_cast<float> (titleTop) * physicalScale;
    titleImageTopPixel = static_cast<int> (std::floor (top));
    const auto offsetInImage = top - static_cast<float> (titleImageTopPixel);

    titleImage = juce::Image (
        juce::Image::ARGB, static_cast<int> (std::ceil (static_cast<float> (titleImageWidth) * physicalScale)),
        static_cast<int> (std::ceil (static_cast<float> (titleImageHeight) * physicalScale + offsetInImage)), true);
    titleImageScale = physicalScale;

    juce::Graphics imageGraphics (titleImage);
    imageGraphics.addTransform (juce::AffineTransform::scale (physicalScale).translated (0.0f, offsetInImage));
    drawTitle (imageGraphics);
}

void MainPanel::drawTitleImage (juce::Graphics& g) const
{
    if (titleImageScale == 1.0f)
        g.drawImageAt (titleImage, 0, titleTop);
    else
        g.drawImageTransformed (titleImage,
                                juce::AffineTransform::translation (0.0f, static_cast<float> (titleImageTopPixel))
                                    .scaled (1.0f / titleImageScale));
}

void MainPanel::drawKnobFace (juce::Graphics& g, Knob knob, float captionHeight, float readoutHeight)
{
    const auto& slider = getKnob (knob);
    const auto bounds = slider.getBounds();

    g.setFont (EditorFonts::georgia (captionHeight, juce::Font::bold));
    drawKnobLabel (g, KnobLayout::caption (knob), KnobLayout::captionArea (knob, bounds));

    // While the value is being typed, the field replaces the readout.
    if (valueEditor.isEditing (slider))
        return;

    const auto text = KnobLayout::readoutText (knob, slider.getValue());
    const auto area = KnobLayout::readoutArea (knob, bounds);
    g.setFont (EditorFonts::georgia (readoutHeight));
    g.setColour (Palette::readoutShadow);
    drawCentred (g, text, area.translated (0.0f, 1.0f));
    g.setColour (Palette::readoutText);
    drawCentred (g, text, area);
}

void MainPanel::paintOverChildren (juce::Graphics& g)
{
    // 71 text draws: done once per physical scale, then copied.
    const auto physicalScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (titleImage.isNull() || physicalScale != titleImageScale)
        renderTitleImage (physicalScale);
    drawTitleImage (g);

    drawKnobFace (g, Knob::fly, 28.0f, 19.0f);
    drawKnobFace (g, Knob::mix, 22.0f, 16.0f);
    for (auto knob : KnobLayout::smallKnobs)
        drawKnobFace (g, knob, 22.0f, 16.0f);

    hoverTip.draw (g, getWidth());
}
