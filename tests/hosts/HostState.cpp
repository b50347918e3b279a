/*
 * Pulls the plug-in's own component state out of a saved host state; the second overload saves the
 * instance's host state first and hands it to the first.
 */
#include "HostState.h"

juce::MemoryBlock componentStateOf (const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock component;

    // A state that is not JUCE's binary XML, or has no IComponent child, leaves the result empty.
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (auto* child = xml->getChildByName ("IComponent"))
            component.fromBase64Encoding (child->getAllSubText());

    return component;
}

juce::MemoryBlock componentStateOf (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);
    return componentStateOf (hostState);
}
