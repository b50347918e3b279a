/*
 * Tests of how the drop-down list is built and what each entry loads: the six built-in entries,
 * user files in the preset folder after a separator, how file names become display names and typed
 * names become file names, what each factory entry sets, what DEFAULT resets and reports to the
 * host, and how broken, clashing, non-UTF-8 or non-regular files are handled. Built-in entries
 * take IDs 1 to 6 and user files follow from 7 in list order, which the tests rely on to select by
 * ID. A selection sent with sendNotificationSync loads at once; one made without a notification
 * only sets a starting point.
 */
#include "FactoryPresetTable.h"
#include "PresetBarFixture.h"
#include "tests/support/SpecialFiles.h"

#include <fstream>

namespace
{
// In ID order, so builtInNames[i] is the entry with ID i + 1.
const juce::StringArray builtInNames { "DEFAULT",         "SMALL CHURCH", "CLEAN MEADOW",
                                       "10000 GUARDIANS", "DARK HALLS",   "THANK HEAVENS" };
} // namespace

using PresetList = PresetBarFixture;

// The fixture's SetUp deletes the folder, so building the bar is what creates it.
TEST_F (PresetList, AMissingFolderIsCreatedAndGivesTheSixBuiltInEntriesWithoutASeparator)
{
    ASSERT_FALSE (folder.exists());
    makeBar();

    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (itemNames(), builtInNames);
    // No user files, so no separator follows the six built-in IDs.
    EXPECT_EQ (menuLayout(), "1 2 3 4 5 6");
    EXPECT_EQ (bar->getPresetBox().getSelectedId(), 1);
}

TEST_F (PresetList, AnUnreadableFolderStillGivesTheBuiltInEntries)
{
    // The store is pointed at a path that does not exist; its built-in names must not depend on
    // reading the folder.
    PresetStore store (processor.parameters, folder.getChildFile ("does/not/exist"));
    store.rebuild();
    EXPECT_EQ (store.getNames(), builtInNames);
}

// Only *.xml files count: notes.txt and the directory named x.xml are skipped. Sorting ignores
// case, so "A" comes before "b", and names are shown upper-case.
TEST_F (PresetList, UserFilesFollowASeparatorSortedWithoutRegardToCase)
{
    writeFile ("b.xml", stateWithFly (5.0f));
    writeFile ("A.xml", stateWithFly (6.0f));
    writeFile ("my verb.xml", stateWithFly (7.0f));
    writeFile ("notes.txt", "not a preset");
    ASSERT_TRUE (folder.getChildFile ("x.xml").createDirectory().wasOk());

    makeBar();

    auto expected = builtInNames;
    expected.addArray ({ "A", "B", "MY VERB" });
    EXPECT_EQ (itemNames(), expected);
    // "|" is the separator between the built-in IDs 1-6 and the user IDs 7-9.
    EXPECT_EQ (menuLayout(), "1 2 3 4 5 6 | 7 8 9");
    EXPECT_EQ (bar->getPresetBox().getSelectedId(), 1);
    // 3.0 is the default fly, which holds only if building the list loaded no file.
    EXPECT_EQ (valueOf ("fly"), 3.0f) << "building the list loads nothing";
}

// Only the final extension goes: "x.xml.xml" shows as "X.XML", and "Hall 2.v1.xml" keeps ".V1".
TEST (PresetNames, DisplayNamesDropOnlyTheLastExtensionAndAreUpperCase)
{
    const std::pair<const char*, const char*> cases[] {
        { "my verb.xml", "MY VERB" },
        { "x.xml.xml", "X.XML" },
        { "Hall 2.v1.xml", "HALL 2.V1" },
    };
    for (const auto& [file, name] : cases)
        EXPECT_EQ (PresetStore::displayNameFor (juce::File ("/presets").getChildFile (file)), name) << file;
}

TEST (PresetNames, SanitisingTrimsAndReplacesTheNineUnsafeCharacters)
{
    const std::pair<const char*, const char*> cases[] {
        { "  My: Verb?  ", "My- Verb-" },
        { "a/b\\c*d?e\"f<g>h|i:j", "a-b-c-d-e-f-g-h-i-j" },
        { "x.xml", "x.xml" },
        { "   ", "" },
        { "\t Hall #2 (big) \n", "Hall #2 (big)" },
    };
    for (const auto& [typed, saved] : cases)
        EXPECT_EQ (PresetStore::sanitiseName (typed), saved) << typed;
}

