#pragma once

#include "../support/MessagePump.h"
#include "core/Parameters.h"
#include "core/PluginProcessor.h"
#include "presets/PresetBar.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// A processor, an empty preset folder in the test's private HOME, and a bar
// built on demand (so a test can fill the folder first).
class PresetBarFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto home = juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", {}));
        ASSERT_TRUE (folder.isAChildOf (home)) << "preset folder outside the test's HOME: " << folder.getFullPathName();
        folder.deleteRecursively();
    }

    void TearDown() override
    {
        bar.reset();
        dispatchPendingMessages();
        folder.deleteRecursively();
    }

    PresetBar& makeBar()
    {
        bar = std::make_unique<PresetBar> (processor.parameters);
        bar->openURL = [this] (const juce::URL& url)
        {
            openedURLs.push_back (url.toString (false));
            return desktopCanOpen;
        };
        bar->showDialog = [this] (const PresetDialog& dialog, PresetDialog::Callback onClose)
        {
            dialogs.push_back ({ dialog, std::move (onClose) });
        };
        return *bar;
    }

    // The dialog shown last, still open, as "Title: message"; empty when none is.
    juce::String openDialog() const
    {
        return dialogs.empty() ? juce::String() : dialogs.back().dialog.title + ": " + dialogs.back().dialog.message;
    }

    // Closes the dialog shown last as a click on the button with this result
    // would, with this text in its name field.
    void answerDialog (int result, const juce::String& typedName = {})
    {
        ASSERT_FALSE (dialogs.empty()) << "no dialog to answer";
        auto shown = std::move (dialogs.back());
        dialogs.pop_back();
        shown.onClose (result, typedName);
    }

    void writeFile (const juce::String& name, const juce::String& content)
    {
        ASSERT_TRUE (folder.createDirectory().wasOk());
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText (content));
    }

    // A state document that differs from the defaults only in "fly".
    juce::String stateWithFly (float fly)
    {
        LumivelleProcessor other;
        other.parameters.getParameter ("fly")->setValueNotifyingHost (
            other.parameters.getParameterRange ("fly").convertTo0to1 (fly));
        return other.parameters.copyState().createXml()->toString();
    }

    float valueOf (const char* id) { return processor.parameters.getRawParameterValue (id)->load(); }

    void setValue (const char* id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    juce::Button& button (const juce::String& text)
    {
        for (auto* child : bar->getChildren())
            if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getButtonText() == text)
                return *b;
        throw std::runtime_error ("no button " + text.toStdString());
    }

    void click (const juce::String& text)
    {
        button (text).triggerClick();
        dispatchPendingMessages();
    }

    juce::StringArray itemNames()
    {
        juce::StringArray names;
        auto& box = bar->getPresetBox();
        for (int i = 0; i < box.getNumItems(); ++i)
            names.add (box.getItemText (i));
        return names;
    }

    // The drop-down as text: item IDs, "|" for a separator.
    juce::String menuLayout()
    {
        juce::StringArray entries;
        for (juce::PopupMenu::MenuItemIterator it (*bar->getPresetBox().getRootMenu()); it.next();)
            entries.add (it.getItem().isSeparator ? "|" : juce::String (it.getItem().itemID));
        return entries.joinIntoString (" ");
    }

    juce::Array<juce::File> folderContents() const
    {
        return folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*");
    }

    LumivelleProcessor processor;
    juce::File folder = PresetStore::getDefaultPresetFolder();
    std::unique_ptr<PresetBar> bar;
    std::vector<juce::String> openedURLs;
    bool desktopCanOpen = true; // what the stand-in opener answers

    struct ShownDialog
    {
        PresetDialog dialog;
        PresetDialog::Callback onClose;
    };
    std::vector<ShownDialog> dialogs;
};
