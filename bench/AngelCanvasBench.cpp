#include "ui/AngelCanvas.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>

namespace
{
constexpr int canvasWidth = 980;
constexpr int canvasHeight = 720;

// One frame of a canvas whose level changes every frame, as while the decay
// knob is dragged: every paint composes a fresh frame. The level sweeps the
// range given by the first two arguments (in thousandths); the third is the
// display scale in percent (200: a 980 x 720 canvas on 1960 x 1440 pixels,
// as in a 1960-wide window or at 980 on a 2x screen).
void BM_MovingCanvasFrame (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    AngelCanvas canvas;
    canvas.waitForPaintings();
    canvas.setSize (canvasWidth, canvasHeight);

    const auto scale = (float) state.range (2) / 100.0f;
    juce::Image screen (juce::Image::ARGB, juce::roundToInt ((float) canvasWidth * scale),
                        juce::roundToInt ((float) canvasHeight * scale), true);
    juce::Graphics g (screen);
    g.addTransform (juce::AffineTransform::scale (scale));

    const auto low = (float) state.range (0) / 1000.0f;
    const auto high = (float) state.range (1) / 1000.0f;
    int frame = 0;

    // The paintings are stretched to the screen's pixels at the first paint,
    // once: not part of a moving frame.
    canvas.paint (g);

    // The frame is shared out over the cores: the process's CPU time per
    // frame, all threads together, is reported beside the caller's.
    const auto processClockAtStart = std::clock();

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

    const auto processSeconds = (double) (std::clock() - processClockAtStart) / CLOCKS_PER_SEC;
    state.counters["all_threads_cpu"] = benchmark::Counter (processSeconds, benchmark::Counter::kAvgIterations);
}

// A settled canvas only blits its cached frame.
void BM_SettledCanvasFrame (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    AngelCanvas canvas;
    canvas.waitForPaintings();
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

BENCHMARK (BM_MovingCanvasFrame)
    ->Args ({ 0, 1000, 100 })
    ->Args ({ 900, 1000, 100 })
    ->Args ({ 0, 1000, 200 })
    ->Args ({ 900, 1000, 200 })
    ->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SettledCanvasFrame)->Unit (benchmark::kMillisecond);
