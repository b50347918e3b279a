#pragma once

#include <juce_core/juce_core.h>

// What the standalone tells its user when the audio system saved in its
// settings could not be opened (JACK chosen, but no JACK server running or
// the server refusing the client): openedType is the system whose device did
// open, empty when none did. Empty when the saved system is the one that
// opened, or none was saved.
inline juce::String describeAudioFallback (const juce::String& savedType, const juce::String& openedType)
{
    if (savedType.isEmpty() || savedType == openedType)
        return {};

    const auto instead = openedType.isNotEmpty() ? "using " + openedType + " instead" : "no audio device is open";
    const auto reason = savedType == "JACK" ? " (no JACK server is running, or it refused the connection)" : "";
    return "Lumivelle: could not open " + savedType + reason + "; " + instead
           + ". Choose the audio system under Options > Audio/MIDI Settings.";
}
