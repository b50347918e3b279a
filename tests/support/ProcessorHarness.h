#pragma once

#include "core/PluginProcessor.h"

#include <cmath>
#include <cstring>

// Small helpers for driving the processor the way a host does.
namespace harness
{
// Uniform noise in [-gain, gain], reproducible from its seed.
inline juce::AudioBuffer<float> makeNoise (int channels, int samples, float gain, int seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, gain * (random.nextFloat() * 2.0f - 1.0f));
    return buffer;
}

// Sets a parameter in its own units, as host automation would.
inline void setParameter (LumivelleProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Runs the whole buffer through a prepared processor in blocks of hostBlock.
inline juce::AudioBuffer<float> renderInBlocks (LumivelleProcessor& processor, juce::AudioBuffer<float> audio,
                                                int hostBlock)
{
    juce::MidiBuffer midi;
    for (int start = 0; start < audio.getNumSamples(); start += hostBlock)
    {
        const auto length = juce::jmin (hostBlock, audio.getNumSamples() - start);
        juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, length);
        processor.processBlock (view, midi);
    }
    return audio;
}

// Runs blocks of a constant level on both channels; gives the last block.
inline juce::AudioBuffer<float> processConstantBlocks (LumivelleProcessor& processor, float level, int blockLength,
                                                       int blocks)
{
    juce::AudioBuffer<float> buffer (2, blockLength);
    juce::MidiBuffer midi;
    for (int block = 0; block < blocks; ++block)
    {
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), level, blockLength);
        processor.processBlock (buffer, midi);
    }
    return buffer;
}

inline bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;
    return true;
}

// Same channel count, length and bits (so -0 and +0 differ, and NaNs compare).
inline bool bitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}
} // namespace harness
