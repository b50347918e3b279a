/*
 * Tests of what a user can do with presets beyond loading them: the " *" mark shown while the
 * settings differ from the loaded preset, saving from that state, renaming, deleting, and the menu
 * items that start those actions. A local fixture writes Foo.xml and Bar.xml before building the
 * bar, selects entries by display name through the store, and lists the folder's file names.
 * Dialogs are never shown: each is queued in the fixture and closed with answerDialog, where 1
 * confirms and 0 cancels, so a step first checks the dialog text and then answers it.
 */
#include "PresetBarFixture.h"

namespace
{
using PresetManage = PresetBarFixture;

// Refreshes the mark before reading the box, so the text reflects the parameter values at the
// moment of the check.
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
    // 1.0 is that parameter's setting in DEFAULT, so the mark follows whether the values match the
    // preset, not whether anything changed.
    setValue (ParameterIDs::eqHighMidQ, 1.0f);
    EXPECT_EQ (shownText (presets), "DEFAULT") << "the settings match again";

    // ID 2 is the first factory entry, item index 1, loaded at once.
    box.setSelectedId (2, juce::sendNotificationSync);
    const auto factoryName = box.getItemText (1);
    EXPECT_EQ (shownText (presets), factoryName);
    setValue (ParameterIDs::fly, 11.0f);
    EXPECT_EQ (shownText (presets), factoryName + " *");
    EXPECT_EQ (box.getSelectedId(), 2) << "the marked entry is still the selected one";

    // Stepping on loads the next preset unmarked; the last one loses its mark.
    const auto nextName = box.getItemText (2);
    // Pumping messages lets the load that selectNextPreset posts happen before the check.
    presets.selectNextPreset();
    dispatchPendingMessages();
    EXPECT_EQ (shownText (presets), nextName);
    EXPECT_EQ (box.getItemText (1), factoryName);

    // Saving the marked state under "Mine" makes it the loaded preset, so its name appears
    // upper-cased and unmarked.
    setValue (ParameterIDs::dryWet, 12.0f);
    EXPECT_EQ (shownText (presets), nextName + " *");
    EXPECT_TRUE (presets.isModified());
    click ("Save");
    answerDialog (1, "Mine");
    EXPECT_EQ (shownText (presets), "MINE") << "saved: the settings are the preset's";
}

namespace
{
struct UserPresets : PresetBarFixture
{
    // After this the user entries are BAR (ID 7) and FOO (ID 8), with FOO's fly at 5.
    void SetUp() override
    {
        PresetBarFixture::SetUp();
        writeFile ("Foo.xml", stateWithFly (5.0f));
        writeFile ("Bar.xml", stateWithFly (6.0f));
        makeBar();
    }

    void select (const juce::String& name)
    {
        // An ID of 0 or less means no entry has that name; the assertion ends only this helper,
        // not the calling test.
        const auto id = bar->getStore().findItemIdForName (name);
        ASSERT_GT (id, 0) << name;
        bar->getPresetBox().setSelectedId (id, juce::sendNotificationSync);
    }

    juce::StringArray fileNames() const
    {
        juce::StringArray names;
        for (const auto& file : folderContents())
            names.add (file.getFileName());
        // sort (false) respects case, so "-up-and-away.xml" sorts before "Bar.xml", and "Bar.xml"
        // before "Baz.xml".
        names.sort (false);
        return names;
    }

    void rename (const juce::String& from, const juce::String& to)
    {
        select (from);
        // Opens the Rename dialog; answering it with 1 and the new text is the same as clicking
        // its OK button.
        bar->renameSelectedPreset();
        ASSERT_TRUE (openDialog().startsWith ("Rename Preset")) << openDialog();
        answerDialog (1, to);
    }
};
} // namespace

TEST_F (UserPresets, RenameKeepsThePresetSelectedAndAsksBeforeReplacingAnother)
{
    // "  Baz " is trimmed like a saved name, so Foo.xml becomes Baz.xml, shown as "BAZ".
    rename ("FOO", "  Baz ");
    EXPECT_EQ (fileNames(), (juce::StringArray { "Bar.xml", "Baz.xml" }));
    EXPECT_EQ (bar->getPresetBox().getText(), "BAZ");
    EXPECT_FLOAT_EQ (valueOf (ParameterIDs::fly), 5.0f) << "renaming loads nothing";

    // "bar" matches Bar.xml apart from case, so the rename is followed by a Replace dialog.
    rename ("BAZ", "bar");
    ASSERT_TRUE (openDialog().startsWith ("Replace Preset")) << openDialog();
    answerDialog (0);
    EXPECT_EQ (fileNames(), (juce::StringArray { "Bar.xml", "Baz.xml" })) << "cancelled: nothing replaced";

    rename ("BAZ", "bar");
    // Confirming replaces Bar.xml with the renamed preset's contents, fly 5, and leaves Baz.xml
    // gone.
    answerDialog (1);
    EXPECT_EQ (fileNames(), (juce::StringArray { "Bar.xml" }));
    EXPECT_EQ (folder.getChildFile ("Bar.xml").loadFileAsString(), stateWithFly (5.0f)) << "the renamed preset's";

    rename ("BAR", "bAR"); // only the case changes: the file itself, no question
    EXPECT_TRUE (dialogs.empty()) << openDialog();
    EXPECT_EQ (fileNames(), (juce::StringArray { "bAR.xml" }));
}

