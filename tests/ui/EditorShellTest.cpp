#include "core/Parameters.h"
#include "core/PluginProcessor.h"
#include "ui/Palette.h"
#include "ui/PluginEditor.h"
#include "UiTestSupport.h"
#include "tests/support/HeadlessWindow.h"

#include <gtest/gtest.h>

namespace
{
struct EditorFixture : testing::Test
{
    LumivelleProcessor processor;
    LumivelleEditor editor { processor };
    MainPanel& panel = editor.getMainPanel();

    void toggleEQ (bool show) { panel.onEQToggle (show); }
    juce::Rectangle<int> size() const { return { editor.getWidth(), editor.getHeight() }; }

    void setFly (float seconds)
    {
        auto* fly = processor.parameters.getParameter (ParameterIDs::fly);
        fly->setValueNotifyingHost (fly->convertTo0to1 (seconds));
    }
};

using Editor = EditorFixture;
} // namespace

TEST_F (Editor, OpensAt840By617WithTheEqualiserHidden)
{
    EXPECT_EQ (size(), juce::Rectangle<int> (840, 617));
    EXPECT_FALSE (editor.isEQPanelShown());
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 0, 980, 720));
    EXPECT_TRUE (editor.isResizable());
}

TEST_F (Editor, TogglingTheEqualiserReshapesWindowAndDesignSpace)
{
    struct Step
    {
        bool show;
        juce::Rectangle<int> window;
        int designHeight;
        int minHeight, maxHeight;
    };
    const Step steps[] = { { true, { 840, 788 }, 920, 459, 1839 }, { false, { 840, 617 }, 720, 360, 1440 } };

    for (const auto& step : steps)
    {
        toggleEQ (step.show);
        EXPECT_EQ (size(), step.window) << "show " << step.show;
        EXPECT_EQ (panel.getHeight(), step.designHeight);
        EXPECT_EQ (panel.isEQPanelVisible(), step.show);
        EXPECT_EQ (editor.getConstrainer()->getMinimumHeight(), step.minHeight);
        EXPECT_EQ (editor.getConstrainer()->getMaximumHeight(), step.maxHeight);
        EXPECT_DOUBLE_EQ (editor.getConstrainer()->getFixedAspectRatio(), LumivelleEditor::aspectRatio (step.show));
    }
}

TEST_F (Editor, ShowingTheEqualiserAtDesignWidthTruncatesTheHeight)
{
    editor.setSize (980, 720);
    toggleEQ (true);
    EXPECT_EQ (size(), juce::Rectangle<int> (980, 919));
}

TEST_F (Editor, RepeatedToggleChangesNothing)
{
    toggleEQ (true);
    // Off the aspect ratio on purpose: a second resize would snap it back.
    editor.setSize (1000, 900);
    toggleEQ (true);
    EXPECT_EQ (size(), juce::Rectangle<int> (1000, 900));
    EXPECT_TRUE (panel.isEQPanelVisible());
}

TEST_F (Editor, DesignSpaceScalesUniformlyWithTheWindowWidth)
{
    const std::pair<int, float> widthToScale[] = { { 1960, 2.0f }, { 490, 0.5f }, { 980, 1.0f } };
    for (const auto& [width, scale] : widthToScale)
    {
        editor.setSize (width, width * 720 / 980);
        EXPECT_EQ (panel.getTransform(), juce::AffineTransform::scale (scale)) << "width " << width;
        EXPECT_EQ (panel.getWidth(), 980);
    }
}

TEST_F (Editor, BackdropFollowsTheDecayParameterNotTheKnob)
{
    auto& canvas = panel.getCanvas();
    canvas.stopTimer();

    const std::pair<float, float> decayToLevel[] = { { 12.0f, 1.0f }, { 0.3f, 0.0f }, { 3.0f, 2.7f / 11.7f } };
    for (const auto& [decay, level] : decayToLevel)
    {
        setFly (decay);
        panel.timerCallback();
        EXPECT_NEAR (canvas.targetLevel, level, 1e-5f) << "decay " << decay;
        EXPECT_TRUE (canvas.isTimerRunning());
        canvas.stopTimer();
    }

    // An unchanged level does not wake the backdrop.
    panel.timerCallback();
    EXPECT_FALSE (canvas.isTimerRunning());
}

