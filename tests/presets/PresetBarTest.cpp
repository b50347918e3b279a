/*
 * Tests of the bar's own controls, each run on a bar built with makeBar, in one test after user
 * preset files are written: the step buttons, the EQ toggle and its callback, the Manual button
 * with its URL opener and fallback dialog, where the children are laid out at full and at
 * degenerate sizes, and where the trademark is painted after the brand text. Clicks go through the
 * fixture, which also dispatches pending messages, and each test checks the URLs, dialogs and
 * parameter values the fixture records.
 */
#include "PresetBarFixture.h"

using PresetBarTest = PresetBarFixture;

TEST_F (PresetBarTest, StepButtonsWrapAroundAndLoadTheNewEntry)
{
    // Ten entries: the six built-in ones and four user presets with their own decay.
    const float userFly[] { 5.5f, 6.5f, 7.5f, 8.5f };
    for (int i = 0; i < 4; ++i)
        writeFile ("user " + juce::String (i) + ".xml", stateWithFly (userFly[i]));
    makeBar();
    ASSERT_EQ (bar->getPresetBox().getNumItems(), 10);

    // One step: the entry selected silently before the click (0 meaning none), the button clicked,
    // and the selected ID and "fly" value expected afterwards.
    struct Case
    {
        int selected;
        const char* button;
        int expectedId;
        float expectedFly;
    };
    // Worked example: from ID 1 "<" wraps to ID 10, the last user file, whose fly is 8.5; from ID
    // 10 ">" wraps to ID 1. With no selection (ID 0) "<" lands on the last entry and ">" on the
    // first.
    const Case cases[] {
        { 1, "<", 10, 8.5f }, { 1, ">", 2, 2.0f }, // SMALL CHURCH
        { 10, ">", 1, 3.0f }, // DEFAULT
        { 10, "<", 9, 7.5f }, { 0, "<", 10, 8.5f }, { 0, ">", 1, 3.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.selected) + " " + c.button);
        // No case expects 1.0, so a value of 1.0 left after the click would mean that no preset
        // was loaded.
        setValue ("fly", 1.0f);
        // Without a notification, setting the start entry loads nothing; only the click may change
        // the parameters.
        bar->getPresetBox().setSelectedId (c.selected, juce::dontSendNotification);

        // The fixture's click also dispatches pending messages, so a load the bar posts has
        // happened before the checks.
        click (c.button);

        EXPECT_EQ (bar->getPresetBox().getSelectedId(), c.expectedId);
        EXPECT_FLOAT_EQ (valueOf ("fly"), c.expectedFly);
    }
}

TEST_F (PresetBarTest, EQButtonTogglesAndReportsItsState)
{
    makeBar();
    std::vector<bool> reported;
    // Records every state the bar reports, in order, so the test can tell two reports from one.
    bar->onEQToggle = [&] (bool show)
    {
        reported.push_back (show);
    };

    click ("EQ");
    click ("EQ");

    // The first click turns the button on and the second turns it off, each reported once.
    EXPECT_EQ (reported, (std::vector<bool> { true, false }));
    EXPECT_FALSE (bar->getEQButton().getToggleState());

    // With no handler the click must still be handled, so a third click leaves the button on.
    bar->onEQToggle = nullptr;
    click ("EQ");
    EXPECT_TRUE (bar->getEQButton().getToggleState()) << "without a handler the button still flips";
}

// The installed manual when there is one, else the maker's page; with no
// opener on the machine the editor says where the manual is.
TEST_F (PresetBarTest, ManualButtonOpensTheManualOrSaysWhereItIs)
{
    makeBar();
    click ("Manual");
    // desktopCanOpen is true here, so the opener reports success and the bar shows no dialog.
    ASSERT_EQ (openedURLs.size(), 1u);
    EXPECT_EQ (openedURLs[0], ManualLink::manualURL().toString (false));
    EXPECT_TRUE (dialogs.empty());

    // Now the opener reports failure, which makes the bar fall back to a dialog titled "Manual".
    desktopCanOpen = false;
    click ("Manual");
    ASSERT_EQ (dialogs.size(), 1u);
    EXPECT_EQ (dialogs[0].dialog.title, "Manual");
    // The dialog names the installed manual's path when manualURL is a local file, otherwise the
    // configured manual host.
    EXPECT_TRUE (dialogs[0].dialog.message.contains (ManualLink::manualURL().isLocalFile()
                                                         ? ManualLink::installedManual().getFullPathName()
                                                         : juce::String (LUMIVELLE_MANUAL_HOST)));
}

