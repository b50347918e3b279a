/*
 * Drives a processor over an input buffer in fixed blocks, then keeps feeding it silence for the
 * tail, and collects everything in one output buffer. That buffer is sized for the longest
 * possible tail and trimmed at the end to where rendering stopped. A fixed tail always runs to its
 * length; otherwise the tail ends after a stretch of quiet output.
 */
#include "OfflineRender.h"

namespace
{
// True when every channel's peak magnitude in the block is below threshold; a block with no
// channels counts as below.
bool blockIsBelow (const juce::AudioBuffer<float>& block, float threshold)
{
    for (int c = 0; c < block.getNumChannels(); ++c)
        if (block.getMagnitude (c, 0, block.getNumSamples()) >= threshold)
            return false;
    return true;
}
} // namespace

void OfflineRender::prepare (juce::AudioProcessor& processor, int numChannels) const
{
    processor.setPlayConfigDetails (numChannels, numChannels, sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
}

juce::AudioBuffer<float> OfflineRender::run (juce::AudioProcessor& processor,
                                             const juce::AudioBuffer<float>& input) const
{
    const auto numChannels = input.getNumChannels();
    const auto inputLength = input.getNumSamples();
    // Tail budget in samples: 12 s at 48 kHz gives 576000 samples after the input.
    const auto maxTail = static_cast<int> ((tailSeconds ? *tailSeconds : maxTailSeconds) * sampleRate);
    // 0.1 s of quiet, 4800 samples at 48 kHz, is required, so a brief dip inside the tail does not
    // end it.
    const auto quietNeeded = static_cast<int> (0.1 * sampleRate);
    const auto threshold = juce::Decibels::decibelsToGain (tailThresholdDb);

    juce::AudioBuffer<float> output (numChannels, inputLength + maxTail);
    juce::AudioBuffer<float> block (numChannels, blockSize);
    juce::MidiBuffer midi;
    int position = 0;
    int quietRun = 0;

    while (position < inputLength + maxTail)
    {
        const auto length = juce::jmin (blockSize, inputLength + maxTail - position);
        // The last block may be shorter; avoidReallocating keeps the allocation, and clear zeros
        // whatever the input does not fill.
        block.setSize (numChannels, length, false, false, true);
        block.clear();

        // The block's share of the input: all of it inside the input, part of it at the boundary,
        // none in the tail; e.g. input 1000, position 512 and length 512 give 488.
        const auto fromInput = juce::jlimit (0, length, inputLength - position);
        for (int c = 0; c < numChannels; ++c)
            block.copyFrom (c, 0, input, c, position, fromInput);

        processor.processBlock (block, midi);

        for (int c = 0; c < numChannels; ++c)
            output.copyFrom (c, position, block, c, 0, length);

        position += length;

        if (onProgress)
            onProgress (static_cast<double> (position) / (inputLength + maxTail));

        // Quiet counts only for blocks that end past the input and only without a fixed tail; a
        // single loud block resets the run.
        if (position > inputLength && ! tailSeconds)
        {
            quietRun = blockIsBelow (block, threshold) ? quietRun + length : 0;
            if (quietRun >= quietNeeded)
                break;
        }
    }

    processor.releaseResources();
    // Keeps the rendered samples and drops the unused part of the tail budget.
    output.setSize (numChannels, position, true, false, true);
    return output;
}
