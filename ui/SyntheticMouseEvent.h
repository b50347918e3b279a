#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A mouse event aimed at a component without a real pointer, for driving the
// editor headlessly (snapshots with a hovered control, tests). position is in
// the target's own coordinates.
inline juce::MouseEvent makeSyntheticMouseEvent (juce::Component& target, juce::Point<float> position, int clicks = 0)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             juce::ModifierKeys(),
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &target,
             &target,
             now,
             position,
             now,
             clicks,
             false };
}
