// The EQ panel's painting: grid, response curve, handles and their labels.
// Interaction and layout are in EQPanel.cpp.

#include "ui/EQPanel.h"

#include "ui/CornerResizer.h"
#include "ui/EditorFonts.h"

namespace
{
namespace Colours
{
const juce::Colour background { 0xFF100C18u };
const juce::Colour border { 0x408C6C28u };
const juce::Colour grid { 0x148C6C28u };
const juce::Colour zeroLine { 0x338C6C28u };
const juce::Colour area { 0x14D4B86Au };
const juce::Colour curve { 0xB2D4B86Au };
const juce::Colour passHandle { 0xFFC8A03Cu };
const juce::Colour bellHandle { 0xFFDCB450u };
const juce::Colour handleLabel { 0xE6D7B248u };
const juce::Colour scrollHint { 0x80D7B248u };
const juce::Colour axisLabel { 0xFFB99641u }; // over 6 : 1 on the background
} // namespace Colours

const juce::String scrollHintText { "Use scroll to adjust Q" };
} // namespace

// Grid line positions come from the float size through verticalGridLines and horizontalGridLines,
// but each line's length uses the integer component size. Lines are one-unit filled rectangles.
// The 0 dB line is drawn last, at the truncated mid-height (a height of 201 gives y 100), so it
// sits over the grid.
void EQPanel::paintGrid (juce::Graphics& g, float w, float h) const
{
    const auto width = getWidth();
    const auto height = getHeight();

    g.setColour (Colours::grid);
    for (const auto x : verticalGridLines (w))
        g.fillRect (x, 0, 1, height);
    for (const auto y : horizontalGridLines (h))
        g.fillRect (0, y, width, 1);

    g.setColour (Colours::zeroLine);
    g.fillRect (0, static_cast<int> (h / 2.0f), width, 1);
}

