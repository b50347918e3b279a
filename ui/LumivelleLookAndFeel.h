#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's style: dark violet surfaces, gold text and outlines, knobs as
// shaded discs with a glowing pointer dot. Set on the main panel, so every
// child without a look and feel of its own inherits it.
class LumivelleLookAndFeel : public juce::LookAndFeel_V4
{
public:
    LumivelleLookAndFeel();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;

    // Popup menus: the editor's serif at the readout size, rows sized to it.
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    // A combo box's list opens in the window's popup menu layer, if it has
    // one: scaled with the design, never past the window's edges, scrolling
    // when longer.
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;

    void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;

    // Tooltips in the hover tip's colours and the editor's serif.
    juce::Rectangle<int> getTooltipBounds (const juce::String& text, juce::Point<int> screenPosition,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;
    static juce::Font tooltipFont();

    // The ring that marks the control holding the keyboard focus.
    static void drawFocusRing (juce::Graphics&, juce::Rectangle<float> area, float cornerSize);
    static constexpr float popupMenuFontHeight = 16.0f;
    static constexpr int popupMenuRowHeight = 24;

    // Radius of a knob drawn in bounds of the given size.
    static float knobRadius (int width, int height) noexcept;

    // Where the pointer dot of a knob in bounds (x, y, width, height) sits
    // for a slider position between 0 and 1.
    static juce::Point<float> pointerDotCentre (int x, int y, int width, int height, float sliderPosProportional,
                                                float rotaryStartAngle, float rotaryEndAngle) noexcept;

private:
    static juce::AttributedString tooltipAttributedString (const juce::String&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LumivelleLookAndFeel)
};

// A transparent layer over a window's design space, above everything the
// window draws, that popup menus open in.
class PopupMenuLayer final : public juce::Component
{
public:
    PopupMenuLayer() { setInterceptsMouseClicks (false, true); }

    // The layer of the window that holds the component, if there is one.
    static PopupMenuLayer* findFor (const juce::Component&);
};
