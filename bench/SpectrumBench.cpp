#include "tests/support/ProcessorHarness.h"
#include "ui/SpectrumView.h"

#include <benchmark/benchmark.h>

namespace
{
// One EQ panel tick's worth of spectrum work on the message thread at the
// standard 980-unit window: 33 ms of 48 kHz audio taken from the tap,
// analysed, and painted behind the curve on the panel's 972 x 196 area.
void spectrumTickAt980 (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    SpectrumTap tap;
    tap.setSampleRate (48000.0);
    SpectrumView view (tap);
    const auto noise = harness::makeNoise (2, 1600, 0.25f, 3);
    juce::Image image (juce::Image::ARGB, 972, 196, true);

    for (auto _ : state)
    {
        tap.push (noise.getReadPointer (0), noise.getReadPointer (1), noise.getNumSamples());
        view.tick (0.033f);
        juce::Graphics g (image);
        view.paint (g, 972.0f, 196.0f);
    }
}
} // namespace

BENCHMARK (spectrumTickAt980)->Unit (benchmark::kMicrosecond);