TEST_F (PresetList, FactoryPresetsSetTheirValues)
{
    makeBar();

    for (int i = 0; i < static_cast<int> (FactoryPresetTable::presets.size()); ++i)
    {
        // Table entry i is drop-down item index i + 1 (DEFAULT is index 0), which has ID i + 2.
        const auto& preset = FactoryPresetTable::presets[static_cast<size_t> (i)];
        SCOPED_TRACE (preset.displayName);
        ASSERT_EQ (bar->getPresetBox().getItemText (i + 1), preset.displayName);

        // Each entry starts from the defaults with dry_wet and eq_lpf_freq moved away, so a
        // factory load that did not set those would leave the moved values behind.
        PresetStore::resetToDefaults (processor);
        setValue ("dry_wet", 20.0f);
        setValue ("eq_lpf_freq", 300.0f);
        bar->getPresetBox().setSelectedId (i + 2, juce::sendNotificationSync);

        // The table stores values as text, parsed here with getFloatValue; reverb values are
        // compared to 1e-4 and shared values to 1e-3.
        for (size_t k = 0; k < FactoryPresetTable::reverbIds.size(); ++k)
            EXPECT_NEAR (valueOf (FactoryPresetTable::reverbIds[k]),
                         juce::String (preset.reverbValues[k]).getFloatValue(), 1.0e-4f)
                << FactoryPresetTable::reverbIds[k];

        for (const auto& [id, value] : FactoryPresetTable::sharedValues)
            EXPECT_NEAR (valueOf (id), juce::String (value).getFloatValue(), 1.0e-3f) << id;
        // Every factory entry ends with reverb_hp at 150.
        EXPECT_EQ (valueOf ("reverb_hp"), 150.0f);
    }
}

TEST_F (PresetList, DefaultResetsEveryParameterAndTellsTheHostOfEach)
{
    struct HostSpy final : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { indices.add (index); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        juce::Array<int> indices;
    };

    makeBar();
    // Normalised 0.9 puts every parameter away from its default, so the reset has to change each
    // one.
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (0.9f);
    // Starting silently on ID 5 makes the later selection of ID 1 a change, which a ComboBox needs
    // before it notifies.
    bar->getPresetBox().setSelectedId (5, juce::dontSendNotification);

    HostSpy host;
    // The listener is attached only around the selection, so it records just the reset's host
    // notifications.
    processor.addListener (&host);
    bar->getPresetBox().setSelectedId (1, juce::sendNotificationSync);
    processor.removeListener (&host);

    for (const auto& spec : parameterSpecs)
        EXPECT_FLOAT_EQ (valueOf (spec.id), spec.defaultValue) << spec.id;

    juce::Array<int> everyIndex;
    for (int i = 0; i < static_cast<int> (parameterSpecs.size()); ++i)
        everyIndex.add (i);
    // Exactly one notification per parameter, in index order 0 to n-1, with none repeated or
    // missing.
    EXPECT_EQ (host.indices, everyIndex);
}

