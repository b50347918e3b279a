/*
 * Turns key presses into knob values and routes each press either to turning or to a context menu.
 * proportionStep maps a key to a move along the travel, valueForKey adds it through travelOf's
 * mapping, and keyPressed applies the result as one notified gesture. A menu press sets
 * pressIsForMenu so its drag and release never reach the slider, and focus changes repaint so
 * paint can add or drop the ring.
 */
#include "ui/RotaryKnob.h"

#include "core/ParameterHistory.h"
#include "ui/LumivelleLookAndFeel.h"

#include <cmath>

namespace
{
// Steps as proportions of travel: 1 %, 0.1 % with Shift, and 10 % for Page Up/Down.
constexpr double arrowStep = 0.01;
constexpr double fineStep = 0.001;
constexpr double pageStep = 0.1;

// Travel, as a proportion of the knob's sweep, that a key asks for; nothing
// for keys that are not for the knob.
std::optional<double> proportionStep (const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();
    // Keys with Ctrl, Alt or Cmd are left unhandled so the editor's shortcuts still reach their
    // owners.
    if (modifiers.isCtrlDown() || modifiers.isAltDown() || modifiers.isCommandDown())
        return std::nullopt;

    const auto arrow = modifiers.isShiftDown() ? fineStep : arrowStep;
    const auto code = key.getKeyCode();

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        return arrow;
    if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        return -arrow;
    if (code == juce::KeyPress::pageUpKey)
        return pageStep;
    if (code == juce::KeyPress::pageDownKey)
        return -pageStep;
    // A full sweep either way; valueForKey clamps it to the start or end of the travel.
    if (code == juce::KeyPress::homeKey)
        return -1.0;
    if (code == juce::KeyPress::endKey)
        return 1.0;
    return std::nullopt;
}
} // namespace

RotaryKnob::RotaryKnob()
{
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (true);
}

std::optional<double> RotaryKnob::valueForKey (const juce::KeyPress& key, const juce::NormalisableRange<double>& range,
                                               double currentValue)
{
    const auto step = proportionStep (key);
    if (! step)
        return std::nullopt;

    const auto proportion = juce::jlimit (0.0, 1.0, range.convertTo0to1 (currentValue) + *step);
    // Example on a linear range 0 to 10 with interval 1, at 5: Up gives proportion 0.51, value
    // 5.1, snapped back to 5, so the check below moves it to 6.
    auto value = range.snapToLegalValue (range.convertFrom0to1 (proportion));

    // Where the range is coarse, a small step would snap back to where it was.
    if (value == currentValue && range.interval > 0.0)
        value = range.snapToLegalValue (currentValue + std::copysign (range.interval, *step));

    return value;
}

juce::NormalisableRange<double> RotaryKnob::travelOf (juce::Slider& slider)
{
    // The lambdas hold the slider by reference, so the range is only usable while that slider
    // exists.
    juce::NormalisableRange<double> range (
        slider.getMinimum(), slider.getMaximum(),
        [&slider] (double, double, double proportion) { return slider.proportionOfLengthToValue (proportion); },
        [&slider] (double, double, double value) { return slider.valueToProportionOfLength (value); });
    range.interval = slider.getInterval();
    return range;
}

void RotaryKnob::mouseDown (const juce::MouseEvent& e)
{
    // Decided at the press and kept until release, so a menu press never turns the knob, even when
    // dragged.
    pressIsForMenu = e.mods.isPopupMenu();
    if (! pressIsForMenu)
    {
        juce::Slider::mouseDown (e);
        return;
    }

    // The focus follows the click, as for any other press.
    grabKeyboardFocus();
    if (onContextMenu)
        onContextMenu (e);
}

void RotaryKnob::mouseDrag (const juce::MouseEvent& e)
{
    if (! pressIsForMenu)
        juce::Slider::mouseDrag (e);
}

void RotaryKnob::mouseUp (const juce::MouseEvent& e)
{
    if (! pressIsForMenu)
        juce::Slider::mouseUp (e);
    pressIsForMenu = false;
}

bool RotaryKnob::keyPressed (const juce::KeyPress& key)
{
    const auto value = valueForKey (key, travelOf (*this), getValue());
    if (! value)
        return false;

    // A key that cannot move the value, such as End at the top, is still consumed but makes no
    // gesture.
    if (*value != getValue())
    {
        // Through the listeners an attachment turns this into a gesture; a
        // run of presses is one step to undo.
        const ParameterHistory::ScopedKeyStroke stroke;
        // Declared after the stroke, so the gesture ends before the stroke does.
        const ScopedDragNotification gesture (*this);
        setValue (*value, juce::sendNotificationSync);
    }
    return true;
}

juce::Rectangle<float> RotaryKnob::focusRingArea (juce::Rectangle<int> bounds)
{
    // Five pixels beyond the knob's drawn radius, as a square centred on the bounds.
    const auto radius = LumivelleLookAndFeel::knobRadius (bounds.getWidth(), bounds.getHeight()) + 5.0f;
    return juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (bounds.toFloat().getCentre());
}

void RotaryKnob::paint (juce::Graphics& g)
{
    // The ring is drawn after the slider so it lies over the knob.
    juce::Slider::paint (g);

    if (hasKeyboardFocus (false))
    {
        const auto ring = focusRingArea (getLocalBounds());
        LumivelleLookAndFeel::drawFocusRing (g, ring, 0.5f * ring.getWidth());
    }
}

void RotaryKnob::focusGained (FocusChangeType)
{
    // Repaints so the ring that paint draws appears or goes with the focus.
    repaint();
}

void RotaryKnob::focusLost (FocusChangeType)
{
    repaint();
}