TEST_F (PresetBarTest, LaysOutTheBarAtFullWidth)
{
    makeBar();
    bar->setSize (980, 58);

    // The loop keeps the last Label among the children, the brand label whose right edge the
    // trademark test uses.
    juce::Component* label = nullptr;
    for (auto* child : bar->getChildren())
        if (dynamic_cast<juce::Label*> (child) != nullptr)
            label = child;
    ASSERT_NE (label, nullptr);

    // Every child sits 2 in from the top and bottom, so 58 - 4 = 54 high. Worked numbers: EQ ends
    // at 349, "<" spans 353-383, the box 387-607, ">" 611-641, Save starts at 645, and Manual ends
    // at 956, leaving 24 on the right.
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (16, 2, 190, 54));
    EXPECT_EQ (button ("Manual").getBounds(), juce::Rectangle<int> (918, 2, 38, 54));
    EXPECT_EQ (button ("EQ").getBounds(), juce::Rectangle<int> (293, 2, 56, 54));
    EXPECT_EQ (button ("<").getBounds(), juce::Rectangle<int> (353, 2, 30, 54));
    EXPECT_EQ (bar->getPresetBox().getBounds(), juce::Rectangle<int> (387, 2, 220, 54));
    EXPECT_EQ (button (">").getBounds(), juce::Rectangle<int> (611, 2, 30, 54));
    EXPECT_EQ (button ("Save").getBounds(), juce::Rectangle<int> (645, 2, 42, 54));
}

TEST_F (PresetBarTest, ANarrowBarGivesBrandAndManualNoWidth)
{
    makeBar();

    // 11 is narrower than the 16-unit left inset, and a height of 3 is less than the 4 units of
    // vertical inset.
    for (const auto& [w, h] : { std::pair { 11, 58 }, std::pair { 0, 3 } })
    {
        bar->setSize (w, h);
        for (auto* child : bar->getChildren())
        {
            EXPECT_GE (child->getWidth(), 0);
            EXPECT_GE (child->getHeight(), 0);
        }
        EXPECT_EQ (button ("Manual").getWidth(), 0);
        // Manual's height is h - 4 clamped at zero: 54 for a height of 58, 0 for a height of 3.
        EXPECT_EQ (button ("Manual").getHeight(), juce::jmax (0, h - 4));

        // Painting the squeezed bar into a small image must complete with the zero and near-zero
        // sizes above.
        juce::Image image (juce::Image::ARGB, 20, 60, true);
        juce::Graphics g (image);
        bar->paintEntireComponent (g, false);
    }
}

TEST_F (PresetBarTest, TrademarkFollowsTheMeasuredBrandText)
{
    makeBar();
    bar->setSize (980, 58);
    juce::Image image (juce::Image::ARGB, 980, 58, true);
    {
        juce::Graphics g (image);
        bar->paintEntireComponent (g, false);
    }

    // The brand text ends at 16 + its width; the mark is drawn from 3 units after that,
    // in the upper part of the bar, well before the label's own right edge at 206.
    const auto markStart = 16.0f + PresetBar::getBrandTextWidth() + 3.0f;
    ASSERT_LT (markStart + 14.0f, 206.0f);

    // Counts pixels whose green exceeds 120 in rows 4 to 29 of columns from up to to, the upper
    // part of the bar.
    auto inkInColumns = [&] (int from, int to)
    {
        int ink = 0;
        for (int x = from; x < to; ++x)
            for (int y = 4; y < 30; ++y)
                ink += image.getPixelAt (x, y).getGreen() > 120 ? 1 : 0;
        return ink;
    };
    // Ink must appear in the 14 columns where the mark starts, and none from 20 columns past that
    // start up to the label's edge at 206.
    EXPECT_GT (inkInColumns (juce::roundToInt (markStart), juce::roundToInt (markStart) + 14), 0);
    EXPECT_EQ (inkInColumns (juce::roundToInt (markStart) + 20, 206), 0);
}
