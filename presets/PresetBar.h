#pragma once

#include "core/ParameterHistory.h"
#include "presets/ManualLink.h"
#include "presets/PresetDialogs.h"
#include "presets/PresetStore.h"
#include "ui/LumivelleLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <functional>
#include <vector>

// The strip along the bottom of the editor: brand, "EQ" toggle, preset
// stepping, the preset list, saving, and the link to the online manual.
class PresetBar final : public juce::Component, public juce::ComboBox::Listener, private juce::Timer
{
public:
    class SaveIconButton final : public juce::Button
    {
    public:
        explicit SaveIconButton (const juce::String& name) : juce::Button (name) {}
        void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    };

    class ManualIconButton final : public juce::Button
    {
    public:
        explicit ManualIconButton (const juce::String& name) : juce::Button (name) {}
        void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    };

    // The preset list; for a user preset its menu also offers renaming and
    // deleting it, after the presets.
    class PresetBox final : public juce::ComboBox
    {
    public:
        static constexpr int renameItemId = 1 << 24; // beyond any preset's item ID
        static constexpr int deleteItemId = renameItemId + 1;

        juce::PopupMenu createMenu() const;
        void showPopup() override;
        // What a choice in the menu does: a preset is selected, an action run.
        void menuFinished (int result);

        std::function<bool()> offersActions;
        std::function<void (int actionItemId)> onAction;
    };

    class BarLookAndFeel final : public LumivelleLookAndFeel
    {
    public:
        void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                             bool shouldDrawButtonAsDown) override;
        juce::Font getComboBoxFont (juce::ComboBox&) override;
        void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    };

    explicit PresetBar (juce::AudioProcessorValueTreeState& parameters);
    ~PresetBar() override;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void comboBoxChanged (juce::ComboBox*) override;

    void refreshPresetList();
    void savePreset();

    // Where loading a preset goes as one step; none by default.
    void setHistory (ParameterHistory* historyToUse) noexcept { history = historyToUse; }

    // Shows a dialog and calls back once it has closed; replaceable so that
    // tests can read and answer dialogs without a display.
    // By default a dialog belongs to this bar: it closes when the bar goes.
    std::function<void (const PresetDialog&, PresetDialog::Callback)> showDialog =
        [this] (const PresetDialog& dialog, PresetDialog::Callback onClose)
    {
        PresetDialog::showModal (dialog, std::move (onClose), this);
    };

    // What the save dialog does once closed: result 0 is "Cancel". A name
    // that is already a user preset's, in any case, asks before replacing it;
    // a failed write is told in a dialog and changes neither the list nor the
    // selection.
    void finishSavePreset (int dialogResult, const juce::String& typedName);

    void selectPreviousPreset();
    void selectNextPreset();

    // Rename and delete the selected user preset, through dialogs; nothing
    // for DEFAULT and the factory presets. A new name follows the save
    // dialog's rules, asks before replacing another preset, and keeps the
    // preset selected; a failure is told and leaves the files as they were.
    // Deleting asks first and selects DEFAULT without loading it.
    bool canRenameOrDeleteSelected() const;
    void renameSelectedPreset();
    void deleteSelectedPreset();
    void finishRename (int itemId, int dialogResult, const juce::String& typedName);
    void finishDelete (int itemId, int dialogResult);

    // Marks the selected preset's name with a trailing " *" while any
    // parameter differs from what it set, and clears the mark when they
    // match again. Runs on a slow timer; callable at once.
    void updateModifiedMark();
    bool isModified() const noexcept { return markedItemId != 0; }
    static constexpr int modifiedCheckIntervalMs = 200;

    static juce::URL getManualURL();

    std::function<void (bool)> onEQToggle;

    // Opens the manual with the desktop's opener; false when there is none.
    // Replaceable so that nothing launches a browser in tests.
    std::function<bool (const juce::URL&)> openURL = ManualLink::openWithDesktop;

    PresetBox& getPresetBox() noexcept { return presetBox; }
    juce::Button& getEQButton() noexcept { return eqButton; }
    juce::Button& getManualButton() noexcept { return manualButton; }
    const PresetStore& getStore() const noexcept { return store; }

    // The brand text's measured width in its font: where the "TM" mark starts.
    static float getBrandTextWidth();

private:
    void writePreset (const juce::String& name, const std::filesystem::path& file);
    void timerCallback() override { updateModifiedMark(); }
    void renamePreset (int itemId, const std::filesystem::path& file, bool mayReplace);
    juce::String plainNameOf (int itemId) const;
    // What the selected preset set: the live values now, or the defaults.
    void rememberPresetValues (bool defaults);
    void showMark (int itemId, bool marked);
    void styleButton (juce::Button&);
    void describeControls();

    juce::AudioProcessorValueTreeState& parameters;
    PresetStore store;
    ParameterHistory* history = nullptr;
    std::vector<float> presetValues; // denormalised, in the processor's parameter order
    int markedItemId = 0;

    BarLookAndFeel barLookAndFeel;
    juce::Label brandLabel;
    PresetBox presetBox;
    juce::TextButton prevButton { "<" };
    juce::TextButton nextButton { ">" };
    SaveIconButton saveButton { "Save" };
    juce::TextButton eqButton { "EQ" };
    ManualIconButton manualButton { "Manual" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
};
