#pragma once

#include "tests/support/MessagePump.h"
#include "ui/SyntheticMouseEvent.h"

#include <juce_gui_basics/juce_gui_basics.h>


namespace uitest
{
// A mouse event on target at a point given in its parent's coordinates, as
// the main panel sees events of the knobs it listens to.
inline juce::MouseEvent mouseEventOn (juce::Component& target, juce::Point<float> inParent, int clicks = 1)
{
    return makeSyntheticMouseEvent (target, inParent - target.getPosition().toFloat(), clicks);
}
} // namespace uitest
