#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <cmath>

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
    void process (juce::AudioBuffer<float>& wet, const juce::AudioBuffer<float>& dry, int numChannels,
                  int numSamples) noexcept
    {
        process (wet, dry, numChannels, 0, numSamples, [] (float&, float&) noexcept {});
    }

    // The same, with a last stage for the wet signal run frame by frame inside
    // the mix's own per-sample loop: finishWetFrame (left, right) changes
    // channels 0 and 1 of wet in place just before they are mixed. The
    // envelope's chain of dependent operations then overlaps the stage's.
    // Needs at least two channels. Mixes the samples from startSample on.
    template <typename WetStage>
    void process (juce::AudioBuffer<float>& wet, const juce::AudioBuffer<float>& dry, int numChannels, int startSample,
                  int numSamples, WetStage&& finishWetFrame) noexcept;

    // Lets the dry envelope start again from silence; the mix ramp is kept.
    void reset() noexcept { outputEnvelope = 0.0f; }


private:
    // Samples mixed per pass; the shares of a chunk live on the stack.
    static constexpr int chunkLength = 64;

    template <typename WetStage>
    void computeShares (const float* dryLeft, const float* dryRight, float* wetLeft, float* wetRight, float* dryShare,
                        float* wetShare, int numSamples, WetStage& finishWetFrame) noexcept;
    static void mixChannel (const float* dryShare, const float* wetShare, const float* dry, float* out,
                            int numSamples) noexcept;

    juce::SmoothedValue<float> mixSmoothed { 1.0f };
    float outputEnvelope = 0.0f;
    float outputAttack = 0.0f;
    float outputRelease = 0.0f;
};

// The shares of one chunk: they depend on the ramp and on the dry envelope,
// both sample-by-sample recursions, so they are worked out first, for all
// channels at once.
template <typename WetStage>
void DuckedMix::computeShares (const float* dryLeft, const float* dryRight, float* wetLeft, float* wetRight,
                               float* dryShare, float* wetShare, int numSamples, WetStage& finishWetFrame) noexcept
{
    // The follower's coefficient is picked by indexing rather than by a
    // branch: whether the raw dry level rises above the envelope is close to
    // a coin toss for noisy material.
    const float followerCoefficients[2] = { outputAttack, outputRelease };
    float envelope = outputEnvelope;

    // Outside a ramp every next value is the target: no need to step it.
    const bool ramping = mixSmoothed.isSmoothing();
    const float steadyMix = mixSmoothed.getTargetValue();

    for (size_t i = 0; i < (size_t) numSamples; ++i)
    {
        finishWetFrame (wetLeft[i], wetRight[i]);

        const auto v = ramping ? mixSmoothed.getNextValue() : steadyMix;
        const auto level = juce::jmax (std::abs (dryLeft[i]), std::abs (dryRight[i]));
        // Far above full scale the duck stops at silence instead of
        // flipping the wet signal's polarity.
        envelope += (level - envelope) * followerCoefficients[level <= envelope ? 1 : 0];
        dryShare[i] = 1.0f - v;
        wetShare[i] = v * (std::max (0.0f, 1.0f - duckingDepth * envelope) * duckingMakeUp);
    }
    outputEnvelope = envelope;
}

template <typename WetStage>
void DuckedMix::process (juce::AudioBuffer<float>& wet, const juce::AudioBuffer<float>& dry, int numChannels,
                         int startSample, int numSamples, WetStage&& finishWetFrame) noexcept
{
    if (numChannels < 1)
        return;

    const int second = numChannels >= 2 ? 1 : 0;
    std::array<float, chunkLength> dryShare, wetShare;
    const int end = startSample + numSamples;

    for (int start = startSample; start < end; start += chunkLength)
    {
        const int length = std::min (chunkLength, end - start);
        computeShares (dry.getReadPointer (0, start), dry.getReadPointer (second, start),
                       wet.getWritePointer (0, start), wet.getWritePointer (second, start), dryShare.data(),
                       wetShare.data(), length, finishWetFrame);

        for (int c = 0; c < numChannels; ++c)
            mixChannel (dryShare.data(), wetShare.data(), dry.getReadPointer (c, start), wet.getWritePointer (c, start),
                        length);
    }
}
