#pragma once

#include <juce_graphics/juce_graphics.h>

// Text centred in an area with a soft glow around it, in the font already
// set on g: the glow colour drawn at the eight neighbouring offsets, then the
// text in gold on top.
void drawGlowingText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Colour glow);

// A knob's caption: glowing text in the label glow.
void drawKnobLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area);
