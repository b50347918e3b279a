#include "presets/PresetDialogs.h"

#include "ui/ThemedAlertWindow.h"

namespace
{
// As the list shows it; a name too long for the dialog's width (it has no
// spaces to wrap at, at worst) is cut short.
juce::String quoted (const juce::String& presetName)
{
    constexpr int longest = 40;
    const auto name = presetName.toUpperCase();
    return "\""
           + (name.length() <= longest ? name : name.substring (0, longest - 1) + juce::String::charToString (0x2026))
           + "\"";
}
} // namespace

PresetDialog PresetDialog::save()
{
    return {
        "Save Preset", "Enter a name for this preset:", "Preset name:", { { "Save", 1, true }, { "Cancel", 0, false } }
    };
}

PresetDialog PresetDialog::replace (const juce::String& presetName)
{
    return { "Replace Preset",
             "A preset named " + quoted (presetName) + " already exists. Replace it?",
             {},
             { { "Replace", 1, true }, { "Cancel", 0, false } } };
}

PresetDialog PresetDialog::failure (const juce::String& presetName, const juce::String& reason)
{
    return notice ("Preset Not Saved", quoted (presetName) + " could not be saved: " + reason + ".");
}

PresetDialog PresetDialog::rename (const juce::String& presetName)
{
    return { "Rename Preset",
             "Enter a new name for " + quoted (presetName) + ":",
             "Preset name:",
             { { "Rename", 1, true }, { "Cancel", 0, false } } };
}

PresetDialog PresetDialog::confirmDelete (const juce::String& presetName)
{
    return { "Delete Preset",
             "Delete the preset " + quoted (presetName) + "? Its file is removed from the preset folder.",
             {},
             { { "Delete", 1, false }, { "Cancel", 0, true } } };
}

PresetDialog PresetDialog::actionFailure (const juce::String& action, const juce::String& presetName,
                                          const juce::String& reason)
{
    return notice ("Preset Not " + action,
                   quoted (presetName) + " could not be " + action.toLowerCase() + ": " + reason + ".");
}

PresetDialog PresetDialog::notice (const juce::String& title, const juce::String& message)
{
    return { title, message, {}, { { "OK", 1, true } } };
}

std::shared_ptr<juce::AlertWindow> PresetDialog::createWindow() const
{
    auto window = std::make_shared<ThemedAlertWindow> (title, message);
    if (nameFieldLabel.isNotEmpty())
    {
        window->addTextEditor ("name", {}, nameFieldLabel);
        auto* field = window->getTextEditor ("name");
        field->setTitle (nameFieldLabel.trimCharactersAtEnd (":"));
        field->setDescription ("the name to save the current settings under");
    }
    // A text field passes Return on to the window, which clicks the button
    // registered for it; Escape closes the window with result 0.
    for (const auto& button : buttons)
        window->addButton (button.text, button.result,
                           button.takesReturn ? juce::KeyPress (juce::KeyPress::returnKey) : juce::KeyPress());
    return window;
}

void PresetDialog::showModal (const PresetDialog& dialog, Callback onClose)
{
    auto window = dialog.createWindow();
    auto closed = [window, onClose = std::move (onClose)] (int result)
    {
        onClose (result, window->getTextEditorContents ("name"));
        // The modal manager still refers to the window while this callback
        // runs; let it go once that bookkeeping is over.
        juce::MessageManager::callAsync ([window] {});
    };
    window->enterModalState (true, juce::ModalCallbackFunction::create (std::move (closed)), false);

    // The window hands its focus to its first button; in the save dialog the
    // name is what the user is here to type.
    if (auto* nameField = window->getTextEditor ("name"))
        nameField->grabKeyboardFocus();
}
