/*
 * Turns a key press into undo, redo or nothing, and runs the command on the parameter history.
 * keyPressed consumes only the presses that commandFor recognises.
 */
#include "ui/UndoKeys.h"

UndoKeys::Command UndoKeys::commandFor (const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();
    // Every keyboard modifier except command and shift: holding any of them, Alt for instance,
    // makes the press no command.
    const auto others = juce::ModifierKeys::allKeyboardModifiers & ~juce::ModifierKeys::commandModifier
                        & ~juce::ModifierKeys::shiftModifier;
    if (! modifiers.isCommandDown() || modifiers.testFlags (others))
        return Command::none;

    // Upper-casing lets a lower-case key code match too.
    const auto letter = juce::CharacterFunctions::toUpperCase (static_cast<juce::juce_wchar> (key.getKeyCode()));
    if (letter == 'Z')
        return modifiers.isShiftDown() ? Command::redo : Command::undo;
    // Shift+Y is left unhandled.
    if (letter == 'Y' && ! modifiers.isShiftDown())
        return Command::redo;
    return Command::none;
}

bool UndoKeys::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    switch (commandFor (key))
    {
        case Command::undo:
            history.undo();
            return true;
        case Command::redo:
            history.redo();
            return true;
        case Command::none:
            break;
    }
    return false;
}
