#pragma once

#include "core/ParameterHistory.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's undo and redo keys: Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y
// redo (Cmd on macOS). Listens on the editor, so the keys work wherever the
// focus is inside it, unless the focused control uses them itself (a text
// field undoes its own typing).
class UndoKeys final : public juce::KeyListener
{
public:
    enum class Command
    {
        none,
        undo,
        redo
    };

    explicit UndoKeys (ParameterHistory& historyToUse) : history (historyToUse) {}

    bool keyPressed (const juce::KeyPress&, juce::Component*) override;

    static Command commandFor (const juce::KeyPress&);

private:
    ParameterHistory& history;
};
