#pragma once

// TEMPORARY stand-in for the backdrop, with only what the main panel uses.
// Deleted when the real backdrop lands.

#include <juce_gui_basics/juce_gui_basics.h>

class AngelCanvas : public juce::Component,
                    public juce::Timer
{
public:
    ~AngelCanvas() override { stopTimer(); }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xFF08060E)); }
    void timerCallback() override
    {
        currentLevel = glowLevel = targetLevel;
        settled = true;
        stopTimer();
    }

    static constexpr int timerIntervalMs = 33;

    float currentLevel = 0.0f;
    float targetLevel = 0.0f;
    float glowLevel = 0.0f;
    bool settled = true;
};
