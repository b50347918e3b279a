/*
 * Sizes the bottom-right grip from the window's width and tells the window when a drag of the grip
 * is in progress.
 */
#include "ui/CornerResizer.h"

CornerResizer::CornerResizer (juce::Component& window, juce::ComponentBoundsConstrainer* windowConstrainer)
    : juce::ResizableCornerComponent (&window, windowConstrainer)
{
    setAlwaysOnTop (true);
    setTitle ("Resize window");
    // A grip for the mouse; the host's own window controls serve the keyboard.
    setWantsKeyboardFocus (false);
}

int CornerResizer::sideForWindowWidth (int windowWidth)
{
    // The window's width over the design width, times 18, clamped to 12..24. For example, 980
    // gives 18, 490 gives 9 (raised to 12), and 1960 gives 36 (cut to 24).
    const auto windowScale = static_cast<float> (windowWidth) / static_cast<float> (designWidth);
    return juce::jlimit (smallestSide, largestSide, juce::roundToInt (sidePerWindowScale * windowScale));
}

juce::Rectangle<int> CornerResizer::boundsInWindow (int windowWidth, int windowHeight)
{
    const auto side = sideForWindowWidth (windowWidth);
    return { windowWidth - side, windowHeight - side, side, side };
}

void CornerResizer::mouseDrag (const juce::MouseEvent& e)
{
    const juce::ScopedValueSetter<bool> during (resizing, true);
    juce::ResizableCornerComponent::mouseDrag (e);
}
