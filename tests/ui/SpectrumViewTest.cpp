#include "../support/MessagePump.h"
#include "../support/HeadlessWindow.h"
#include "core/Parameters.h"
#include "core/PluginProcessor.h"
#include "ui/PluginEditor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
void playTone (LumivelleProcessor& processor, double frequency, int blocks, float amplitude = 0.5f)
{
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    static int position = 0;
    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < 512; ++i, ++position)
            for (int c = 0; c < 2; ++c)
                block.setSample (
                    c, i,
                    amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * position / 48000.0));
        processor.processBlock (block, midi);
    }
}
} // namespace

// The tap is listened to exactly while the panel is shown, and the panel's
// spectrum is of what the processor played.
TEST (SpectrumView, ListensWhileTheEQPanelIsShownAndShowsTheWetSignal)
{
    LumivelleProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    LumivelleEditor editor (processor);
    auto& button = editor.getMainPanel().getPresetBar().getEQButton();
    auto& tap = processor.getSpectrumTap();
    EXPECT_FALSE (tap.isListening());

    button.triggerClick();
    dispatchPendingMessages();
    auto* eq = editor.getMainPanel().getEQPanel();
    ASSERT_NE (eq, nullptr);
    ASSERT_NE (eq->getSpectrumView(), nullptr);
    EXPECT_TRUE (tap.isListening());

    playTone (processor, 2000.0, 40);
    eq->timerCallback();
    const auto& analyser = eq->getSpectrumView()->getAnalyser();
    const auto& levels = analyser.getLevels();
    const auto loudest = (size_t) (std::max_element (levels.begin(), levels.end()) - levels.begin());
    EXPECT_NEAR (std::log2 (analyser.getFrequencies()[loudest] / 2000.0f), 0.0f, 1.0f / 12.0f);

    auto image = editor.createComponentSnapshot (editor.getLocalBounds());
    EXPECT_GT (image.getWidth(), 0);

    // Samples copied for this panel but never read are not the next one's.
    playTone (processor, 2000.0, 4);
    ASSERT_GT (tap.getNumWaiting(), 0);
    button.triggerClick();
    dispatchPendingMessages();
    EXPECT_FALSE (tap.isListening());

    button.triggerClick();
    dispatchPendingMessages();
    EXPECT_TRUE (tap.isListening());
    EXPECT_EQ (tap.getNumWaiting(), 0);
}

namespace
{
// Pixels the view paints into a clear panel-sized image.
juce::Image paintAlone (const SpectrumView& view, int w, int h)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    view.paint (g, (float) w, (float) h);
    return image;
}

int paintedPixelsInRows (const juce::Image& image, int firstRow, int endRow)
{
    int count = 0;
    for (int y = firstRow; y < endRow; ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    return count;
}

// Ticks the view as the panel does, after each tick's worth of samples.
void tickWith (SpectrumView& view, const std::function<float (int)>& sample, double seconds)
{
    const int tickSamples = 48000 * EQPanel::spectrumIntervalMs / 1000;
    std::vector<float> block ((size_t) tickSamples);
    for (int done = 0; done < (int) (seconds * 48000.0); done += tickSamples)
    {
        for (int i = 0; i < tickSamples; ++i)
            block[(size_t) i] = sample (done + i);
        view.feed (block.data(), tickSamples);
        view.tick (EQPanel::spectrumIntervalMs / 1000.0f);
    }
}
} // namespace

