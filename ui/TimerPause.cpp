/*
 * Walks a component tree depth-first, records each running timer with its interval and stops it,
 * then on resume restarts only the recorded timers whose component still exists.
 */
#include "ui/TimerPause.h"

void TimerPause::stopTimersOf (juce::Component& component)
{
    if (auto* timer = dynamic_cast<juce::Timer*> (&component); timer != nullptr && timer->isTimerRunning())
    {
        stopped.push_back ({ &component, timer, timer->getTimerInterval() });
        timer->stopTimer();
    }
    for (auto* child : component.getChildren())
        stopTimersOf (*child);
}

void TimerPause::pause (juce::Component& root)
{
    if (paused)
        return;
    paused = true;
    stopped.clear();
    stopTimersOf (root);
}

void TimerPause::resume()
{
    if (! paused)
        return;
    paused = false;
    for (const auto& entry : stopped)
        if (entry.owner != nullptr)
            entry.timer->startTimer (entry.intervalMs);
    stopped.clear();
}
