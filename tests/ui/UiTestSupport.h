#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
// JUCE's own message pump step (Linux); declared here so tests can deliver
// posted messages such as a text editor's Return key without a run loop.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace uitest
{
// Delivers every message posted so far.
inline void deliverPendingMessages()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

// A mouse event on target at a point given in its parent's coordinates, as
// the main panel sees events of the knobs it listens to.
inline juce::MouseEvent mouseEventOn (juce::Component& target, juce::Point<float> inParent, int clicks = 1)
{
    const auto local = inParent - target.getPosition().toFloat();
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             local,
             juce::ModifierKeys(),
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &target,
             &target,
             now,
             local,
             now,
             clicks,
             false };
}
} // namespace uitest
