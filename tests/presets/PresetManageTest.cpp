#include "PresetBarFixture.h"

namespace
{
using PresetManage = PresetBarFixture;

juce::String shownText (PresetBar& presetBar)
{
    presetBar.updateModifiedMark();
    return presetBar.getPresetBox().getText();
}
} // namespace

TEST_F (PresetManage, TheNameIsMarkedWhileAnyParameterDiffersFromTheLoadedPreset)
{
    auto& presets = makeBar();
    auto& box = presets.getPresetBox();
    EXPECT_EQ (shownText (presets), "DEFAULT");

    setValue (ParameterIDs::eqHighMidQ, 2.0f); // one no stage uses still counts
    EXPECT_EQ (shownText (presets), "DEFAULT *");
    setValue (ParameterIDs::eqHighMidQ, 1.0f);
    EXPECT_EQ (shownText (presets), "DEFAULT") << "the settings match again";

    box.setSelectedId (2, juce::sendNotificationSync);
    const auto factoryName = box.getItemText (1);
    EXPECT_EQ (shownText (presets), factoryName);
    setValue (ParameterIDs::fly, 11.0f);
    EXPECT_EQ (shownText (presets), factoryName + " *");
    EXPECT_EQ (box.getSelectedId(), 2) << "the marked entry is still the selected one";

    // Stepping on loads the next preset unmarked; the last one loses its mark.
    const auto nextName = box.getItemText (2);
    presets.selectNextPreset();
    dispatchPendingMessages();
    EXPECT_EQ (shownText (presets), nextName);
    EXPECT_EQ (box.getItemText (1), factoryName);

    setValue (ParameterIDs::dryWet, 12.0f);
    EXPECT_EQ (shownText (presets), nextName + " *");
    EXPECT_TRUE (presets.isModified());
    click ("Save");
    answerDialog (1, "Mine");
    EXPECT_EQ (shownText (presets), "MINE") << "saved: the settings are the preset's";
}
