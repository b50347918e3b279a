#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A short dry phrase for hearing the reverb without an input file: plucked
// chord tones, a few percussive clicks and a spoken-like noise burst, so the
// tail, the width and the ducking all have something to act on.
juce::AudioBuffer<float> makeDemoPhrase (double sampleRate);