TEST_F (Editor, HoverTipShowsOnlyWhileTheKnobIsHovered)
{
    using KnobLayout::Knob;
    auto& color = panel.getKnob (Knob::color);
    auto& fly = panel.getKnob (Knob::fly);

    EXPECT_TRUE (panel.hoverTipBounds().isEmpty());

    panel.mouseEnter (uitest::mouseEventOn (color, color.getBounds().getCentre().toFloat()));
    EXPECT_FALSE (panel.hoverTipBounds().isEmpty());

    panel.mouseEnter (uitest::mouseEventOn (fly, fly.getBounds().getCentre().toFloat()));
    EXPECT_GT (panel.hoverTipBounds().getY(), fly.getBounds().getCentreY());

    // Leaving a knob that is not the hovered one keeps the tip.
    panel.mouseExit (uitest::mouseEventOn (color, color.getBounds().getCentre().toFloat()));
    EXPECT_FALSE (panel.hoverTipBounds().isEmpty());

    panel.mouseExit (uitest::mouseEventOn (fly, fly.getBounds().getCentre().toFloat()));
    EXPECT_TRUE (panel.hoverTipBounds().isEmpty());
}

TEST_F (Editor, EveryTipSitsBesideItsKnobInsideThePanel)
{
    using KnobLayout::Knob;
    for (auto knob : KnobLayout::allKnobs)
    {
        auto& slider = panel.getKnob (knob);
        panel.mouseEnter (uitest::mouseEventOn (slider, slider.getBounds().getCentre().toFloat()));
        const auto tip = panel.hoverTipBounds();
        const auto name = KnobLayout::caption (knob);

        EXPECT_GE (tip.getX(), 6) << name;
        EXPECT_LE (tip.getRight(), 974) << name;
        EXPECT_EQ (tip.getHeight(), 28) << name;
        if (knob == Knob::fly)
            EXPECT_GE (tip.getY(), slider.getBounds().getCentreY() + 82) << name; // below the face
        else
            EXPECT_LE (tip.getBottom(), slider.getY()) << name; // above the knob
    }

    // The two-arrow tips are the long ones.
    for (auto knob : { Knob::lift, Knob::glow })
    {
        auto& slider = panel.getKnob (knob);
        panel.mouseEnter (uitest::mouseEventOn (slider, slider.getBounds().getCentre().toFloat()));
        EXPECT_GT (panel.hoverTipBounds().getWidth(), 200) << KnobLayout::caption (knob);
    }
}

// What a window of the given width shows on a screen of the given density:
// the backdrop frame and the title are made for those pixels, not stretched.
TEST_F (Editor, CachedImagesMatchThePhysicalPixelsAtExtremeSizes)
{
    struct Case
    {
        int width;
        float displayScale;
        bool eq;
    };
    const Case cases[] {
        { 490, 1.0f, false }, { 490, 3.0f, true }, { 980, 2.0f, false }, { 1960, 1.0f, true }, { 1960, 1.5f, false }
    };
    panel.getCanvas().resizeRestMilliseconds = 0; // each size is final, not a step of a live resize

    for (const auto& c : cases)
    {
        toggleEQ (c.eq);
        editor.setSize (c.width, static_cast<int> (c.width / LumivelleEditor::aspectRatio (c.eq)));
        const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, c.displayScale);
        const auto physicalScale = static_cast<float> (c.width) / 980.0f * c.displayScale;
        const auto what =
            std::to_string (c.width) + " px at " + std::to_string (c.displayScale) + (c.eq ? " with EQ" : "");

        EXPECT_EQ (image.getWidth(), juce::roundToInt (static_cast<float> (c.width) * c.displayScale)) << what;
        const auto& frame = panel.getCanvas().frameCache;
        EXPECT_EQ (frame.getWidth(), juce::roundToInt (980.0f * physicalScale)) << what;
        EXPECT_EQ (frame.getHeight(), juce::roundToInt (720.0f * physicalScale)) << what;
        EXPECT_EQ (panel.getTitleImage().getWidth(), static_cast<int> (std::ceil (980.0f * physicalScale))) << what;
    }
}

// The grip grows with the window but never reaches the "?" button.
TEST_F (Editor, CornerResizerStaysClearOfTheManualButton)
{
    auto& manual = panel.getPresetBar().getManualButton();
    for (auto width : { 490, 600, 840, 980, 1400, 1960 })
    {
        editor.setSize (width, static_cast<int> (width / LumivelleEditor::aspectRatio (false)));
        auto* resizer = editor.getCornerResizer();
        ASSERT_NE (resizer, nullptr);
        const auto manualInEditor = editor.getLocalArea (&manual, manual.getLocalBounds().toFloat());

        EXPECT_EQ (resizer->getBounds().getBottomRight(), editor.getLocalBounds().getBottomRight()) << width;
        EXPECT_GE (resizer->getWidth(), CornerResizer::smallestSide) << width;
        EXPECT_FALSE (resizer->getBounds().toFloat().intersects (manualInEditor))
            << width << ": grip " << resizer->getBounds().toString() << ", ? " << manualInEditor.toString();
    }
}

