/*
 * Checks EQLabelPlacement::place. It takes the input that EQPanel::labelInput builds from a panel
 * size, handle values, the dragged band and the axis font. It returns rectangles for the axis
 * labels, the three handle labels and the hint. One test sweeps extreme settings over two panel
 * widths and checks that no rectangle leaves the panel, overlaps another or lets a handle label
 * enter a keep-clear area. Other tests check where the bell label and the hint go. The last paints
 * a real EQPanel and looks for gold pixels inside the rectangle given to the low-pass label.
 */
#include "core/Parameters.h"
#include "core/PluginProcessor.h"
#include "ui/EQPanel.h"
#include "ui/EQLabelPlacement.h"
#include "ui/PluginEditor.h"

#include <gtest/gtest.h>

namespace
{
using Values = EQPanel::HandleValues;

// A handle setting with a name that goes into every failure message.
struct Setting
{
    const char* what;
    // Read in order as high-pass frequency, bell frequency, bell gain, bell Q and low-pass
    // frequency, as the defaults row shows.
    Values values;
};

// The handles at the ends of their ranges and of the display, and on top
// of each other (high-pass 20..500 Hz, bell 80..8000 Hz, low-pass 20..20000 Hz).
const Setting extremeSettings[] {
    { "defaults", { 150.0f, 1000.0f, 0.0f, 1.0f, 8000.0f } },
    { "all at the low end, bell at the top", { 20.0f, 80.0f, 18.0f, 10.0f, 20.0f } },
    { "all at the low end, bell at the bottom", { 20.0f, 80.0f, -18.0f, 0.1f, 20.0f } },
    { "pass filters at the high end, bell at the top", { 500.0f, 8000.0f, 18.0f, 10.0f, 20000.0f } },
    { "pass filters at the high end, bell at the bottom", { 500.0f, 8000.0f, -18.0f, 10.0f, 20000.0f } },
    { "low-pass at 20 Hz, high-pass at 500 Hz", { 500.0f, 1000.0f, -12.0f, 1.0f, 20.0f } },
    { "all three at one point", { 500.0f, 500.0f, 0.0f, 1.0f, 500.0f } },
    { "bell just under the pass labels", { 300.0f, 300.0f, -2.0f, 1.0f, 300.0f } },
    { "bell just above the pass handles", { 300.0f, 300.0f, 2.0f, 1.0f, 300.0f } },
    { "bell under the 1k axis label", { 150.0f, 1000.0f, -18.0f, 2.5f, 8000.0f } },
    { "bell under the 100 axis label", { 150.0f, 100.0f, -12.0f, 2.5f, 100.0f } },
    { "bell at -9 dB", { 150.0f, 1000.0f, -9.0f, 1.0f, 8000.0f } },
    { "bell at the top right", { 500.0f, 8000.0f, 18.0f, 1.0f, 8000.0f } },
};

// Renders a rectangle as text for failure messages.
std::string describe (juce::Rectangle<float> r)
{
    return r.toString().toStdString();
}

// No text rectangle leaves the panel and none overlaps another.
void expectClearOf (const EQLabelPlacement::Placement& placement, juce::Rectangle<float> panel,
                    const std::string& context)
{
    // Each pair is checked once, since j starts after i.
    const auto all = EQLabelPlacement::allRectangles (placement);
    for (size_t i = 0; i < all.size(); ++i)
    {
        EXPECT_TRUE (panel.contains (all[i])) << context << ": " << describe (all[i]) << " leaves the panel";
        for (size_t j = i + 1; j < all.size(); ++j)
            EXPECT_FALSE (all[i].intersects (all[j]))
                << context << ": " << describe (all[i]) << " overlaps " << describe (all[j]);
    }
}
} // namespace

TEST (EQLabelPlacement, NoTextLeavesThePanelOrMeetsAnotherAtAnyExtreme)
{
    // The editor lays the panel out in design units at every window size
    // (972 x 196); the narrow panel checks the placement holds where the axis
    // labels leave no room for the hint on the bottom row.
    const juce::Rectangle<float> panels[] { { 972.0f, 196.0f }, { 482.0f, 196.0f } };

    // With the spectrum's scale, and the larger axis font of the smallest window.
    struct Texts
    {
        bool spectrum;
        float axisFont;
    };
    // The first pairs the design axis font with no spectrum scale; the second pairs the spectrum
    // scale with the font for half scale, the smallest window named above.
    const Texts texts[] { { false, EQPanel::designAxisFontHeight }, { true, EQPanel::axisFontHeightAt (0.5f) } };

    // 2 panels, 13 settings, 3 dragged states and 2 text setups give 156 placements.
    for (auto panel : panels)
        for (const auto& setting : extremeSettings)
            for (int dragged : { int (EQPanel::noBand), int (EQPanel::bellBand), int (EQPanel::lowPassBand) })
                for (const auto& t : texts)
                {
                    const auto input = EQPanel::labelInput (panel.getWidth(), panel.getHeight(), setting.values, true,
                                                            dragged, t.spectrum, t.axisFont);
                    const auto placement = EQLabelPlacement::place (input);
                    const auto context = std::string (setting.what) + " in " + describe (panel) + ", dragging "
                                         + std::to_string (dragged) + ", axis font " + std::to_string (t.axisFont);

                    expectClearOf (placement, panel, context);
                    // Handle labels must miss every keep-clear area; an absent label counts as
                    // clear.
                    for (const auto& area : input.keepClear)
                        for (const auto& label : placement.handleLabels)
                            EXPECT_FALSE (label && label->intersects (area)) << context;
                    // Even in the narrow panel, the hint and all three handle labels must be
                    // placed, each at least as wide as its measured text.
                    ASSERT_TRUE (placement.hint.has_value()) << context;
                    for (size_t band = 0; band < 3; ++band)
                    {
                        ASSERT_TRUE (placement.handleLabels[band].has_value()) << context << ", band " << band;
                        EXPECT_GE (placement.handleLabels[band]->getWidth(), input.handles[band].textWidth) << context;
                    }
                }
}

