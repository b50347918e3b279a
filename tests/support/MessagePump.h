#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
// JUCE's own message-queue step on Linux; it has no public header.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

// Delivers every message already posted to the message thread (asynchronous
// notifications, button clicks), as the event loop would between events.
inline void dispatchPendingMessages()
{
    for (int guard = 0; guard < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++guard)
    {}
}
