#include "FactoryPresetTable.h"
#include "PresetBarFixture.h"

#include <csignal>
#include <sys/resource.h>

namespace
{
// Counts the box's change notifications: a selection made without one loads nothing.
struct SelectionSpy final : juce::ComboBox::Listener
{
    void comboBoxChanged (juce::ComboBox*) override { ++changes; }
    int changes = 0;
};

// Makes every file write in this process fail: the folder becomes read-only
// and, because the superuser ignores that, files are also capped at zero bytes.
class ScopedFailingWrites
{
public:
    explicit ScopedFailingWrites (const juce::File& folderToProtect) : folder (folderToProtect)
    {
        folder.setReadOnly (true);
        getrlimit (RLIMIT_FSIZE, &saved);
        rlimit none = saved;
        none.rlim_cur = 0;
        setrlimit (RLIMIT_FSIZE, &none);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    }

    ~ScopedFailingWrites()
    {
        setrlimit (RLIMIT_FSIZE, &saved);
        std::signal (SIGXFSZ, previousHandler);
        folder.setReadOnly (false);
    }

private:
    juce::File folder;
    rlimit saved {};
    void (*previousHandler) (int) = nullptr;
};
} // namespace

using PresetSave = PresetBarFixture;

TEST_F (PresetSave, WritesTheSanitisedNameAndSelectsItWithoutLoading)
{
    makeBar();
    setValue ("fly", 6.5f);
    SelectionSpy spy;
    bar->getPresetBox().addListener (&spy);

    bar->finishSavePreset (1, "  My: Verb?  ");
    dispatchPendingMessages();

    const auto file = folder.getChildFile ("My- Verb-.xml");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.loadFileAsString(), processor.parameters.copyState().createXml()->toString());
    EXPECT_EQ (itemNames()[6], "MY- VERB-");
    EXPECT_EQ (bar->getPresetBox().getSelectedId(), 7);
    EXPECT_EQ (spy.changes, 0);
    bar->getPresetBox().removeListener (&spy);
}

TEST_F (PresetSave, WritesTheFactoryPresetLayout)
{
    makeBar();
    bar->getPresetBox().setSelectedId (5, juce::sendNotificationSync); // DARK HALLS

    bar->finishSavePreset (1, "copy");

    // Same bytes apart from the values, whose float residue depends on the route they took.
    auto withoutValues = [] (juce::String text)
    {
        juce::String result;
        while (text.contains ("value=\""))
        {
            result << text.upToFirstOccurrenceOf ("value=\"", true, false);
            text = text.fromFirstOccurrenceOf ("value=\"", false, false).fromFirstOccurrenceOf ("\"", true, false);
        }
        return result + text;
    };
    juce::MemoryBlock written;
    ASSERT_TRUE (folder.getChildFile ("copy.xml").loadFileAsData (written));
    EXPECT_EQ (withoutValues (written.toString()),
               withoutValues (juce::String::fromUTF8 (BinaryData::Dark_Halls_xml, BinaryData::Dark_Halls_xmlSize)));
}

TEST_F (PresetSave, KeepsTheTypedExtensionAsPartOfTheName)
{
    makeBar();
    bar->finishSavePreset (1, "x.xml");

    EXPECT_TRUE (folder.getChildFile ("x.xml.xml").existsAsFile());
    EXPECT_EQ (bar->getPresetBox().getText(), "X.XML");
}

// Names that differ only in case are one preset: saving over one, in any
// case, asks first and then replaces that file, keeping its name.
TEST_F (PresetSave, SavingOverAnExistingNameInAnyCaseAsksFirst)
{
    const std::pair<const char*, const char*> cases[] { { "Verb.xml", "Verb" },
                                                        { "foo.xml", "FOO" },
                                                        { "FOO.xml", "foo" } };
    for (const auto& [existing, typed] : cases)
    {
        SCOPED_TRACE (typed);
        folder.deleteRecursively();
        writeFile (existing, stateWithFly (2.0f));
        makeBar();
        setValue ("fly", 8.0f);

        bar->finishSavePreset (1, typed);
        EXPECT_EQ (openDialog(), "Replace Preset: A preset named \"" + juce::String (typed).toUpperCase()
                                     + "\" already exists. Replace it?");
        answerDialog (0);
        EXPECT_TRUE (folder.getChildFile (existing).loadFileAsString().contains (R"(<PARAM id="fly" value="2.0"/>)"))
            << "Cancel kept the file";

        bar->finishSavePreset (1, typed);
        answerDialog (1);
        EXPECT_TRUE (dialogs.empty());
        ASSERT_EQ (folderContents().size(), 1);
        EXPECT_EQ (folderContents()[0].getFileName(), existing);
        EXPECT_TRUE (folder.getChildFile (existing).loadFileAsString().contains (R"(<PARAM id="fly" value="8.0"/>)"));
        EXPECT_EQ (itemNames().size(), 7);
        EXPECT_EQ (bar->getPresetBox().getSelectedId(), 7);
    }
}

