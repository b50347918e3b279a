#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// One equaliser handle as the keyboard and accessibility clients see it: a
// focusable spot the panel keeps over the handle. Mouse events pass through
// to the panel. Left/Right (and Page Up/Down, Home/End) move the frequency;
// Up/Down move the gain where the handle has one, else the frequency too;
// Shift+Up/Down move the Q where it has one. Each key press is one change
// gesture on the parameter it moves.
class EQHandleControl final : public juce::Component
{
public:
    EQHandleControl (const juce::String& title, const juce::String& description, juce::Slider& frequency,
                     juce::Slider* gain, juce::Slider* q, std::function<juce::String()> valueText);

    bool keyPressed (const juce::KeyPress&) override;
    void paint (juce::Graphics&) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;

    // Centred on the handle, with room for the focus ring.
    void placeOver (juce::Point<float> handleCentre);

    juce::String getValueText() const { return valueText(); }

    static constexpr int size = 30;

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    static bool nudge (juce::Slider&, const juce::KeyPress&);

    juce::Slider& frequency;
    juce::Slider* gain;
    juce::Slider* q;
    std::function<juce::String()> valueText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQHandleControl)
};