TEST_F (UserPresets, NamesTheSaveDialogRefusesLeaveTheFilesAsTheyWere)
{
    // "...", ". ." and blanks sanitise to an empty name; 255 characters plus ".xml" is longer than
    // a file name may be.
    const std::pair<juce::String, juce::String> cases[] {
        { "", "empty" },
        { "   ", "empty" },
        { "...", "empty" },
        { ". .", "empty" },
        { juce::String::repeatedString ("n", 255), "too long" },
    };
    for (const auto& [name, why] : cases)
    {
        rename ("FOO", name);
        EXPECT_TRUE (openDialog().startsWith ("Preset Not Renamed: \"FOO\" could not be renamed: "))
            << why << ": " << openDialog();
        // Closes the "Preset Not Renamed" dialog that followed the answered rename dialog.
        answerDialog (1);
        EXPECT_EQ (fileNames(), (juce::StringArray { "Bar.xml", "Foo.xml" })) << why;
    }

    // Separators are replaced as in the save dialog: the file stays in the folder.
    rename ("FOO", "../up/and\\away");
    EXPECT_EQ (fileNames(), (juce::StringArray { "-up-and-away.xml", "Bar.xml" }));
}

TEST_F (UserPresets, DeleteAsksFirstAndTellsWhatWentWrong)
{
    select ("FOO");
    bar->deleteSelectedPreset();
    ASSERT_TRUE (openDialog().startsWith ("Delete Preset")) << openDialog();
    answerDialog (0);
    EXPECT_EQ (fileNames(), (juce::StringArray { "Bar.xml", "Foo.xml" }));

    bar->deleteSelectedPreset();
    // After deleting, the selection goes back to the default entry, but the values loaded from FOO
    // stay.
    answerDialog (1);
    EXPECT_EQ (fileNames(), (juce::StringArray { "Bar.xml" }));
    EXPECT_EQ (bar->getPresetBox().getSelectedId(), PresetStore::defaultItemId);
    EXPECT_FLOAT_EQ (valueOf (ParameterIDs::fly), 5.0f) << "deleting loads nothing";

    // Behind the editor's back: the file goes, or a folder takes its name.
    select ("BAR");
    // The file is removed outside the bar, so the list still shows BAR when the delete is
    // confirmed.
    ASSERT_TRUE (folder.getChildFile ("Bar.xml").deleteFile());
    bar->deleteSelectedPreset();
    answerDialog (1);
    // The confirmation leads to a second dialog that explains the failure; it is closed next.
    EXPECT_EQ (openDialog(), "Preset Not Deleted: \"BAR\" could not be deleted: the preset file is no longer there.");
    answerDialog (1);

    writeFile ("Qux.xml", stateWithFly (7.0f));
    // Without a refresh the new file would not be in the list to select.
    bar->refreshPresetList();
    select ("QUX");
    ASSERT_TRUE (folder.getChildFile ("Qux.xml").deleteFile());
    // A directory now holds the preset's name; the delete must refuse it and leave its contents in
    // place.
    ASSERT_TRUE (folder.getChildFile ("Qux.xml").getChildFile ("inside").create().wasOk());
    bar->deleteSelectedPreset();
    answerDialog (1);
    EXPECT_TRUE (openDialog().endsWith ("it is no longer a preset file.")) << openDialog();
    EXPECT_TRUE (folder.getChildFile ("Qux.xml/inside").existsAsFile());
}

TEST_F (UserPresets, FactoryPresetsCannotBeRenamedOrDeleted)
{
    for (int id = 1; id <= PresetStore::numBuiltInEntries; ++id)
    {
        bar->getPresetBox().setSelectedId (id, juce::dontSendNotification);
        EXPECT_FALSE (bar->canRenameOrDeleteSelected());
        bar->renameSelectedPreset();
        bar->deleteSelectedPreset();
        EXPECT_TRUE (dialogs.empty()) << openDialog();
        // deleteUserPreset returns error text, so a non-empty result means the built-in ID was
        // refused.
        EXPECT_NE (bar->getStore().deleteUserPreset (id), "");
    }
    select ("FOO");
    EXPECT_TRUE (bar->canRenameOrDeleteSelected());
}

TEST_F (UserPresets, TheMenuOffersRenameAndDeleteOnlyForAUserPreset)
{
    auto& box = bar->getPresetBox();
    const auto lastItems = [&box]
    {
        juce::StringArray texts;
        // createMenu builds the menu afresh, so it reflects the current selection.
        const auto menu = box.createMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            texts.add (it.getItem().isSeparator ? "|" : it.getItem().text + (it.getItem().isTicked ? " (ticked)" : ""));
        // Only the last three entries differ between a user preset and a built-in one.
        texts.removeRange (0, texts.size() - 3);
        return texts.joinIntoString (", ");
    };

    select ("FOO");
    // For a user preset the menu ends with a separator and the two actions, written with an
    // ellipsis character.
    EXPECT_EQ (lastItems(), juce::String::fromUTF8 ("|, RENAME\u2026, DELETE\u2026"));
    box.menuFinished (PresetBar::PresetBox::deleteItemId);
    EXPECT_TRUE (openDialog().startsWith ("Delete Preset")) << openDialog();
    answerDialog (0);
    box.menuFinished (PresetBar::PresetBox::renameItemId);
    EXPECT_TRUE (openDialog().startsWith ("Rename Preset")) << openDialog();
    answerDialog (0);

    select ("DEFAULT");
    // For DEFAULT the last three are the separator and the two user presets, with no rename or
    // delete.
    EXPECT_EQ (lastItems(), "|, BAR, FOO");
    // With eight entries numbered 1 to 8, the item count is the ID of the last entry, FOO; pumping
    // lets its load finish.
    box.menuFinished (box.getNumItems());
    dispatchPendingMessages();
    EXPECT_EQ (box.getText(), "FOO") << "a preset chosen in the menu is selected and loaded";
    EXPECT_FLOAT_EQ (valueOf (ParameterIDs::fly), 5.0f);
}