TEST (SpectrumView, DrawsNothingForSilenceAndNeverReachesThePanelsEdges)
{
    SpectrumTap tap;
    SpectrumView view (tap);
    constexpr int w = 972, h = 196, edgeRows = 8;
    const auto nothing = [] (int)
    {
        return 0.0f;
    };

    struct Case
    {
        const char* name;
        std::function<float (int)> sample;
        bool drawn;
    };
    const Case cases[] {
        { "silence", nothing, false },
        { "DC", [] (int) { return 1.0f; }, false }, // inaudible
        { "not finite", [] (int i) { return i % 3 == 0 ? std::numeric_limits<float>::infinity() : NAN; }, false },
        { "below -96 dBFS", [] (int i) { return 1.0e-5f * (float) std::sin (0.1 * i); }, false },
        { "full-scale square", [] (int i) { return (i / 24) % 2 == 0 ? 1.0f : -1.0f; }, true },
        { "full-scale noise", [] (int i) { return (float) ((i * 7919) % 2001 - 1000) / 1000.0f; }, true },
    };
    for (const auto& c : cases)
    {
        // Longer than the quiet that clears the view.
        tickWith (view, c.sample, SpectrumView::quietSeconds + 0.2);
        const auto image = paintAlone (view, w, h);
        EXPECT_EQ (paintedPixelsInRows (image, 0, h) > 0, c.drawn) << c.name;
        EXPECT_EQ (paintedPixelsInRows (image, 0, edgeRows), 0) << c.name;
        EXPECT_EQ (paintedPixelsInRows (image, h - edgeRows, h), 0) << c.name;

        // A second of silence afterwards clears it, whatever came before.
        tickWith (view, nothing, SpectrumView::quietSeconds + 0.1);
        EXPECT_EQ (paintedPixelsInRows (paintAlone (view, w, h), 0, h), 0) << "after " << c.name;
    }
}

TEST (SpectrumView, NothingRepaintsAtRestAndSoundRepaintsOnlyTheSpectrumAtMost30TimesASecond)
{
    LumivelleProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    auto* fly = processor.parameters.getParameter (ParameterIDs::fly);
    fly->setValueNotifyingHost (fly->convertTo0to1 (0.3f)); // a short tail
    LumivelleEditor editor (processor);
    HeadlessWindow window (editor);
    auto& panel = editor.getMainPanel();
    panel.getPresetBar().getEQButton().triggerClick();
    dispatchPendingMessages();
    auto* eq = panel.getEQPanel();
    ASSERT_NE (eq, nullptr);
    const auto eqArea = window.getLocalArea (eq, eq->getLocalBounds());

    // Let the backdrop's opening fade and the readouts' repaints after the
    // knobs took their values finish.
    panel.getCanvas().waitForPaintings();
    for (int i = 0; i < 1000 && (i < MainPanel::readoutRepaintTicks || panel.getCanvas().isTimerRunning()); ++i)
    {
        panel.timerCallback();
        panel.getCanvas().timerCallback();
    }
    ASSERT_FALSE (panel.getCanvas().isTimerRunning());

    // Ticks of every timer that runs, with the audio the processor plays in
    // between (blocks of 512 at 48 kHz).
    const auto run = [&] (double seconds, float amplitude)
    {
        int ticks = 0;
        for (double t = 0.0; t < seconds; t += eq->getTimerInterval() / 1000.0, ++ticks)
        {
            playTone (processor, 1000.0, juce::roundToInt (eq->getTimerInterval() * 48.0 / 512.0), amplitude);
            panel.timerCallback();
            eq->timerCallback();
        }
        return ticks;
    };

    window.takeRepaints();
    run (3.0, 0.0f);
    EXPECT_TRUE (window.takeRepaints().empty()) << "silence";
    EXPECT_EQ (eq->getTimerInterval(), EQPanel::quietIntervalMs);

    run (0.2, 0.5f); // the timer speeds up at the first tick with sound
    window.takeRepaints();
    const auto ticks = run (1.0, 0.5f);
    const auto repaints = window.takeRepaints();
    EXPECT_GE (eq->getTimerInterval(), 1000 / 30 + 1);
    EXPECT_GT (repaints.size(), 0u);
    EXPECT_LE ((int) repaints.size(), ticks);
    // Inside the panel, and clear of its top, which no level reaches.
    for (const auto& area : repaints)
    {
        EXPECT_TRUE (eqArea.contains (area)) << area.toString();
        EXPECT_GT (area.getY(), eqArea.getY() + 8) << area.toString();
    }

    // Sound stops: once the reverb's tail has died away, the spectrum clears
    // within its second and a tick, then rests.
    run (4.0, 0.0f);
    window.takeRepaints();
    run (2.0, 0.0f);
    EXPECT_TRUE (window.takeRepaints().empty()) << "after the sound";
    EXPECT_EQ (eq->getTimerInterval(), EQPanel::quietIntervalMs);
}
