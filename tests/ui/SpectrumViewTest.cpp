#include "../support/MessagePump.h"
#include "core/PluginProcessor.h"
#include "ui/PluginEditor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
void playTone (LumivelleProcessor& processor, double frequency, int blocks)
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
                    0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * position / 48000.0));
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
