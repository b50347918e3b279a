#pragma once

#include "analysis/ResponseMeasurement.h"

#include <juce_graphics/juce_graphics.h>

// One picture of a render: input and output level over time, a spectrogram of
// the output and the decay curves of the settings' impulse response with their
// T30 lines, titled with the settings. Drawn headless with JUCE's software
// renderer in the editor's palette and serif.
namespace Plot
{
struct Content
{
    juce::String title;
    juce::String settings;
    double sampleRate = 48000.0;
    juce::AudioBuffer<float> input; // may be empty
    juce::AudioBuffer<float> output;
    ResponseMeasurement decay; // of the impulse response at the same settings
};

inline constexpr int defaultWidth = 1600;
inline constexpr int defaultHeight = 1000;

// Where the level panel lies in a picture of the default size.
inline const juce::Rectangle<float> levelArea { 110.0f, 132.0f, 1310.0f, 210.0f };

juce::Image draw (const Content&, int width = defaultWidth, int height = defaultHeight);

// Non-finite output samples are left out of the picture; this says so, or is empty.
juce::String describeNonFinite (const juce::AudioBuffer<float>& audio, double sampleRate);

// Writes whole or not at all (see AtomicFile): a failed write leaves an
// existing file as it was.
juce::String writePng (const juce::Image&, const juce::File& file);
} // namespace Plot
