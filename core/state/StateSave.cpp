/*
 * Saves the parameter tree as a binary state blob and checks it with the same text checks a
 * restore applies. If that blob would be refused, it writes again with only the PARAM children's
 * ids and values, so that a saved session stays restorable.
 */
#include "core/state/StateSave.h"

#include "core/state/StateRestore.h"

namespace
{
// The frame around the text: magic and length before it, a zero byte after.
constexpr std::size_t headerBytes = 8, terminatorBytes = 1;

void writeBlob (const juce::ValueTree& state, juce::MemoryBlock& destination)
{
    destination.reset();
    // When createXml gives nothing, destination stays empty, and isRestorable rejects it.
    if (auto xml = state.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destination);
}

bool isRestorable (const juce::MemoryBlock& blob)
{
    // A blob is header, text and terminator; one with no text byte between them cannot be
    // restored.
    if (blob.getSize() <= headerBytes + terminatorBytes)
        return false;
    const auto* text = static_cast<const char*> (blob.getData()) + headerBytes;
    return whyStateTextIsRefused (text, blob.getSize() - headerBytes - terminatorBytes).isEmpty();
}

// The root and its parameters' ids and values, nothing else.
juce::ValueTree parametersOnly (const juce::ValueTree& state)
{
    static const juce::Identifier childType ("PARAM"), idProperty ("id"), valueProperty ("value");
    juce::ValueTree trimmed (state.getType());
    for (const auto& child : state)
        if (child.hasType (childType))
            trimmed.appendChild (juce::ValueTree (childType, { { idProperty, child[idProperty] },
                                                               { valueProperty, child[valueProperty] } }),
                                 nullptr);
    return trimmed;
}
} // namespace

void writeRestorableState (const juce::ValueTree& state, juce::MemoryBlock& destination)
{
    writeBlob (state, destination);
    if (! isRestorable (destination))
        writeBlob (parametersOnly (state), destination);
}
