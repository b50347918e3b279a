#include "ui/AngelCanvas.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr int canvasWidth = 980;
constexpr int canvasHeight = 720;

// One frame of a canvas whose level changes every frame, as while the decay
// knob is dragged: every paint composes a fresh frame. The level sweeps the
// range given by the arguments (in thousandths).
void BM_MovingCanvasFrame (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    AngelCanvas canvas;
    canvas.setSize (canvasWidth, canvasHeight);

    juce::Image screen (juce::Image::ARGB, canvasWidth, canvasHeight, true);
    juce::Graphics g (screen);

    const auto low = (float) state.range (0) / 1000.0f;
    const auto high = (float) state.range (1) / 1000.0f;
    int frame = 0;

    for (auto _ : state)
    {
        const auto sweep = 0.5f - 0.5f * std::cos (0.05f * (float) frame++);
        canvas.currentLevel = low + (high - low) * sweep;
        canvas.glowLevel = canvas.currentLevel;
        canvas.rayPhase = std::fmod (0.032f * (float) frame, juce::MathConstants<float>::twoPi);
        canvas.settled = false;
        canvas.paint (g);
        benchmark::ClobberMemory();
    }
}

// A settled canvas only blits its cached frame.
void BM_SettledCanvasFrame (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    AngelCanvas canvas;
    canvas.setSize (canvasWidth, canvasHeight);
    canvas.currentLevel = canvas.glowLevel = 0.5f;

    juce::Image screen (juce::Image::ARGB, canvasWidth, canvasHeight, true);
    juce::Graphics g (screen);

    for (auto _ : state)
    {
        canvas.paint (g);
        benchmark::ClobberMemory();
    }
}
} // namespace

BENCHMARK (BM_MovingCanvasFrame)->Args ({ 0, 1000 })->Args ({ 900, 1000 })->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SettledCanvasFrame)->Unit (benchmark::kMillisecond);
