#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Music-like test audio for long runs: bursts of plucked tones and
// percussive noise hits, separated by long stretches of digital silence in
// which the reverb's tail decays all the way down (where denormal numbers
// would appear). Deterministic for a given seed.
class SoakSignal
{
public:
    SoakSignal (double sampleRate, int seed);

    // Writes the next block (stereo); tells whether it holds any sound.
    bool fillNext (juce::AudioBuffer<float>& block);

    // Seconds since the last block that held sound (0 inside a burst).
    double secondsSinceSound() const noexcept { return (double) silentSamples / sampleRate; }

private:
    struct Voice
    {
        float phase = 0.0f, increment = 0.0f, level = 0.0f, decay = 0.0f, pan = 0.5f, noise = 0.0f;
    };

    void startSection();
    void startNote();
    float nextNoise() noexcept;

    double sampleRate;
    juce::Random random;
    bool inBurst = false;
    juce::int64 sectionRemaining = 0, nextNoteIn = 0, silentSamples = 0;
    std::array<Voice, 6> voices {};
    size_t nextVoice = 0;
};
