#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

// A knob that also works from the keyboard: it takes the focus when clicked
// or tabbed to, shows a ring while it has it, and turns with the arrow keys
// (1 % of its travel; with Shift 0.1 %), Page Up/Down (10 %) and Home/End.
// Each key press is one complete change gesture, so a host records it as
// automation just as it does a drag.
class RotaryKnob final : public juce::Slider
{
public:
    RotaryKnob();

    bool keyPressed (const juce::KeyPress&) override;
    // A popup-menu click (right button, or Ctrl+click on a Mac) calls
    // onContextMenu and never turns the knob.
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    // Never resets the value, whatever enabled the slider's reset since:
    // double-clicks are the panel's, for its value editor.
    void mouseDoubleClick (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;

    // The value a key press turns a knob to, or nothing for keys a knob
    // leaves to others (Tab, shortcuts with Ctrl, Alt or Cmd, ...). A step too
    // small to reach the next legal value still moves by one interval.
    static std::optional<double> valueForKey (const juce::KeyPress&, const juce::NormalisableRange<double>&,
                                              double currentValue);

    // A slider's value range with its own mapping to travel (its skew).
    static juce::NormalisableRange<double> travelOf (juce::Slider&);

    // Where the focus ring goes for a knob drawn in bounds of this size.
    static juce::Rectangle<float> focusRingArea (juce::Rectangle<int> bounds);

    std::function<void (const juce::MouseEvent&)> onContextMenu;

private:
    bool pressIsForMenu = false;
};