TEST_F (Editor, PaintsHeadlessAtEveryScale)
{
    for (auto width : { 490, 980, 1960 })
    {
        editor.setSize (width, static_cast<int> (width / LumivelleEditor::aspectRatio (false)));
        const auto image = editor.createComponentSnapshot (editor.getLocalBounds());
        ASSERT_EQ (image.getWidth(), width);

        // The title's gold letters must be there, at every scale.
        const auto title = image.getClippedImage ({ width / 4, width * 40 / 980, width / 2, width * 64 / 980 });
        int goldPixels = 0;
        for (int y = 0; y < title.getHeight(); ++y)
            for (int x = 0; x < title.getWidth(); ++x)
            {
                const auto pixel = title.getPixelAt (x, y);
                goldPixels += pixel.getRed() > 150 && pixel.getBlue() < 120 ? 1 : 0;
            }
        EXPECT_GT (goldPixels, width / 4) << "width " << width;
    }
}

TEST_F (Editor, ManualButtonTooltipNamesTheProjectVersion)
{
    juce::TooltipWindow* tooltips = nullptr;
    for (auto* child : editor.getChildren())
        if (auto* window = dynamic_cast<juce::TooltipWindow*> (child))
            tooltips = window;
    ASSERT_NE (tooltips, nullptr) << "the editor shows no tooltips";

    // The window itself shows tips only to a foreground process, which a
    // headless test is not: read what it would show.
    const auto tip = panel.getPresetBar().getManualButton().getTooltip();
    EXPECT_TRUE (tip.contains ("Lumivelle " LUMIVELLE_PROJECT_VERSION)) << tip;
}

TEST (EditorOnADisplay, ShowingTheEqualiserKeepsTheWindowWithinTheUserArea)
{
    LumivelleProcessor processor;

    struct Case
    {
        juce::Rectangle<int> userArea; // a display less its task bar
        int width; // of the editor before the equaliser opens
        int windowTop;
    };
    const Case cases[] {
        { { 0, 0, 1024, 728 }, 490, 0 },     { { 0, 0, 1024, 728 }, 980, 0 },       { { 0, 0, 1920, 1040 }, 840, 60 },
        { { 0, 0, 1920, 1040 }, 1400, 0 },   { { 0, 0, 2560, 1560 }, 1960, 0 },     { { 0, 0, 3840, 2120 }, 1960, 100 },
        { { 0, 32, 1600, 1168 }, 1960, 32 }, { { 1920, 0, 1280, 984 }, 1200, 500 },
    };
    for (const auto& c : cases)
    {
        LumivelleEditor editor (processor);
        editor.findUserArea = [&c]
        {
            return c.userArea;
        };
        editor.setSize (c.width, c.width * 720 / 980);

        // Standing in for a host's window, which the editor cannot move.
        HeadlessWindow window (editor);
        window.setTopLeftPosition (c.userArea.getX() + 10, c.windowTop);
        editor.getMainPanel().onEQToggle (true);

        const auto bounds = editor.getScreenBounds();
        const auto context = c.userArea.toString() + " from " + juce::String (c.width);
        EXPECT_TRUE (c.userArea.contains (bounds) || editor.getWidth() == LumivelleEditor::minimumWidth)
            << context << ": " << bounds.toString();
        EXPECT_NEAR ((double) editor.getWidth() / editor.getHeight(), LumivelleEditor::aspectRatio (true), 0.01);
        EXPECT_LE (editor.getWidth(), c.width) << context;
        // As large as fits: one more unit of width would not.
        if (editor.getWidth() < c.width)
        {
            EXPECT_GT ((editor.getWidth() + 2) / LumivelleEditor::aspectRatio (true) + bounds.getY(),
                       c.userArea.getBottom())
                << context;
        }
        // Nor can a drag of the corner take it past the display.
        EXPECT_LE (editor.getConstrainer()->getMaximumHeight(), c.userArea.getHeight()) << context;

        editor.getMainPanel().onEQToggle (false);
        EXPECT_TRUE (c.userArea.contains (editor.getScreenBounds())) << context;
    }
}

TEST (EditorOnADisplay, TheStandalonesOwnWindowMovesUpRatherThanShrinkMore)
{
    LumivelleProcessor processor;
    LumivelleEditor editor (processor);
    const juce::Rectangle<int> userArea { 0, 0, 1600, 1160 };
    editor.findUserArea = [&userArea]
    {
        return userArea;
    };
    editor.setSize (1400, 1028);

    // Not on the desktop: its bounds stand for the screen's.
    juce::DocumentWindow window ("Lumivelle", juce::Colours::black, 0, false);
    window.setTitleBarHeight (26);
    window.setContentNonOwned (&editor, true);
    window.setTopLeftPosition (100, 120);
    editor.getMainPanel().onEQToggle (true);

    const auto frame = window.getHeight() - editor.getHeight();
    EXPECT_TRUE (userArea.contains (window.getBounds())) << window.getBounds().toString();
    EXPECT_EQ (editor.getWidth(), LumivelleEditor::widthThatFits (1400, LumivelleEditor::aspectRatio (true), userArea,
                                                                  { frame, 0, 0, 0 }, 0));
    EXPECT_GT (editor.getWidth(), 1150);
    window.clearContentComponent();
}

