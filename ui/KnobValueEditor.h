#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The field a double-click on a knob's readout opens on the panel: it shows
// the value, takes a typed one and sets the knob to it when Return is
// pressed or the field loses the focus, then closes.
class KnobValueEditor
{
public:
    // panel: where the field is shown, repainted as it opens and closes.
    explicit KnobValueEditor (juce::Component& panel);

    // Opens the field over area for knob; a field already open is discarded
    // with what was typed in it.
    void show (juce::Slider& knob, juce::Rectangle<float> area);

    juce::TextEditor* getField() const noexcept { return field.get(); }
    // Whether the field is open for this knob (its readout then gives way).
    bool isEditing (const juce::Slider& knob) const noexcept { return target == &knob; }

private:
    void commit();

    juce::Component& panel;
    std::unique_ptr<juce::TextEditor> field;
    juce::Slider* target = nullptr;
};
