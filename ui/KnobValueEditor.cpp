#include "ui/KnobValueEditor.h"

#include "core/state/NumberText.h"
#include "ui/EditorFonts.h"
#include "ui/Palette.h"

KnobValueEditor::KnobValueEditor (juce::Component& owner) : panel (owner) {}

void KnobValueEditor::show (juce::Slider& knob, juce::Rectangle<float> area)
{
    field.reset(); // a new double-click discards what was typed
    target = &knob;

    auto editor = std::make_unique<juce::TextEditor> (juce::String(), 0);
    editor->setFont (EditorFonts::georgia (14.0f));
    editor->setColour (juce::TextEditor::textColourId, Palette::goldText);
    editor->setColour (juce::TextEditor::backgroundColourId, Palette::fieldBackground);
    editor->setColour (juce::TextEditor::outlineColourId, Palette::valueEditorOutline);
    // The field has the focus all the time it is open.
    editor->setColour (juce::TextEditor::focusedOutlineColourId, Palette::valueEditorOutline);
    editor->setColour (juce::TextEditor::highlightColourId, Palette::fieldHighlight);
    editor->setColour (juce::CaretComponent::caretColourId, Palette::goldText);
    editor->setJustification (juce::Justification::centred);
    editor->setSelectAllWhenFocused (true);
    // Screen readers announce the field by what it sets.
    editor->setTitle (knob.getTitle() + " value");
    editor->setDescription ("Type a value and press Return");

    const juce::Rectangle<int> rounded { juce::roundToInt (area.getX()), juce::roundToInt (area.getY()),
                                         juce::roundToInt (area.getWidth()), juce::roundToInt (area.getHeight()) };
    editor->setBounds (rounded.expanded (4, 2));
    editor->setText (juce::String (knob.getValue(), 1), false);

    // Escape is deliberately not handled: only Return or leaving the field
    // commits, and nothing else closes it.
    editor->onReturnKey = [this]
    {
        commit();
    };
    editor->onFocusLost = [this]
    {
        commit();
    };

    panel.addAndMakeVisible (*editor);
    editor->grabKeyboardFocus();
    field = std::move (editor);
    panel.repaint();
}

void KnobValueEditor::commit()
{
    if (field == nullptr)
        return;

    if (target != nullptr)
    {
        // One complete gesture: a host records it, and it is one step to undo.
        const juce::Slider::ScopedDragNotification gesture (*target);
        target->setValue (readTypedNumber (field->getText()), juce::sendNotificationSync);
    }

    target = nullptr;
    panel.repaint();
    // Last: this may run inside the field's own callback.
    field.reset();
}
