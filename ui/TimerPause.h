#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// Stops every running timer of a component tree and later restarts exactly
// those, at their own intervals: a window nobody sees draws nothing and
// wakes nothing. Timers that belong to components deleted meanwhile are
// forgotten.
class TimerPause final
{
public:
    void pause (juce::Component& root);
    void resume();
    bool isPaused() const noexcept { return paused; }

private:
    struct Stopped
    {
        juce::Component::SafePointer<juce::Component> owner;
        juce::Timer* timer;
        int intervalMs;
    };
    void stopTimersOf (juce::Component&);

    std::vector<Stopped> stopped;
    bool paused = false;
};
