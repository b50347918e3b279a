/*
 * Checks that a plug-in's saved state carries over intact into a second, freshly loaded instance.
 * checkStateRoundTrip saves the defaults, gives every parameter except bypass a random value and
 * saves again. It checks the component state's framing, then loads a second instance at 48 kHz
 * with 512-sample blocks and restores the saved bytes into it. Both the re-saved bytes and each
 * parameter's displayed text must match, and a false CheckLog::expect stops any step that depends
 * on it.
 */
#include "HostChecks.h"
#include "HostState.h"
#include "PluginLoader.h"

#include <cstring>

namespace
{
// The component state starts with the plug-in's own frame.
void checkStateFrame (const juce::MemoryBlock& component, CheckLog& log)
{
    // The frame is a four-byte magic, a four-byte little-endian XML length, the XML and a zero
    // byte, so 9 bytes is the size with empty XML and anything larger holds at least one XML byte.
    if (! log.expect (component.getSize() > 9, "host state carries no component state"))
        return;

    const auto* bytes = static_cast<const char*> (component.getData());
    log.expect (std::memcmp (bytes, "VC2!", 4) == 0, "component state does not start with the magic VC2!");

    const auto xmlLength = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);
    // Keeps the terminator index 8 + xmlLength inside the block; a 100-byte block accepts lengths
    // up to 91.
    if (! log.expect (8 + xmlLength < component.getSize(),
                      "state length field " + juce::String (xmlLength) + " exceeds the state"))
        return;

    log.expect (bytes[8 + xmlLength] == 0, "state XML is not followed by a zero byte");
    const juce::String xml = juce::String::fromUTF8 (bytes + 8, (int) xmlLength);
    log.expect (xml.contains ("<LUMIVELLE_STATE>"), "state XML has no LUMIVELLE_STATE element");
}

void moveEveryParameter (juce::AudioPluginInstance& plugin, juce::Random& random)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter != plugin.getBypassParameter())
            parameter->setValueNotifyingHost (random.nextFloat());
}

// The plug-in snaps each value to its interval, so the host's copy of a
// value it set may differ slightly from what the plug-in saved; the text
// the plug-in shows for it is what must survive.
void checkSameValues (juce::AudioPluginInstance& source, juce::AudioPluginInstance& target, CheckLog& log)
{
    const auto sourceParameters = source.getParameters();
    const auto targetParameters = target.getParameters();

    if (! log.expect (sourceParameters.size() == targetParameters.size(),
                      "restored instance has another parameter count"))
        return;

    // Parameters are paired by index, so this relies on both instances listing them in the same
    // order.
    for (int i = 0; i < sourceParameters.size(); ++i)
    {
        const auto expected = sourceParameters[i]->getCurrentValueAsText();
        const auto restored = targetParameters[i]->getCurrentValueAsText();
        log.expect (expected == restored,
                    "parameter " + juce::String (i) + " restored as " + restored + ", saved " + expected);
    }
}
} // namespace

void checkStateRoundTrip (juce::AudioPluginInstance& source, PluginLoader& loader, juce::Random& random, CheckLog& log)
{
    juce::MemoryBlock defaults;
    source.getStateInformation (defaults);

    moveEveryParameter (source, random);
    juce::MemoryBlock saved;
    source.getStateInformation (saved);
    // If nothing changed here, the byte and text comparisons below could pass on the defaults
    // alone.
    log.expect (saved != defaults, "moving every parameter left the host state unchanged");
    checkStateFrame (componentStateOf (saved), log);

    juce::String error;
    auto target = loader.create (48000.0, 512, error);
    if (! log.expect (target != nullptr, "second instance failed to load: " + error))
        return;

    target->setStateInformation (saved.getData(), (int) saved.getSize());
    juce::MemoryBlock restored;
    target->getStateInformation (restored);

    log.expect (restored == saved, "restored instance saves other bytes (" + juce::String (restored.getSize()) + " vs "
                                       + juce::String (saved.getSize()) + ")");
    checkSameValues (source, *target, log);
}
