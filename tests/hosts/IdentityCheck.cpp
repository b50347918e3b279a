/*
 * Checks what a host reads of the plug-in's identity, logging each mismatch with the value it
 * actually got.
 */
#include "HostChecks.h"

void checkIdentity (juce::AudioPluginInstance& plugin, CheckLog& log)
{
    log.expect (plugin.getName() == "Lumivelle", "name is \"" + plugin.getName() + "\"");
    log.expect (plugin.getMainBusNumInputChannels() == 2 && plugin.getMainBusNumOutputChannels() == 2,
                "main buses are stereo in and out (got " + juce::String (plugin.getMainBusNumInputChannels()) + " in, "
                    + juce::String (plugin.getMainBusNumOutputChannels()) + " out)");
    // The tail is a double, so it is compared within a tolerance rather than exactly.
    log.expect (std::abs (plugin.getTailLengthSeconds() - 12.0) < 1.0e-6,
                "tail is 12 s (got " + juce::String (plugin.getTailLengthSeconds()) + ")");
    log.expect (! plugin.acceptsMidi() && ! plugin.producesMidi(), "no MIDI in or out");
    log.expect (plugin.hasEditor(), "has an editor");
}
