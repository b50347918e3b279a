/*
 * Turns arrow and paging keys on an equaliser handle into changes of its frequency, gain or Q
 * slider, each wrapped as one host gesture and one undo keystroke. It also lets accessibility
 * clients read and set the frequency slider, using the panel's text for the handle. The component
 * takes no mouse clicks and paints only a focus ring while it holds keyboard focus.
 */
#include "ui/EQHandleControl.h"

#include "core/ParameterHistory.h"
#include "ui/LumivelleLookAndFeel.h"
#include "ui/RotaryKnob.h"

namespace
{
// The frequency is what an accessibility client reads and sets; its text
// names the gain and Q as well where the handle has them.
class HandleValue final : public juce::AccessibilityValueInterface
{
public:
    HandleValue (juce::Slider& frequencyToUse, std::function<juce::String()> text)
        : frequency (frequencyToUse), valueText (std::move (text))
    {}

    bool isReadOnly() const override { return false; }
    double getCurrentValue() const override { return frequency.getValue(); }

    void setValue (double newValue) override
    {
        // The drag notification brackets the set with a begin and end gesture, so the host sees
        // one edit, as it would from a mouse drag.
        const juce::Slider::ScopedDragNotification gesture (frequency);
        frequency.setValue (newValue, juce::sendNotificationSync);
    }

    juce::String getCurrentValueAsString() const override { return valueText(); }
    // Parses the text with the frequency slider's own conversion, then goes through setValue so it
    // is a gesture too.
    void setValueAsString (const juce::String& text) override { setValue (frequency.getValueFromText (text)); }

    AccessibleValueRange getRange() const override
    {
        return { { frequency.getMinimum(), frequency.getMaximum() }, frequency.getInterval() };
    }

private:
    juce::Slider& frequency;
    std::function<juce::String()> valueText;
};

bool isVerticalArrow (const juce::KeyPress& key)
{
    return key.getKeyCode() == juce::KeyPress::upKey || key.getKeyCode() == juce::KeyPress::downKey;
}
} // namespace

EQHandleControl::EQHandleControl (const juce::String& title, const juce::String& description,
                                  juce::Slider& frequencyToUse, juce::Slider* gainToUse, juce::Slider* qToUse,
                                  std::function<juce::String()> text)
    : frequency (frequencyToUse), gain (gainToUse), q (qToUse), valueText (std::move (text))
{
    setTitle (title);
    setDescription (description);
    setWantsKeyboardFocus (true);
    // Neither this component nor any child takes clicks, so presses reach the panel beneath, which
    // does the dragging.
    setInterceptsMouseClicks (false, false);
    setSize (size, size);
}

bool EQHandleControl::nudge (juce::Slider& slider, const juce::KeyPress& key)
{
    // valueForKey yields nothing for keys it does not handle; the key is then reported unhandled
    // so it can travel on to other components.
    const auto value = RotaryKnob::valueForKey (key, RotaryKnob::travelOf (slider), slider.getValue());
    if (! value)
        return false;

    // A key that leaves the value unchanged, such as Up at the top of the range, still counts as
    // handled but opens no gesture and no undo step.
    if (*value != slider.getValue())
    {
        const ParameterHistory::ScopedKeyStroke stroke;
        const juce::Slider::ScopedDragNotification gesture (slider);
        slider.setValue (*value, juce::sendNotificationSync);
    }
    return true;
}

bool EQHandleControl::keyPressed (const juce::KeyPress& key)
{
    // Checked before the gain case, because that case would otherwise take Shift+Up/Down as well.
    if (q != nullptr && isVerticalArrow (key) && key.getModifiers().isShiftDown())
        return nudge (*q, juce::KeyPress (key.getKeyCode())); // the plain step: Shift picks Q here
    if (gain != nullptr && isVerticalArrow (key))
        return nudge (*gain, key);
    return nudge (frequency, key);
}

void EQHandleControl::placeOver (juce::Point<float> handleCentre)
{
    setCentrePosition (handleCentre.roundToInt());
}

void EQHandleControl::paint (juce::Graphics& g)
{
    // Passing false counts only this component's own focus, not a child's.
    if (hasKeyboardFocus (false))
        LumivelleLookAndFeel::drawFocusRing (g, getLocalBounds().toFloat(), 0.5f * static_cast<float> (size));
}

void EQHandleControl::focusGained (FocusChangeType)
{
    // Repaints on each focus change, so the ring appears and disappears.
    repaint();
}

void EQHandleControl::focusLost (FocusChangeType)
{
    repaint();
}

std::unique_ptr<juce::AccessibilityHandler> EQHandleControl::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (
        *this, juce::AccessibilityRole::slider, juce::AccessibilityActions {},
        juce::AccessibilityHandler::Interfaces { std::make_unique<HandleValue> (frequency, valueText) });
}
