#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// What a render's summary reports. Non-finite samples are counted, not
// skipped: a render holding one is a failure, never a quiet file.
struct OutputLevels
{
    float peak = 0.0f;
    double rms = 0.0;
    juce::int64 nonFiniteSamples = 0;
    int firstNonFiniteSample = -1; // the earliest, over all channels

    static OutputLevels measure (const juce::AudioBuffer<float>&);
};
