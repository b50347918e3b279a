#pragma once

#include "ui/LumivelleLookAndFeel.h"

// A dialog in the editor's style: dark field, gold serif text, the editor's
// buttons. It opens as a window of its own, outside the editor's look and
// feel, so it carries one.
class ThemedAlertWindow final : public juce::AlertWindow
{
public:
    class DialogLookAndFeel final : public LumivelleLookAndFeel
    {
    public:
        DialogLookAndFeel();

        juce::Font getAlertWindowTitleFont() override;
        juce::Font getAlertWindowMessageFont() override;
        juce::Font getAlertWindowFont() override;
        int getAlertWindowButtonHeight() override;
        juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
        void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                             bool shouldDrawButtonAsDown) override;
    };

    // Add content after construction: the window lays it out in this style.
    ThemedAlertWindow (const juce::String& title, const juce::String& message);
    ~ThemedAlertWindow() override;

private:
    DialogLookAndFeel dialogLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThemedAlertWindow)
};
