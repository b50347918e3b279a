#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The window's bottom-right resize grip. It grows and shrinks with the
// window, within limits that keep it easy to grab yet clear of the preset
// bar's "?" button at every size.
class CornerResizer final : public juce::ResizableCornerComponent
{
public:
    CornerResizer (juce::Component& window, juce::ComponentBoundsConstrainer* windowConstrainer);

    void mouseDrag (const juce::MouseEvent&) override;
    // True while a drag of the grip is resizing the window, so the window
    // can tell the user's sizes from the ones its host imposes meanwhile.
    bool isResizing() const noexcept { return resizing; }

    // Side length in window pixels for a window of the given width.
    static int sideForWindowWidth (int windowWidth);

    // Where the grip goes in a window of the given size.
    static juce::Rectangle<int> boundsInWindow (int windowWidth, int windowHeight);

    // The most design units the grip ever covers (at the narrowest window):
    // what the controls beside the window's corner keep clear of.
    static constexpr float largestDesignSize = 24.0f;

    static constexpr int designWidth = 980;
    static constexpr int smallestSide = 12;
    static constexpr int largestSide = 24;
    static constexpr float sidePerWindowScale = 18.0f;

private:
    bool resizing = false;
};