// Each magnitude becomes decibels, floored at -60, with zero or negative magnitudes taken as -60.
// The ±18 dB window then maps to a fraction clamped to 0..1, so anything below -18 dB rides the
// bottom edge. For example, magnitude 2 gives 6.02 dB, fraction (6.02 + 18) / 36 = 0.667, and y =
// 100 on a 300-high panel; magnitude 1 gives the middle.
void EQPanel::paintCurve (juce::Graphics& g, float w, float h) const
{
    juce::Path curve;

    for (size_t i = 0; i < magnitudes.size(); ++i)
    {
        const auto magnitude = magnitudes[i];
        const auto decibels = magnitude > 0.0f ? juce::jmax (-60.0f, 20.0f * std::log10 (magnitude)) : -60.0f;
        const auto fraction = juce::jlimit (0.0f, 1.0f, (decibels + displayRangeDb) / (2.0f * displayRangeDb));
        const juce::Point<float> point { xForFrequency (frequencies[i], w), h * (1.0f - fraction) };

        if (i == 0)
            curve.startNewSubPath (point);
        else
            curve.lineTo (point);
    }

    // The fill path copies the curve and closes it along the 0 dB line through the right and left
    // edges, shading the region between the curve and that line.
    auto area = curve;
    area.lineTo (w, h / 2.0f);
    area.lineTo (0.0f, h / 2.0f);
    area.closeSubPath();
    g.setColour (Colours::area);
    g.fillPath (area);

    g.setColour (Colours::curve);
    g.strokePath (curve, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

float EQPanel::handleRadius (int band) const
{
    return radiusOfHandle (band, dragBand);
}

// A handle is drawn larger (10 rather than 8) only while it is the dragged band; with noBand
// dragged every handle gets 8.
float EQPanel::radiusOfHandle (int band, int draggedBand)
{
    return draggedBand == band ? 10.0f : 8.0f;
}

// Any band outside the three handles gives an empty string.
juce::String EQPanel::labelText (int band, const HandleValues& values)
{
    switch (band)
    {
        case highPassBand:
            return highPassLabel (values.highPass);
        case bellBand:
            return bellLabel (values.bellFrequency, values.bellGain, values.bellQ);
        case lowPassBand:
            return lowPassLabel (values.lowPass);
        default:
            return {};
    }
}

juce::String EQPanel::handleLabelText (int band) const
{
    return labelText (band, handleValues());
}

// The font grows so it keeps at least 9 physical pixels. At scale 0.5 it is 9 / 0.5 = 18. At scale
// 1 it stays 13, and the switch point is 9 / 13 ≈ 0.69. Scales are floored at 0.01 so zero never
// divides.
float EQPanel::axisFontHeightAt (float physicalScale)
{
    return juce::jmax (designAxisFontHeight, minimumAxisTextPixels / juce::jmax (0.01f, physicalScale));
}

float EQPanel::axisFontHeight() const
{
    return axisFontHeightAt (juce::Component::getApproximateScaleFactorForComponent (this));
}

// Recomputed from the current parameters, hover and drag on every call, and paintTexts calls it
// once per paint.
EQLabelPlacement::Placement EQPanel::labelPlacement() const
{
    return EQLabelPlacement::place (labelInput (static_cast<float> (getWidth()), static_cast<float> (getHeight()),
                                                handleValues(), hoverBell, dragBand, spectrum != nullptr,
                                                axisFontHeight()));
}

// Gives one box per labelled spectrum level, with the text's width rounded up and the axis label
// height scaled by fontHeight / 13 and rounded up. Each box sits at the left margin with its
// bottom one unit above its level's line. labelInput and paintTexts both use it with the same font
// height, so the boxes kept clear are the ones drawn.
std::array<juce::Rectangle<float>, 3> EQPanel::spectrumScaleLabelAreas (float h, float fontHeight)
{
    const auto font = EditorFonts::georgia (fontHeight, juce::Font::plain);
    const auto boxHeight = std::ceil (fontHeight * EQLabelPlacement::axisLabelHeight / designAxisFontHeight);
    std::array<juce::Rectangle<float>, 3> areas;
    for (size_t i = 0; i < areas.size(); ++i)
    {
        const auto level = SpectrumView::labelledLevelsDb[i];
        const auto width = std::ceil (font.getStringWidthFloat (SpectrumView::labelText (level)));
        const auto bottom = SpectrumView::yForLevel (level, h) - 1.0f; // just above its grid line
        areas[i] = { EQLabelPlacement::edgeMargin, bottom - boxHeight, width, boxHeight };
    }
    return areas;
}

// Static and driven only by its arguments, so the placement can be worked out for any size and
// state without a live component.
EQLabelPlacement::Input EQPanel::labelInput (float w, float h, const HandleValues& values, bool bellHovered,
                                             int draggedBand, bool spectrumShown, float axisFontHeight)
{
    // Must match the font paintTexts draws handle labels in, or the measured widths would not fit
    // the drawn text.
    const auto labelFont = EditorFonts::georgia (16.0f, juce::Font::bold);

    EQLabelPlacement::Input input;
    input.panel = { w, h };
    for (int band = highPassBand; band <= lowPassBand; ++band)
    {
        auto& label = input.handles[static_cast<size_t> (band)];
        // The pass-filter labels are always shown, the bell's only while hovered; a hidden label
        // gets zero width.
        label.shown = band != bellBand || bellHovered;
        label.handleCentre = handlePosition (band, values, w, h);
        label.handleRadius = radiusOfHandle (band, draggedBand);
        label.textWidth = label.shown ? labelFont.getStringWidthFloat (labelText (band, values)) : 0.0f;
        // Pass labels always go above their handle; the bell's side depends on its handle's height
        // in the panel.
        label.above = band != bellBand || EQLabelPlacement::bellLabelAbove (label.handleCentre.y, h);
    }

    input.axisLabelCentres = { xForFrequency (100.0f, w), xForFrequency (1000.0f, w), xForFrequency (10000.0f, w) };
    // The box grows with the font from the design's 12 for 13.
    const auto axisFont = EditorFonts::georgia (axisFontHeight, juce::Font::plain);
    input.axisTextHeight = std::ceil (axisFontHeight * EQLabelPlacement::axisLabelHeight / designAxisFontHeight);
    // One width, measured on "10k" plus a gap on each side, is used for all three axis labels.
    input.axisTextWidth = std::ceil (axisFont.getStringWidthFloat ("10k")) + 2.0f * EQLabelPlacement::gap;
    input.hintShown = bellHovered;
    // Measured in the same 15-unit italic that paintTexts uses for the hint.
    input.hintTextWidth = EditorFonts::georgia (15.0f, juce::Font::italic).getStringWidthFloat (scrollHintText);
    // The window's corner resizer sits over this corner.
    input.keepClear.push_back ({ w - CornerResizer::largestDesignSize, h - CornerResizer::largestDesignSize,
                                 CornerResizer::largestDesignSize, CornerResizer::largestDesignSize });
    // The spectrum's dBFS labels are kept clear only when a spectrum is drawn.
    if (spectrumShown)
        for (const auto& area : spectrumScaleLabelAreas (h, axisFontHeight))
            input.keepClear.push_back (area);
    return input;
}

// Draws a translucent halo of diameter 3r, then a solid disc of diameter 2r. A dragged handle
// shows 30 and 20 units across.
void EQPanel::paintHandle (juce::Graphics& g, int band) const
{
    const auto centre = getHandlePosition (band);
    const auto colour = band == bellBand ? Colours::bellHandle : Colours::passHandle;
    const auto r = handleRadius (band);

    g.setColour (colour.withAlpha (static_cast<juce::uint8> (0x40)));
    g.fillEllipse (juce::Rectangle<float> (3.0f * r, 3.0f * r).withCentre (centre));
    g.setColour (colour);
    g.fillEllipse (juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (centre));
}

// Handle label areas are optional, and a band without one (such as the unhovered bell) is skipped.
void EQPanel::paintTexts (juce::Graphics& g) const
{
    const auto placement = labelPlacement();

    g.setFont (EditorFonts::georgia (16.0f, juce::Font::bold));
    g.setColour (Colours::handleLabel);
    for (int band = highPassBand; band <= lowPassBand; ++band)
        if (const auto& area = placement.handleLabels[static_cast<size_t> (band)])
            g.drawText (handleLabelText (band), *area, juce::Justification::centred, false);

    if (placement.hint)
    {
        g.setFont (EditorFonts::georgia (15.0f, juce::Font::italic));
        g.setColour (Colours::scrollHint);
        g.drawText (scrollHintText, *placement.hint, juce::Justification::centred, false);
    }

    g.setFont (EditorFonts::georgia (axisFontHeight(), juce::Font::plain));
    g.setColour (Colours::axisLabel);
    // Ordered like axisLabelCentres in labelInput: 100 Hz, 1 kHz, 10 kHz.
    const char* axisTexts[] { "100", "1k", "10k" };
    for (size_t i = 0; i < placement.axisLabels.size(); ++i)
        g.drawText (axisTexts[i], placement.axisLabels[i], juce::Justification::centred, false);

    // The spectrum's own scale, at the left edge.
    if (spectrum != nullptr)
    {
        const auto areas = spectrumScaleLabelAreas (static_cast<float> (getHeight()), axisFontHeight());
        for (size_t i = 0; i < areas.size(); ++i)
            g.drawText (SpectrumView::labelText (SpectrumView::labelledLevelsDb[i]), areas[i],
                        juce::Justification::centredLeft, false);
    }
}

// Layers are drawn back to front: background, border, grid, spectrum, curve, handles, then texts
// over everything.
void EQPanel::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    g.setColour (Colours::background);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 8.0f);
    g.setColour (Colours::border);
    // The border is inset half a unit so its one-unit stroke lies inside the panel. jmax keeps the
    // size non-negative on an empty panel.
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), 8.0f, 1.0f);

    paintGrid (g, w, h);
    if (spectrum != nullptr)
        spectrum->paint (g, w, h);
    paintCurve (g, w, h);

    for (int band = highPassBand; band <= lowPassBand; ++band)
        paintHandle (g, band);

    paintTexts (g);
}
