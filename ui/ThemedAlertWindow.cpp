/*
 * Builds a dialog in the editor's palette and fonts. DialogLookAndFeel sets the colours of the
 * window, its text field and caret, and supplies fonts and button text drawing; ThemedAlertWindow
 * installs it on itself for its whole lifetime and copies its window colours onto itself.
 */
#include "ui/ThemedAlertWindow.h"

#include "ui/EditorFonts.h"
#include "ui/Palette.h"

ThemedAlertWindow::DialogLookAndFeel::DialogLookAndFeel()
{
    // Outline alpha forced to 1 so the border is fully opaque whatever the palette colour's alpha.
    setColour (juce::AlertWindow::backgroundColourId, Palette::fieldBackground);
    setColour (juce::AlertWindow::textColourId, Palette::menuText);
    setColour (juce::AlertWindow::outlineColourId, Palette::comboOutline.withAlpha (1.0f));

    // The name field, as the editor's value field looks.
    setColour (juce::TextEditor::backgroundColourId, Palette::comboFill);
    setColour (juce::TextEditor::textColourId, Palette::goldText);
    setColour (juce::TextEditor::highlightColourId, Palette::fieldHighlight);
    setColour (juce::TextEditor::highlightedTextColourId, Palette::menuHighlightText);
    setColour (juce::TextEditor::outlineColourId, Palette::fieldOutline);
    setColour (juce::TextEditor::focusedOutlineColourId, Palette::focusRing);
    setColour (juce::CaretComponent::caretColourId, Palette::goldText);
    // The dialog gives its text fields the combo box outline colour.
    setColour (juce::ComboBox::outlineColourId, Palette::fieldOutline);
}

juce::Font ThemedAlertWindow::DialogLookAndFeel::getAlertWindowTitleFont()
{
    // Sizes run title 20, message 16, other alert text 14.
    return EditorFonts::georgia (20.0f, juce::Font::bold);
}

juce::Font ThemedAlertWindow::DialogLookAndFeel::getAlertWindowMessageFont()
{
    return EditorFonts::georgia (16.0f);
}

juce::Font ThemedAlertWindow::DialogLookAndFeel::getAlertWindowFont()
{
    return EditorFonts::georgia (14.0f);
}

int ThemedAlertWindow::DialogLookAndFeel::getAlertWindowButtonHeight()
{
    // A fixed button height in pixels, whatever the font.
    return 32;
}

juce::Font ThemedAlertWindow::DialogLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return EditorFonts::georgia (16.0f, juce::Font::bold);
}

void ThemedAlertWindow::DialogLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button,
                                                           bool shouldDrawButtonAsHighlighted,
                                                           bool shouldDrawButtonAsDown)
{
    g.setFont (getTextButtonFont (button, button.getHeight()));
    // Hover and press both switch to the "on" text colour; text too wide for the button is not
    // shortened with an ellipsis.
    g.setColour (shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown ? Palette::buttonTextOn : Palette::goldText);
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, false);
}

ThemedAlertWindow::ThemedAlertWindow (const juce::String& title, const juce::String& message)
    : juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon, nullptr)
{
    setLookAndFeel (&dialogLookAndFeel);
    // Colours on the window too: it lays out its title and message in the
    // text colour it has when content is added.
    for (auto id :
         { juce::AlertWindow::backgroundColourId, juce::AlertWindow::textColourId, juce::AlertWindow::outlineColourId })
        setColour (id, dialogLookAndFeel.findColour (id));
}

ThemedAlertWindow::~ThemedAlertWindow()
{
    // Cleared here because the dialogLookAndFeel member is destroyed after this body, so the
    // window never points at a destroyed look-and-feel.
    setLookAndFeel (nullptr);
}