TEST (EQLabelPlacement, BellLabelSitsOnTheSideAwayFromTheBottomRows)
{
    // The switch is at exactly 0 dB: -0.1 dB puts the label above the handle, 0 dB puts it below.
    for (auto [gain, above] : { std::pair { -18.0f, true }, std::pair { -9.0f, true }, std::pair { -0.1f, true },
                                std::pair { 0.0f, false }, std::pair { 18.0f, false } })
    {
        // The pass filters sit at the two ends of the frequency range, away from the bell at 1
        // kHz.
        const Values values { 20.0f, 1000.0f, gain, 1.0f, 20000.0f };
        const auto input = EQPanel::labelInput (972.0f, 196.0f, values, true, EQPanel::noBand);
        // Dereferences the optional directly; the sweep above expects every handle label to be
        // present.
        const auto label = *EQLabelPlacement::place (input).handleLabels[EQPanel::bellBand];
        const auto handleY = input.handles[EQPanel::bellBand].handleCentre.y;

        // On either side there must be at least 8 units between the label's near edge and the
        // handle centre.
        if (above)
            EXPECT_LE (label.getBottom(), handleY - 8.0f) << "gain " << gain;
        else
            EXPECT_GE (label.getY(), handleY + 8.0f) << "gain " << gain;
    }
}

TEST (EQLabelPlacement, HintKeepsClearOfTheAxisLabelsAndTheResizerCorner)
{
    // Default values with the bell being dragged.
    const auto input = EQPanel::labelInput (972.0f, 196.0f, extremeSettings[0].values, true, EQPanel::bellBand);
    const auto placement = EQLabelPlacement::place (input);
    ASSERT_TRUE (placement.hint.has_value());

    // On the bottom row, between the "100" and "1k" labels.
    EXPECT_EQ (placement.hint->getY(), 196.0f - EQLabelPlacement::hintRowOffset);
    EXPECT_GE (placement.hint->getX(), placement.axisLabels[0].getRight());
    EXPECT_LE (placement.hint->getRight(), placement.axisLabels[1].getX());
    // Here every placed rectangle, not only the handle labels, must miss the keep-clear areas.
    for (const auto& corner : input.keepClear)
        for (const auto& r : EQLabelPlacement::allRectangles (placement))
            EXPECT_FALSE (r.intersects (corner)) << describe (r);
}

TEST (EQLabelPlacement, PanelPaintsItsLabelsWhereThePlacementPutsThem)
{
    // A full processor and editor, so the EQ panel is laid out the way the editor lays it out.
    LumivelleProcessor processor;
    LumivelleEditor editor (processor);
    // Shows the EQ panel by calling the main panel directly, without the preset bar's button.
    editor.getMainPanel().onEQToggle (true);

    // At both width limits the panel keeps the same bounds in design units, so placements computed
    // at 972 x 196 hold at any window size.
    for (auto width : { LumivelleEditor::minimumWidth, LumivelleEditor::maximumWidth })
    {
        editor.setSize (width, static_cast<int> (width / LumivelleEditor::aspectRatio (true)));
        auto* eq = editor.getMainPanel().getEQPanel();
        ASSERT_NE (eq, nullptr);
        EXPECT_EQ (eq->getBounds(), juce::Rectangle<int> (4, 722, 972, 196)) << "design units at width " << width;
    }

    auto& eq = *editor.getMainPanel().getEQPanel();
    auto* lowPass = processor.parameters.getParameter (ParameterIDs::eqLowPassFreq);
    // Normalised 1.0 is the top of the low-pass range, where the label must still keep edgeMargin
    // from the right edge.
    lowPass->setValueNotifyingHost (1.0f); // 20 kHz, at the right edge

    // Nothing else gold lies up there: the curve runs flat at the 0 dB line.
    juce::Image image (juce::Image::ARGB, eq.getWidth(), eq.getHeight(), true);
    {
        // The Graphics lives in its own scope, so drawing is finished before any pixel is read.
        juce::Graphics g (image);
        eq.paint (g);
    }
    const auto label = *eq.labelPlacement().handleLabels[EQPanel::lowPassBand];
    EXPECT_LE (label.getRight(), static_cast<float> (eq.getWidth()) - EQLabelPlacement::edgeMargin);

    int goldInLabel = 0;
    // Truncating the float edges can drop a partial pixel at each side; the check only needs more
    // than 40 gold-ish pixels.
    for (int y = (int) label.getY(); y < (int) label.getBottom(); ++y)
        for (int x = (int) label.getX(); x < (int) label.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            // A pixel counts as gold when red is above 150, green above 120 and blue below 110.
            goldInLabel += p.getRed() > 150 && p.getGreen() > 120 && p.getBlue() < 110 ? 1 : 0;
        }
    EXPECT_GT (goldInLabel, 40) << "\"20.0 kHz\" is drawn inside its rectangle";
}
