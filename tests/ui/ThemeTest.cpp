/*
 * Renders the editor in a headless window and checks its colours by sampling pixels. It covers the
 * tooltip's fill and gold text, the value editor's outline, and the contrast of every knob's focus
 * ring on the lightest and darkest backdrops. It also checks that the equaliser's axis labels are
 * legible at the smallest size, and that the bell's label and hint go when the pointer leaves.
 * Contrast uses relative luminance from linearised sRGB channels, and the fixture settles the
 * animated backdrop by running its timers before any snapshot.
 */
#include "core/Parameters.h"
#include "core/PluginProcessor.h"
#include "tests/support/HeadlessWindow.h"
#include "ui/Palette.h"
#include "ui/PluginEditor.h"
#include "ui/RotaryKnob.h"

#include <gtest/gtest.h>

#include <cmath>

using KnobLayout::Knob;

namespace
{
// WCAG's relative luminance and contrast ratio.
double luminance (juce::Colour c)
{
    const auto linear = [] (float v)
    {
        // Channel values at or below 0.04045 are scaled linearly; above that, the gamma curve is
        // undone with exponent 2.4.
        return v <= 0.04045f ? v / 12.92 : std::pow ((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear (c.getFloatRed()) + 0.7152 * linear (c.getFloatGreen()) + 0.0722 * linear (c.getFloatBlue());
}

double contrast (juce::Colour a, juce::Colour b)
{
    const auto la = luminance (a), lb = luminance (b);
    // The 0.05 offsets keep the ratio finite. White against black gives 1.05 / 0.05 = 21, and
    // identical colours give 1.
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}

bool isGold (juce::Colour c)
{
    // A pixel counts as gold when red exceeds 120 and beats blue by more than 60, e.g. (200, 160,
    // 100).
    return c.getRed() > 120 && c.getRed() > c.getBlue() + 60;
}

struct Theme : testing::Test
{
    // Built in declaration order, so the panel reference and the window are taken from an already
    // constructed editor.
    LumivelleProcessor processor;
    LumivelleEditor editor { processor };
    MainPanel& panel = editor.getMainPanel();
    HeadlessWindow window { editor };

    void setParameter (const char* id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // The backdrop at rest at the level the decay gives.
    void settleBackdropAtDecay (float seconds)
    {
        // The decay is set through the fly parameter, in seconds.
        setParameter (ParameterIDs::fly, seconds);
        panel.getCanvas().waitForPaintings();
        panel.timerCallback();
        // Canvas ticks run until its timer stops, capped at 5000 so a timer that never stops
        // cannot hang the test.
        for (int i = 0; i < 5000 && panel.getCanvas().isTimerRunning(); ++i)
            panel.getCanvas().timerCallback();
    }

    // Includes child components, at scale 1, so image pixels match editor pixels.
    juce::Image snapshot() { return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f); }
};
} // namespace

TEST_F (Theme, TooltipsWearThePanelsColoursAndSerif)
{
    juce::TooltipWindow* tooltips = nullptr;
    // The tooltip window is looked up among the editor's children; if there are several, the last
    // match wins.
    for (auto* child : editor.getChildren())
        if (auto* t = dynamic_cast<juce::TooltipWindow*> (child))
            tooltips = t;
    ASSERT_NE (tooltips, nullptr);

    const juce::String tip { "Lumivelle: open the online manual" };
    // The position is given in editor coordinates and converted to screen coordinates for
    // displayTip.
    tooltips->displayTip (editor.localPointToGlobal (juce::Point<int> (700, 560)), tip);
    ASSERT_TRUE (tooltips->isVisible());
    EXPECT_TRUE (editor.getLocalBounds().contains (tooltips->getBounds())) << tooltips->getBounds().toString();
    // The window must be at least as wide as the tip measured in the look-and-feel's tooltip font.
    EXPECT_GE (tooltips->getWidth(), (int) LumivelleLookAndFeel::tooltipFont().getStringWidthFloat (tip));

    const auto image = tooltips->createComponentSnapshot (tooltips->getLocalBounds());
    // A point six pixels in from the left edge, at mid-height, is taken as the fill.
    const auto background = image.getPixelAt (6, image.getHeight() / 2);
    EXPECT_NEAR (background.getRed(), Palette::tooltipFill.getRed(), 3);
    EXPECT_NEAR (background.getBlue(), Palette::tooltipFill.getBlue(), 3);
    int gold = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            gold += isGold (image.getPixelAt (x, y)) ? 1 : 0;
    EXPECT_GT (gold, 40) << "gold text";
    tooltips->hideTip();
}

TEST_F (Theme, TheValueEditorsOutlineIsTheDesignsGoldWhileItHasTheFocus)
{
    auto& mix = panel.getKnob (Knob::mix);
    const auto readout = KnobLayout::readoutHitArea (Knob::mix, mix.getBounds()).getCentre();
    // Two clicks on the readout's centre. The point is converted from panel to knob coordinates by
    // subtracting the knob's position.
    window.clickOn (mix, readout - mix.getPosition().toFloat(), 2);
    auto* field = panel.getValueEditor();
    ASSERT_NE (field, nullptr);
    ASSERT_TRUE (field->hasKeyboardFocus (false));

    const auto image = field->createComponentSnapshot (field->getLocalBounds());
    // The outline colour composited over the field background, as the edge pixels should show it.
    const auto expected = Palette::fieldBackground.overlaidWith (Palette::valueEditorOutline);
    const auto w = image.getWidth(), h = image.getHeight();
    // The midpoints of the four edges.
    for (auto [x, y] :
         { std::pair { 0, h / 2 }, std::pair { w - 1, h / 2 }, std::pair { w / 2, 0 }, std::pair { w / 2, h - 1 } })
    {
        const auto p = image.getPixelAt (x, y);
        EXPECT_NEAR (p.getRed(), expected.getRed(), 3) << x << ", " << y;
        EXPECT_NEAR (p.getGreen(), expected.getGreen(), 3) << x << ", " << y;
        EXPECT_NEAR (p.getBlue(), expected.getBlue(), 3) << x << ", " << y;
    }
}

// On the lightest backdrop (the first painting's pale clouds) and the
// darkest (the fourth's saturated gold), every knob's ring stands out from
// what lies just outside and just inside it by at least 3 : 1 all round.
TEST_F (Theme, FocusRingsStandOutOnTheLightestAndDarkestBackdrops)
{
    editor.setSize (980, 720); // design units are pixels
    for (const auto decay : { 0.3f, 12.0f })
    {
        settleBackdropAtDecay (decay);
        // With focus on the EQ button, no knob ring appears in the unfocused reference snapshot.
        panel.getPresetBar().getEQButton().grabKeyboardFocus();
        const auto unfocused = snapshot();

        for (auto k : KnobLayout::allKnobs)
        {
            auto& knob = panel.getKnob (k);
            knob.grabKeyboardFocus();
            const auto focused = snapshot();
            const auto ring = RotaryKnob::focusRingArea (knob.getLocalBounds());
            const auto centre = editor.getLocalPoint (&knob, ring.getCentre());
            const auto radius = 0.5f * ring.getWidth() - 1.0f; // the ring's path

            double weakest = 100.0;
            // Samples every 10 degrees, 36 in all; the weakest sample sets the knob's result.
            for (int degrees = 0; degrees < 360; degrees += 10)
            {
                const auto angle = juce::degreesToRadians ((float) degrees);
                const auto at = [&] (const juce::Image& image, float r)
                {
                    // sin and -cos put 0 degrees at the top and run clockwise in screen
                    // coordinates.
                    const auto p = centre + juce::Point<float> (std::sin (angle), -std::cos (angle)) * r;
                    return image.getPixelAt (juce::roundToInt (p.x), juce::roundToInt (p.y));
                };
                // Some part of the ring against each neighbour: the gold
                // against dark, the halo against light.
                double againstOutside = 1.0, againstInside = 1.0;
                // Eleven radii, from 2.5 pixels inside the path to 2.5 pixels outside; the best
                // contrast among them counts, so only some part of the ring must stand out.
                for (float r = radius - 2.5f; r <= radius + 2.5f; r += 0.5f)
                {
                    // Neighbours are read from the unfocused snapshot, 4.5 pixels beyond the path
                    // in each direction.
                    againstOutside =
                        std::max (againstOutside, contrast (at (focused, r), at (unfocused, radius + 4.5f)));
                    againstInside = std::max (againstInside, contrast (at (focused, r), at (unfocused, radius - 4.5f)));
                }
                weakest = std::min ({ weakest, againstOutside, againstInside });
            }
            EXPECT_GE (weakest, 3.0) << KnobLayout::caption (k) << " at decay " << decay;
        }
    }
}

TEST_F (Theme, AxisLabelsAreLegibleAtTheSmallestWindow)
{
    panel.onEQToggle (true);
    // The height follows the minimum width through the aspect ratio for the layout with the EQ
    // panel open.
    editor.setSize (LumivelleEditor::minimumWidth,
                    (int) (LumivelleEditor::minimumWidth / LumivelleEditor::aspectRatio (true)));
    auto& eq = *panel.getEQPanel();
    const auto image = snapshot();

    for (const auto& box : eq.labelPlacement().axisLabels)
    {
        // Each label's box in editor pixels, grown by one pixel so that its corner lies on
        // background.
        const auto area = editor.getLocalArea (&eq, box.getSmallestIntegerContainer()).expanded (1);
        const auto background = image.getPixelAt (area.getX(), area.getY());
        double strongest = 1.0;
        int inkRows = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
        {
            bool ink = false;
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = contrast (image.getPixelAt (x, y), background);
                strongest = std::max (strongest, c);
                // A row counts as ink when any of its pixels differs from the background by more
                // than 1.5 : 1.
                ink = ink || c > 1.5;
            }
            inkRows += ink ? 1 : 0;
        }
        EXPECT_GE (strongest, 4.5) << area.toString();
        // Digits and the k of a 9-pixel font stand about 6.5 pixels tall.
        EXPECT_GE (inkRows, 6) << area.toString();
    }
}

TEST_F (Theme, TheBellsLabelAndHintLeaveWithThePointer)
{
    panel.onEQToggle (true);
    auto& eq = *panel.getEQPanel();
    // Hovering the bell's handle must first show the hint.
    window.moveTo (eq, eq.getHandlePosition (EQPanel::bellBand));
    ASSERT_TRUE (eq.isBellHovered());
    ASSERT_TRUE (eq.labelPlacement().hint.has_value());

    // Out of the panel, onto the knobs.
    auto& mix = panel.getKnob (Knob::mix);
    // Moving onto a knob outside the panel must clear the hover, the hint and the bell handle's
    // label.
    window.moveTo (mix, mix.getLocalBounds().getCentre().toFloat());
    EXPECT_FALSE (eq.isBellHovered());
    EXPECT_FALSE (eq.labelPlacement().hint.has_value());
    EXPECT_FALSE (eq.labelPlacement().handleLabels[EQPanel::bellBand].has_value());
}