// The temporary file has a short name of its own: a name whose final file
// name fits saves, however close to the limit, in bytes of any width.
TEST_F (PresetSave, LongNamesSaveWhenTheirFileNameFits)
{
    makeBar();
    const juce::String names[] { juce::String::repeatedString ("x", 251),
                                 juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xa9"), 125) + "x" };
    for (const auto& name : names)
    {
        SCOPED_TRACE (name.getNumBytesAsUTF8());
        bar->finishSavePreset (1, name);
        EXPECT_TRUE (dialogs.empty()) << openDialog();
        EXPECT_TRUE (folder.getChildFile (name + ".xml").existsAsFile());
        EXPECT_EQ (bar->getPresetBox().getText(), name.toUpperCase());
    }
    EXPECT_EQ (folderContents().size(), 2) << "no temporary file is left";
}

TEST_F (PresetSave, ABlankNameOrCancelWritesNothing)
{
    makeBar();
    bar->getPresetBox().setSelectedId (3, juce::dontSendNotification);

    bar->finishSavePreset (1, "   ");
    bar->finishSavePreset (0, "Named");

    EXPECT_TRUE (folderContents().isEmpty());
    EXPECT_EQ (itemNames().size(), 6);
    EXPECT_EQ (bar->getPresetBox().getSelectedId(), 3) << "the list was left as it was";
}

// A failure must not look like success: it is told in a dialog, nothing
// is left behind, and the box does not select the old preset of that name
// as if it had been saved.
TEST_F (PresetSave, AFailedSaveIsToldAndChangesNothing)
{
    writeFile ("Keep.xml", stateWithFly (2.0f));
    const auto before = folder.getChildFile ("Keep.xml").loadFileAsString();
    makeBar();
    bar->getPresetBox().setSelectedId (3, juce::dontSendNotification);
    setValue ("fly", 9.0f);

    {
        ScopedFailingWrites failing (folder);
        bar->finishSavePreset (1, "Keep");
        answerDialog (1); // replace it
        EXPECT_EQ (openDialog(), "Preset Not Saved: \"KEEP\" could not be saved: writing failed (File too large).");
        answerDialog (1);
        bar->finishSavePreset (1, "New One");
        EXPECT_EQ (openDialog(), "Preset Not Saved: \"NEW ONE\" could not be saved: writing failed (File too large).");
        answerDialog (1);
    }

    bar->finishSavePreset (1, juce::String::repeatedString ("x", 252));
    EXPECT_EQ (openDialog(), "Preset Not Saved: \"" + juce::String::repeatedString ("X", 39)
                                 + juce::String::charToString (0x2026) + "\" could not be saved: File name too long.");

    EXPECT_EQ (folder.getChildFile ("Keep.xml").loadFileAsString(), before);
    ASSERT_EQ (folderContents().size(), 1) << folderContents()[1].getFullPathName();
    EXPECT_EQ (itemNames().size(), 7);
    EXPECT_EQ (bar->getPresetBox().getSelectedId(), 3);
}

TEST_F (PresetSave, DoesNotRecreateAFolderRemovedSinceTheBarWasBuilt)
{
    makeBar();
    ASSERT_TRUE (folder.deleteRecursively());

    bar->finishSavePreset (1, "Orphan");

    EXPECT_FALSE (folder.exists());
    EXPECT_TRUE (openDialog().startsWith (
        "Preset Not Saved: \"ORPHAN\" could not be saved: the preset folder cannot be written to"))
        << openDialog();
    EXPECT_EQ (bar->getPresetBox().getSelectedId(), 1);
}

// Whatever is typed, the file written is a direct child of the preset
// folder, or nothing is written: JUCE's getChildFile would read "~" as the
// home folder and ".." as the parent.
TEST_F (PresetSave, TypedNamesNeverLeaveThePresetFolder)
{
    makeBar();
    const std::pair<const char*, const char*> cases[] {
        { "~Pad", "~Pad.xml" },
        { "~", "~.xml" },
        { "~/x", "~-x.xml" },
        { "/abs", "-abs.xml" },
        { "..", nullptr },
        { " . . ", nullptr },
        { "...hidden", "hidden.xml" },
        { "a/../../b", "a-..-..-b.xml" },
        { "tab\there\nnew", "tab here new.xml" },
        { "$HOME", "$HOME.xml" },
    };

    for (const auto& [typed, expected] : cases)
    {
        SCOPED_TRACE (typed);
        folder.deleteRecursively();
        ASSERT_TRUE (folder.createDirectory().wasOk());
        bar->finishSavePreset (1, juce::String::fromUTF8 (typed));

        const auto written = folderContents();
        if (expected == nullptr)
        {
            EXPECT_TRUE (written.isEmpty());
            continue;
        }
        ASSERT_EQ (written.size(), 1);
        EXPECT_EQ (written[0].getFileName(), juce::String::fromUTF8 (expected));
        EXPECT_EQ (written[0].getParentDirectory(), folder);
    }
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("Pad.xml").exists());
}
