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
// A new window can take the keyboard focus only once it is mapped, which the
// window system does a moment after it is put on screen: until the window
// has the focus, this gives it to the name field, for at most a second.
class FocusOnceShown final : private juce::Timer
{
public:
    explicit FocusOnceShown (juce::Component& fieldToFocus) : field (&fieldToFocus)
    {
        field->grabKeyboardFocus();
        startTimer (40);
    }

private:
    void timerCallback() override
    {
        auto* peer = field != nullptr ? field->getPeer() : nullptr;
        if (peer == nullptr || peer->isFocused() || ++ticks > 25)
        {
            stopTimer();
            return;
        }
        field->grabKeyboardFocus();
    }

    juce::Component::SafePointer<juce::Component> field;
    int ticks = 0;
};

// Closes the dialog, without its callback, when the component that asked for
// it is deleted.
class ClosesWithOwner final : private juce::ComponentListener
{
public:
    ClosesWithOwner (juce::Component& ownerToWatch, juce::AlertWindow& dialogWindow)
        : owner (&ownerToWatch), window (&dialogWindow)
    {
        owner->addComponentListener (this);
    }

    ~ClosesWithOwner() override
    {
        if (owner != nullptr)
            owner->removeComponentListener (this);
    }

    bool ownerIsGone() const noexcept { return gone; }

private:
    void componentBeingDeleted (juce::Component& component) override
    {
        component.removeComponentListener (this);
        gone = true;
        if (window != nullptr)
        {
            window->exitModalState (0);
            window->setVisible (false);
        }
    }

    juce::Component::SafePointer<juce::Component> owner;
    juce::Component::SafePointer<juce::AlertWindow> window;
    bool gone = false;
};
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

void PresetDialog::showModal (const PresetDialog& dialog, Callback onClose, juce::Component* owner)
{
    auto window = dialog.createWindow();
    auto ownerWatch = owner != nullptr ? std::make_shared<ClosesWithOwner> (*owner, *window) : nullptr;
    auto focus = std::make_shared<std::unique_ptr<FocusOnceShown>>();
    auto closed = [window, ownerWatch, focus, onClose = std::move (onClose)] (int result) mutable
    {
        focus->reset();
        if (ownerWatch == nullptr || ! ownerWatch->ownerIsGone())
            onClose (result, window->getTextEditorContents ("name"));
        // The modal manager still refers to the window while this callback
        // runs; let it go once that bookkeeping is over.
        juce::MessageManager::callAsync ([window, ownerWatch] {});
    };
    window->enterModalState (true, juce::ModalCallbackFunction::create (std::move (closed)), false);

    // The window hands its focus to its first button; in the save dialog the
    // name is what the user is here to type.
    if (auto* nameField = window->getTextEditor ("name"))
        *focus = std::make_unique<FocusOnceShown> (*nameField);
}
