#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The last stage of the chain: a ramped dry/wet mix whose wet part is ducked
// by an envelope of the dry signal, so the tail makes room while the player
// is loud, followed by the output make-up gain.
class DuckedMix
{
public:
    static constexpr float duckingDepth = 0.12f;
    static constexpr float duckingMakeUp = 1.87f;
    static constexpr float outputGain = 1.2589f;

    void prepare (double sampleRate);

    // m: wet share 0..1. A new value starts a linear ramp of 50 ms.
    void setMix (float m) { mixSmoothed.setTargetValue (m); }

    // wet holds the processed block and receives the output; dry holds the
    // copy taken before the reverb. Both have at least numChannels x numSamples.
    void process (juce::AudioBuffer<float>& wet, const juce::AudioBuffer<float>& dry,
                  int numChannels, int numSamples) noexcept;

    float getEnvelope() const noexcept { return outputEnvelope; }
    const juce::SmoothedValue<float>& getMixSmoothed() const noexcept { return mixSmoothed; }

private:
    // Samples mixed per pass; the shares of a chunk live on the stack.
    static constexpr int chunkLength = 64;

    void computeShares (const float* dryLeft, const float* dryRight, float* dryShare, float* wetShare,
                        int numSamples) noexcept;

    juce::SmoothedValue<float> mixSmoothed { 1.0f };
    float outputEnvelope = 0.0f;
    float outputAttack = 0.0f;
    float outputRelease = 0.0f;
};
