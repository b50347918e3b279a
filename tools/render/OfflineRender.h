#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <optional>

// Runs a prepared processor over a whole buffer block by block, as a host
// would, and renders the reverb tail after it.
struct OfflineRender
{
    static constexpr float tailThresholdDb = -90.0f;

    double sampleRate = 48000.0;
    int blockSize = 512;
    // Fixed tail length; without one the tail runs until the output has
    // stayed below tailThresholdDb for a short while, at most maxTailSeconds.
    std::optional<double> tailSeconds;
    double maxTailSeconds = 12.0;
    std::function<void (double fraction)> onProgress;

    // Prepares the processor as a host would before playback starts.
    void prepare (juce::AudioProcessor& processor, int numChannels) const;

    // Runs a prepared processor; releases it at the end.
    juce::AudioBuffer<float> run (juce::AudioProcessor& processor, const juce::AudioBuffer<float>& input) const;
};