TEST_F (PresetList, MalformedOrForeignFilesAndVanishedFilesChangeNothing)
{
    // The first file's root is never closed and the second has a different root tag; the third is
    // valid but is deleted after the list is built.
    writeFile ("a broken.xml", R"(<LUMIVELLE_STATE><PARAM id="fly" value="9.0"/>)");
    writeFile ("b foreign.xml", R"(<OTHER_STATE><PARAM id="fly" value="9.0"/></OTHER_STATE>)");
    writeFile ("c gone.xml", stateWithFly (9.0f));
    makeBar();
    ASSERT_TRUE (folder.getChildFile ("c gone.xml").deleteFile());
    // 4.2 is a marker: any load would replace it.
    setValue ("fly", 4.2f);

    // IDs 7 to 9 are the three files in sorted order: broken, foreign, gone.
    for (int id = 7; id <= 9; ++id)
    {
        bar->getPresetBox().setSelectedId (id, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (valueOf ("fly"), 4.2f) << bar->getPresetBox().getItemText (id - 1);
    }
    // A failed load does not rebuild the list, so all three user entries stay.
    EXPECT_EQ (itemNames().size(), 9) << "a vanished file stays listed until the next rebuild";
}

TEST_F (PresetList, AUserPresetLoadsItsState)
{
    writeFile ("Long Hall.xml", stateWithFly (11.0f));
    makeBar();
    // The saved state carries every parameter, so loading it must also put reverb_width back to
    // its default of 100.
    setValue ("reverb_width", 10.0f);

    bar->getPresetBox().setSelectedId (7, juce::sendNotificationSync);

    EXPECT_FLOAT_EQ (valueOf ("fly"), 11.0f);
    EXPECT_FLOAT_EQ (valueOf ("reverb_width"), 100.0f);
}

// Equal names are told apart: a user preset named like a built-in entry is
// marked as the user's, and files whose names differ only in case show
// their file names. Each entry loads its own file.
TEST_F (PresetList, UserPresetsThatShareANameAreMarked)
{
    const std::pair<const char*, float> files[] {
        { "Dark Halls.xml", 4.0f }, { "foo.xml", 5.0f }, { "FOO.xml", 6.0f },
        { "default.xml", 7.0f },    { "Pad.xml", 8.0f },
    };
    for (const auto& [name, fly] : files)
        writeFile (name, stateWithFly (fly));
    makeBar();

    auto expected = builtInNames;
    // A user name equal to a built-in one gets " (USER)"; names equal except for case get their
    // file names in brackets, "FOO.xml" before "foo.xml".
    expected.addArray ({ "DARK HALLS (USER)", "DEFAULT (USER)", "FOO (FOO.xml)", "FOO (foo.xml)", "PAD" });
    EXPECT_EQ (itemNames(), expected);

    // Table index 3 is DARK HALLS (ID 5); its first reverb value is the fly it sets.
    const auto factoryDarkHalls = juce::String (FactoryPresetTable::presets[3].reverbValues[0]).getFloatValue();
    // Worked mapping: ID 7 is Dark Halls.xml (4.0), 8 default.xml (7.0), 9 FOO.xml (6.0), 10
    // foo.xml (5.0), 11 Pad.xml (8.0), and ID 5 still loads the factory DARK HALLS.
    const std::pair<int, float> loads[] {
        { 7, 4.0f }, { 8, 7.0f }, { 9, 6.0f }, { 10, 5.0f }, { 11, 8.0f }, { 5, factoryDarkHalls },
    };
    for (const auto& [id, fly] : loads)
    {
        bar->getPresetBox().setSelectedId (id, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (valueOf ("fly"), fly) << bar->getPresetBox().getText();
    }
}

// A name from another system's encoding shows what it can (Latin-1 where
// that is printable, U+FFFD where not) and still opens its own file.
TEST_F (PresetList, NamesThatAreNotUtf8AreListedReadablyAndLoad)
{
    ASSERT_TRUE (folder.createDirectory().wasOk());
    // The name is built from raw bytes through std::filesystem, so the file on disk does not have
    // a UTF-8 name.
    const auto native =
        std::filesystem::path (folder.getFullPathName().toStdString()) / std::string ("Caf\xe9 \x81.xml");
    std::ofstream (native) << stateWithFly (9.0f);
    makeBar();

    ASSERT_EQ (itemNames().size(), 7);
    EXPECT_EQ (itemNames()[6], juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9 \xef\xbf\xbd")).toUpperCase());
    // Loading ID 7 shows that the shown name still maps to the file on disk.
    bar->getPresetBox().setSelectedId (7, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (valueOf ("fly"), 9.0f);
}

// Only regular files are presets: a FIFO, a link to /dev/zero or a folder
// named *.xml is not listed, so the bar never opens one; listing never opens
// any file. A link to a preset is one.
TEST_F (PresetList, OnlyRegularFilesAreListedAndNothingBlocks)
{
    writeFile ("Good.xml", stateWithFly (5.0f));
    // Builds the special entries with the .xml suffix inside the folder, including a link to
    // Good.xml.
    const auto special = makeSpecialFiles (std::filesystem::path (folder.getFullPathName().toStdString()), ".xml",
                                           folder.getChildFile ("Good.xml").getFullPathName().toStdString());

    // Building the list must return within five seconds even though special entries are in the
    // folder.
    ASSERT_TRUE (returnsWithin (std::chrono::seconds (5), [&] { makeBar(); }, { special[0].path }));
    auto expected = builtInNames;
    expected.addArray ({ "GOOD", "LINK" });
    EXPECT_EQ (itemNames(), expected);

    // ID 8 is the link, which loads Good.xml's state (fly 5).
    bar->getPresetBox().setSelectedId (8, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (valueOf ("fly"), 5.0f);
}
