#include "core/PluginProcessor.h"
#include "ui/PluginEditor.h"

#include <benchmark/benchmark.h>

#include <optional>

namespace
{
void paintInto (juce::Image& image, juce::Component& component)
{
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
}

// Lets the backdrop reach the decay's level, so its frame is the settled one
// a user looks at most of the time.
void settleBackdrop (MainPanel& panel)
{
    panel.getCanvas().waitForPaintings();
    panel.timerCallback();
    auto& canvas = panel.getCanvas();
    for (int tick = 0; tick < 5000 && canvas.isTimerRunning(); ++tick)
        canvas.timerCallback();
}

// The whole window repainted at the largest size (e.g. after the host
// uncovers it): every knob, caption and readout, the title image and the
// backdrop's cached frame, software-rendered.
void fullEditorPaintAt1960 (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    LumivelleProcessor processor;
    LumivelleEditor editor (processor);
    editor.setSize (1960, 1440);
    settleBackdrop (editor.getMainPanel());

    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    paintInto (image, editor); // title image and scaled paintings are built once

    for (auto _ : state)
    {
        editor.getMainPanel().repaint(); // drops the panel's buffered image
        paintInto (image, editor);
        benchmark::DoNotOptimize (image.getPixelAt (980, 720));
    }
}
BENCHMARK (fullEditorPaintAt1960)->Unit (benchmark::kMillisecond);

// What the user waits for when opening the window: building the editor and
// its first paint at the initial size. Closing it is left out, and so is the
// decoding of the later paintings on a worker thread, which an open editor
// takes in within a tick or two; it is waited for before the next opening,
// which then finds them in JUCE's image cache unless `firstInProcess` empties
// it, as if no window had been open before.
void openEditors (benchmark::State& state, bool firstInProcess)
{
    juce::ScopedJuceInitialiser_GUI juce;
    LumivelleProcessor processor;
    juce::Image image (juce::Image::ARGB, LumivelleEditor::initialWidth, LumivelleEditor::initialHeight, true);
    std::optional<LumivelleEditor> editor;

    for (auto _ : state)
    {
        editor.emplace (processor);
        paintInto (image, *editor);
        benchmark::DoNotOptimize (image.getPixelAt (420, 300));
        state.PauseTiming();
        editor->getMainPanel().getCanvas().waitForPaintings();
        editor.reset();
        if (firstInProcess)
            juce::ImageCache::releaseUnusedImages();
        state.ResumeTiming();
    }
}

void openEditor (benchmark::State& state)
{
    openEditors (state, false);
}
BENCHMARK (openEditor)->Unit (benchmark::kMillisecond);

// The same for the first window a process opens: no earlier editor left the
// paintings in the image cache.
void openFirstEditor (benchmark::State& state)
{
    openEditors (state, true);
}
BENCHMARK (openFirstEditor)->Unit (benchmark::kMillisecond);
} // namespace
