#pragma once

#include "ui/KnobLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The tip shown for the knob the pointer rests on: which knob, what it says,
// where its box goes on the panel and how it is drawn. The panel decides
// when it shows and repaints around it.
class KnobHoverTip
{
public:
    void show (const juce::Component& knobComponent, KnobLayout::Knob knob);
    void hide();

    const juce::Component* getKnobComponent() const noexcept { return knobComponent; }
    bool isShowing() const noexcept { return knobComponent != nullptr && text.isNotEmpty(); }

    // The tip's box on a panel panelWidth wide; empty while no tip shows.
    juce::Rectangle<int> bounds (int panelWidth) const;
    void draw (juce::Graphics&, int panelWidth) const;

private:
    const juce::Component* knobComponent = nullptr;
    KnobLayout::Knob knob = KnobLayout::Knob::fly;
    juce::String text;
};
