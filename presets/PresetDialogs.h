#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

// The dialogs saving a preset shows: what each says and offers, built into a
// window only when it is shown, so that tests can read and answer them
// without a display. In each, Return takes the action and Escape cancels
// (result 0).
struct PresetDialog
{
    struct Button
    {
        juce::String text;
        int result;
        bool takesReturn;
    };

    juce::String title;
    juce::String message;
    juce::String nameFieldLabel; // a text field named "name" when not empty
    std::vector<Button> buttons;

    static PresetDialog rename (const juce::String& presetName);
    static PresetDialog confirmDelete (const juce::String& presetName);
    // A notice that an action on a preset failed, saying why.
    static PresetDialog actionFailure (const juce::String& action, const juce::String& presetName,
                                       const juce::String& reason);

    static PresetDialog save();
    static PresetDialog replace (const juce::String& presetName);
    static PresetDialog failure (const juce::String& presetName, const juce::String& reason);
    // A message with an OK button.
    static PresetDialog notice (const juce::String& title, const juce::String& message);

    // The window in the editor's style, not yet on screen.
    std::shared_ptr<juce::AlertWindow> createWindow() const;

    // Called once the dialog has closed, with the result of the button that
    // closed it and the text of its name field (empty without one).
    using Callback = std::function<void (int result, const juce::String& typedName)>;

    // Puts the window on screen, modal, with the keyboard focus in its name
    // field if it has one. With an owner, the window closes when the owner
    // is deleted, without calling back (the editor that asked has gone).
    static void showModal (const PresetDialog&, Callback, juce::Component* owner = nullptr);
};