// Hosts that ignore the aspect ratio: the whole design shows, centred, and
// the window's rest is the editor's background.
TEST_F (Editor, AWindowOfAnyShapeShowsTheWholeDesign)
{
    const juce::Rectangle<int> windows[] = { { 1400, 700 }, { 900, 1000 }, { 1, 1 }, { 10000, 10000 }, { 840, 788 } };
    for (const auto eq : { false, true })
    {
        toggleEQ (eq);
        for (const auto& window : windows)
        {
            editor.setSize (window.getWidth(), window.getHeight());
            const auto shown = panel.getBoundsInParent().toFloat();
            const auto what = window.toString() + (eq ? " with EQ" : "");

            // Within a pixel: a window on the aspect ratio, truncated to
            // whole pixels, keeps the width's scale.
            EXPECT_TRUE (editor.getLocalBounds().toFloat().expanded (1.0f).contains (shown))
                << what << ": " << shown.toString();
            // As large as fits: one side meets the window's (within a pixel).
            EXPECT_TRUE (std::abs (shown.getWidth() - static_cast<float> (window.getWidth())) <= 1.0f
                         || std::abs (shown.getHeight() - static_cast<float> (window.getHeight())) <= 1.0f)
                << what << ": " << shown.toString();
            // Centred.
            EXPECT_NEAR (shown.getCentreX(), static_cast<float> (window.getWidth()) / 2.0f, 1.0f) << what;
            EXPECT_NEAR (shown.getCentreY(), static_cast<float> (window.getHeight()) / 2.0f, 1.0f) << what;
        }
    }

    // Outside the design, the editor's background.
    editor.setSize (1400, 700);
    const auto image = editor.createComponentSnapshot ({ 0, 0, 40, 700 });
    EXPECT_EQ (image.getPixelAt (5, 350).getARGB(), Palette::editorBackground.getARGB());
}

// The EQ toggle keeps the scale the design is shown at, even in a window of
// another shape, and asks for exactly the new design's size.
TEST_F (Editor, TogglingInAnOddWindowKeepsTheShownScale)
{
    editor.setSize (1400, 700); // the design shows 700 / 720 of its size
    toggleEQ (true);
    const auto width = juce::roundToInt (980.0f * 700.0f / 720.0f);
    EXPECT_EQ (size(), juce::Rectangle<int> (width, static_cast<int> (width / LumivelleEditor::aspectRatio (true))));
    EXPECT_EQ (editor.getWantedSize(), size());
}

// What the host's window shows decides whether anything runs.
TEST_F (Editor, IdlesWhileTheHostHidesItAndWakesAsANewEditorWouldOpen)
{
    auto visibility = HostWindow::Visibility::shown;
    editor.findVisibility = [&visibility]
    {
        return visibility;
    };
    auto& eqButton = panel.getPresetBar().getEQButton();
    eqButton.setToggleState (true, juce::sendNotificationSync);
    ASSERT_TRUE (editor.isEQPanelShown());
    ASSERT_TRUE (panel.isTimerRunning());
    ASSERT_TRUE (panel.getEQPanel()->isTimerRunning());

    struct Case
    {
        HostWindow::Visibility hiddenAs;
        bool eqAfterwards;
    };
    // Minimised comes back as it was; closed by the host comes back new.
    const Case cases[] = { { HostWindow::Visibility::minimised, true }, { HostWindow::Visibility::hidden, false } };
    for (const auto& c : cases)
    {
        visibility = c.hiddenAs;
        editor.checkHostWindow();
        EXPECT_TRUE (editor.isIdle());
        EXPECT_FALSE (panel.isTimerRunning());
        if (auto* eqPanel = panel.getEQPanel())
        {
            EXPECT_FALSE (eqPanel->isTimerRunning());
        }

        // Painted while still hidden (a host may): stays idle.
        editor.wakeIfShown();
        EXPECT_TRUE (editor.isIdle());

        visibility = HostWindow::Visibility::shown;
        editor.wakeIfShown();
        EXPECT_FALSE (editor.isIdle());
        EXPECT_TRUE (panel.isTimerRunning());
        EXPECT_EQ (editor.isEQPanelShown(), c.eqAfterwards);
        EXPECT_EQ (eqButton.getToggleState(), c.eqAfterwards);
        if (auto* eqPanel = panel.getEQPanel())
        {
            EXPECT_TRUE (eqPanel->isTimerRunning());
        }
    }
    EXPECT_EQ (size(), juce::Rectangle<int> (840, 617));
}
