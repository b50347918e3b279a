/*
 * Produces the soak test's stereo audio one sample at a time, switching between burst and silence
 * sections. Sections strictly alternate, and since inBurst starts false, the constructor's
 * startSection begins with a burst. During a burst, startNote hands notes to six voices in turn,
 * and each voice plays a decaying pair of partials with noise. A silence zeroes every voice, so
 * each burst starts fresh.
 */
#include "SoakSignal.h"

#include <cmath>

SoakSignal::SoakSignal (double rate, int seed) : sampleRate (rate), random (seed)
{
    startSection();
}

void SoakSignal::startSection()
{
    inBurst = ! inBurst;
    // Bursts of 2-20 s; silences of 20 s to 3 minutes, long enough for the
    // longest decay setting to fall through the whole float range.
    const auto seconds = inBurst ? 2.0 + 18.0 * random.nextDouble() : 20.0 + 160.0 * random.nextDouble();
    sectionRemaining = (juce::int64) (seconds * sampleRate);
    nextNoteIn = 0;
    if (! inBurst)
        for (auto& voice : voices)
            voice = {};
}

float SoakSignal::nextNoise() noexcept
{
    return random.nextFloat() * 2.0f - 1.0f;
}

void SoakSignal::startNote()
{
    auto& voice = voices[nextVoice];
    nextVoice = (nextVoice + 1) % voices.size();

    // nextInt (48) gives MIDI notes 36 to 83; note 69 gives 440 Hz.
    const auto midiNote = 36 + random.nextInt (48);
    const auto frequency = 440.0 * std::pow (2.0, (midiNote - 69) / 12.0);
    voice.increment = (float) (juce::MathConstants<double>::twoPi * frequency / sampleRate);
    voice.phase = 0.0f;
    voice.level = 0.1f + 0.5f * random.nextFloat();
    // Per-sample factor that cuts the level by a factor of e over 0.05 to 1.55 s; for 0.5 s at 48
    // kHz it is exp (-1/24000).
    voice.decay = (float) std::exp (-1.0 / ((0.05 + 1.5 * random.nextDouble()) * sampleRate));
    voice.pan = random.nextFloat();
    voice.noise = random.nextInt (4) == 0 ? 0.8f : 0.05f; // now and then a drum-like hit

    nextNoteIn = (juce::int64) ((0.05 + 0.6 * random.nextDouble()) * sampleRate);
}

bool SoakSignal::fillNext (juce::AudioBuffer<float>& block)
{
    auto* left = block.getWritePointer (0);
    auto* right = block.getWritePointer (1);
    bool sounding = false;

    for (int i = 0; i < block.getNumSamples(); ++i)
    {
        if (sectionRemaining-- <= 0)
            startSection();

        if (! inBurst)
        {
            left[i] = right[i] = 0.0f;
            continue;
        }

        if (nextNoteIn-- <= 0)
            startNote();

        float l = 0.0f, r = 0.0f;
        for (auto& voice : voices)
        {
            // Voices cleared by a silence have level 0, so they are skipped here too.
            if (voice.level < 1.0e-6f)
                continue;
            const auto tone = std::sin (voice.phase) + 0.3f * std::sin (2.0f * voice.phase);
            const auto sample = voice.level * (tone * 0.5f + voice.noise * nextNoise() * voice.level);
            voice.phase = std::fmod (voice.phase + voice.increment, juce::MathConstants<float>::twoPi);
            voice.level *= voice.decay;
            voice.noise *= 0.999f;
            l += sample * (1.0f - voice.pan);
            r += sample * voice.pan;
        }
        left[i] = juce::jlimit (-1.0f, 1.0f, l);
        right[i] = juce::jlimit (-1.0f, 1.0f, r);
        // Any burst sample counts as sound, even when every voice has faded.
        sounding = true;
    }

    // The count grows only by whole blocks that are entirely silent.
    silentSamples = sounding ? 0 : silentSamples + block.getNumSamples();
    return sounding;
}
