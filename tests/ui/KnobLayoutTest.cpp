/*
 * Tests the knob layout helpers at the 980 px design width. The checks cover the exact knob
 * rectangles, centring of the row on a narrower panel, tip box width and position, readout text
 * formatting, and whether the caption and readout sit inside the knob face. Most tests call
 * KnobLayout functions directly; only the first builds a full editor, to check that the panel
 * applies the layout.
 */
#include "core/PluginProcessor.h"
#include "ui/KnobLayout.h"
#include "ui/PluginEditor.h"

#include <gtest/gtest.h>

using KnobLayout::Knob;

namespace
{
struct NamedBounds
{
    Knob knob;
    juce::Rectangle<int> bounds;
};
} // namespace

TEST (KnobLayout, PanelPlacesTheKnobsAtDesignWidth)
{
    LumivelleProcessor processor;
    LumivelleEditor editor (processor);
    auto& panel = editor.getMainPanel();
    // ASSERT, because the expected rectangles only hold at a width of 980.
    ASSERT_EQ (panel.getWidth(), 980);

    // The six small knobs are 165 px wide, placed 153 px apart from x 25, so the row spans 930 px
    // and is centred: (980 - 930) / 2 = 25. Fly is 230 px and starts at 375, so its centre is 490,
    // half of 980.
    const NamedBounds expected[] = {
        { Knob::fly, { 375, 235, 230, 230 } },   { Knob::color, { 25, 489, 165, 165 } },
        { Knob::lift, { 178, 489, 165, 165 } },  { Knob::glow, { 331, 489, 165, 165 } },
        { Knob::width, { 484, 489, 165, 165 } }, { Knob::preDelay, { 637, 489, 165, 165 } },
        { Knob::mix, { 790, 489, 165, 165 } },
    };
    for (const auto& [knob, bounds] : expected)
        EXPECT_EQ (panel.getKnob (knob).getBounds(), bounds) << KnobLayout::caption (knob);
}

TEST (KnobLayout, NarrowPanelCentresTheRowWithTruncatingDivision)
{
    // (901 - 930) / 2 truncates toward zero to -14, not -15.
    EXPECT_EQ (KnobLayout::knobBounds (Knob::color, 901).getX(), -14);
    // Fly is centred on the panel: 901 / 2 = 450, minus half of its 230 px width.
    EXPECT_EQ (KnobLayout::knobBounds (Knob::fly, 901).getX(), 450 - 115);
}

TEST (KnobLayout, TipBoxWidthHasAFloorAndACap)
{
    // The box is the text width plus 30, but never less than 120 or more than 460: 91 gives 121,
    // 200 gives 230, and 430 or more gives 460.
    const std::pair<int, int> textToBox[] = { { 0, 120 },   { 89, 120 },  { 90, 120 },  { 91, 121 },
                                              { 200, 230 }, { 430, 460 }, { 431, 460 }, { 2000, 460 } };
    for (const auto& [text, box] : textToBox)
        EXPECT_EQ (KnobLayout::tipBoxWidth (text), box) << "text width " << text;
}

TEST (KnobLayout, TipBoxStaysInsideThePanelAndBesideItsKnob)
{
    struct Case
    {
        Knob knob;
        int boxWidth;
        juce::Rectangle<int> box;
    };
    const Case cases[] = {
        // Centred over the knob when there is room.
        { Knob::glow, 120, { 353, 457, 120, 28 } },
        // Pushed in from the left and right edges.
        { Knob::color, 460, { 6, 457, 460, 28 } },
        { Knob::mix, 460, { 514, 457, 460, 28 } },
        // The big knob's tip goes under its face: 235 + 115 + 82 + 10.
        { Knob::fly, 200, { 390, 442, 200, 28 } },
    };
    for (const auto& c : cases)
    {
        const auto knob = KnobLayout::knobBounds (c.knob, 980);
        const auto box = KnobLayout::tipBoxBounds (c.knob, knob, c.boxWidth, 980);
        EXPECT_EQ (box, c.box) << KnobLayout::caption (c.knob);
        // These bounds keep a 6 px margin from each edge of the 980 px panel.
        EXPECT_GE (box.getX(), 6);
        EXPECT_LE (box.getRight(), 974);
    }
}

TEST (KnobLayout, ReadoutTexts)
{
    struct Case
    {
        Knob knob;
        double value;
        const char* text;
    };
    const Case cases[] = {
        { Knob::fly, 4.0, "4.0s" }, { Knob::fly, 0.3, "0.3s" }, { Knob::preDelay, 41.0, "41.0 ms" },
        { Knob::mix, 99.6, "100" }, { Knob::mix, 42.0, "42" },  { Knob::lift, 30.2, "30" },
        { Knob::lift, 30.5, "30" }, { Knob::glow, 31.5, "32" }, { Knob::color, 0.0, "0" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (KnobLayout::readoutText (c.knob, c.value), juce::String (c.text))
            << KnobLayout::caption (c.knob) << " " << c.value;
}

TEST (KnobLayout, ReadoutAreasLieOnTheKnobFace)
{
    // Caption and readout must stay inside the face (radius 0.36 of the
    // knob), or they would print over the backdrop.
    for (auto knob : KnobLayout::allKnobs)
    {
        const auto bounds = KnobLayout::knobBounds (knob, 980);
        const auto centreY = static_cast<float> (bounds.getCentreY());
        // The width stands in for the diameter because every knob's bounds are square.
        const auto radius = 0.36f * static_cast<float> (bounds.getWidth());
        const auto caption = KnobLayout::captionArea (knob, bounds);
        const auto readout = KnobLayout::readoutArea (knob, bounds);

        EXPECT_GT (caption.getY(), centreY - radius) << KnobLayout::caption (knob);
        EXPECT_LT (readout.getBottom(), centreY + radius) << KnobLayout::caption (knob);
        EXPECT_LE (caption.getBottom(), readout.getY()) << KnobLayout::caption (knob);
        // The repaint area must cover the whole readout, so a value change redraws all of its
        // text.
        EXPECT_TRUE (KnobLayout::readoutRepaintArea (knob, bounds).toFloat().contains (readout))
            << KnobLayout::caption (knob);
    }
}
