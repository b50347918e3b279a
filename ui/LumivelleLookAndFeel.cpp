/*
 * Gives the editor's JUCE widgets their look: buttons, combo boxes, rotary knobs, popup menus, the
 * corner resizer, tooltips and slider text boxes. A button's state is reduced to one of three
 * looks, which pick its fill and the strength of its glow and outline. Rotary knobs are layered
 * gradient ellipses whose radius and pointer position come from knobRadius and pointerDotCentre.
 * Combo box menus open inside a PopupMenuLayer found near the box, and plain menu items are drawn
 * at the menu font's full size. Focused buttons and combo boxes get the same gold focus ring.
 */
#include "ui/LumivelleLookAndFeel.h"

#include "ui/EditorFonts.h"
#include "ui/Palette.h"

#include <cmath>

namespace
{
enum class ButtonLook
{
    on,
    hover,
    plain
};

// Pressed or toggled on outranks hover, so a toggled button keeps the on look under the pointer.
ButtonLook buttonLook (const juce::Button& button, bool highlighted, bool down)
{
    if (down || button.getToggleState())
        return ButtonLook::on;
    return highlighted ? ButtonLook::hover : ButtonLook::plain;
}

// Strength of the glow and outline for each look.
float buttonLevel (ButtonLook look)
{
    // The plain case breaks out to the return after the switch.
    switch (look)
    {
        case ButtonLook::on:
            return 0.75f;
        case ButtonLook::hover:
            return 0.55f;
        case ButtonLook::plain:
            break;
    }
    return 0.35f;
}

juce::Colour buttonFill (ButtonLook look)
{
    switch (look)
    {
        case ButtonLook::on:
            return Palette::buttonFillOn;
        case ButtonLook::hover:
            return Palette::buttonFillHover;
        case ButtonLook::plain:
            break;
    }
    return Palette::buttonFill;
}

void fillEllipseWith (juce::Graphics& g, juce::ColourGradient gradient, juce::Rectangle<float> area)
{
    g.setGradientFill (std::move (gradient));
    g.fillEllipse (area);
}

juce::Rectangle<float> circle (juce::Point<float> centre, float radius)
{
    // Bounding square of a circle: centre (10, 10) with radius 4 gives (6, 6, 8, 8).
    return { centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius };
}
} // namespace

LumivelleLookAndFeel::LumivelleLookAndFeel()
{
    // Set on the look-and-feel itself, so menus drawn with it, combo box lists included, use these
    // colours.
    setColour (juce::PopupMenu::backgroundColourId, Palette::menuBackground);
    setColour (juce::PopupMenu::textColourId, Palette::menuText);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Palette::menuHighlight);
    setColour (juce::PopupMenu::highlightedTextColourId, Palette::menuHighlightText);
}

// The colour JUCE passes in is ignored; fill and outline come from the look alone.
void LumivelleLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                 bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto look = buttonLook (button, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
    const auto level = buttonLevel (look);

    // Inset by half a pixel so the 1-pixel outline stays inside the bounds; a 25-high button gives
    // r 24 high and a corner of 9.12.
    const auto r = button.getLocalBounds().toFloat().reduced (0.5f);
    const auto corner = 0.38f * r.getHeight();

    g.setColour (buttonFill (look));
    g.fillRoundedRectangle (r, corner);

    // Hover and on add a glow over the full bounds at a quarter of the look's level: alpha 0.1875
    // when on, 0.1375 on hover.
    if (look != ButtonLook::plain)
    {
        g.setColour (Palette::buttonGlow.withAlpha (0.25f * level));
        g.fillRoundedRectangle (button.getLocalBounds().toFloat(), corner + 0.5f);
    }

    // Drawn after the glow so the outline stays on top, with the look's level as its alpha.
    g.setColour (Palette::buttonOutline.withAlpha (level));
    g.drawRoundedRectangle (r, corner, 1.0f);

    // With false, only focus on the button itself, not on a child, draws the ring.
    if (button.hasKeyboardFocus (false))
        drawFocusRing (g, r, corner);
}

void LumivelleLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (EditorFonts::georgia (10.5f));
    // The text colour follows only the toggle state, not hover or press.
    g.setColour (button.getToggleState() ? Palette::buttonTextOn : Palette::buttonTextOff);
    // Text that does not fit is not shortened with an ellipsis.
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, false);
}

void LumivelleLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                         juce::ComboBox& box)
{
    const auto w = static_cast<float> (width);
    const auto h = static_cast<float> (height);
    // The corner is 0.28 of the height: a 24-high box rounds by 6.72.
    const auto corner = 0.28f * h;

    g.setColour (Palette::comboFill);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, corner);

    // The outline brightens when the box or any of its children has the focus.
    g.setColour (box.hasKeyboardFocus (true) ? Palette::comboOutlineFocused : Palette::comboOutline);
    g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, corner, 1.0f);

    juce::Path arrow;
    // A down-pointing triangle 5 wide and 5 tall, centred 11.5 in from the right edge and on the
    // vertical middle.
    arrow.addTriangle (w - 14.0f, 0.5f * h - 2.5f, w - 9.0f, 0.5f * h - 2.5f, w - 11.5f, 0.5f * h + 2.5f);
    g.setColour (Palette::comboArrow);
    g.fillPath (arrow);

    // The box itself, not its label: the list is what a key press opens.
    if (box.hasKeyboardFocus (false))
        drawFocusRing (g, { 0.5f, 0.5f, w - 1.0f, h - 1.0f }, corner);
}

juce::Font LumivelleLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return EditorFonts::georgia (11.0f);
}

void LumivelleLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label leaves 8 on the left, 14 on the right clear of the arrow, and 1 above and below.
    label.setBounds (8, 1, box.getWidth() - 22, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
    label.setColour (juce::Label::textColourId, Palette::menuText);
}

float LumivelleLookAndFeel::knobRadius (int width, int height) noexcept
{
    // Used both for the painted face and by pointerDotCentre, so the pointer always sits on the
    // face: a 230 square gives 82.8.
    return 0.36f * static_cast<float> (juce::jmin (width, height));
}

juce::Point<float> LumivelleLookAndFeel::pointerDotCentre (int x, int y, int width, int height,
                                                           float sliderPosProportional, float rotaryStartAngle,
                                                           float rotaryEndAngle) noexcept
{
    const auto cx = static_cast<float> (x) + 0.5f * static_cast<float> (width);
    const auto cy = static_cast<float> (y) + 0.5f * static_cast<float> (height);
    const auto radius = knobRadius (width, height);
    // Interpolated between the start and end angles: start -2.4, end 2.4 and position 0.5 give 0,
    // straight up.
    const auto angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);

    // Angles run clockwise from twelve o'clock.
    return { cx + 0.8f * radius * std::sin (angle), cy - 0.8f * radius * std::cos (angle) };
}

void LumivelleLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                             float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                                             juce::Slider&)
{
    const juce::Point<float> c { static_cast<float> (x) + 0.5f * static_cast<float> (width),
                                 static_cast<float> (y) + 0.5f * static_cast<float> (height) };
    // Layers are drawn back to front: body, face at 0.875 of the radius, a sheen, the face ring,
    // the pointer dot with its core, and the hub.
    const auto R = knobRadius (width, height);

    fillEllipseWith (g,
                     { Palette::knobBodyTop, c.x - 0.55f * R, c.y - 0.55f * R, Palette::knobBodyBottom, c.x + 0.55f * R,
                       c.y + 0.55f * R, false },
                     circle (c, R));

    const auto R2 = 0.875f * R;
    fillEllipseWith (g,
                     { Palette::knobFaceTop, c.x - 0.45f * R2, c.y - 0.55f * R2, Palette::knobFaceBottom,
                       c.x + 0.4f * R2, c.y + 0.5f * R2, false },
                     circle (c, R2));

    // The sheen is a radial gradient (last argument true) in an ellipse offset up and to the left
    // of centre.
    fillEllipseWith (g,
                     { Palette::knobSheen, c.x - 0.22f * R, c.y - 0.38f * R, Palette::knobSheenEdge, c.x + 0.12f * R,
                       c.y + 0.08f * R, true },
                     { c.x - 0.68f * R, c.y - 0.72f * R, 0.88f * R, 0.62f * R });

    g.setColour (Palette::knobRing);
    g.drawEllipse (circle (c, 0.98f * R2), 0.8f);

    // The pointer dot sits at 0.8 of the radius along the value's angle, with a radius of 0.14 R.
    const auto p = pointerDotCentre (x, y, width, height, sliderPosProportional, rotaryStartAngle, rotaryEndAngle);
    const auto r = 0.14f * R;
    fillEllipseWith (g,
                     { Palette::pointerCentre, p.x - 0.3f * r, p.y - 0.3f * r, Palette::pointerEdge, p.x + 0.3f * r,
                       p.y + 0.3f * r, true },
                     circle (p, r));

    g.setColour (Palette::pointerCore);
    g.fillEllipse (circle (p, 0.42f * r));

    // The hub has a fixed 3-pixel radius whatever the knob's size.
    const auto hub = circle (c, 3.0f);
    g.setColour (Palette::hubFill);
    g.fillEllipse (hub);
    g.setColour (Palette::hubRing);
    g.drawEllipse (hub, 0.8f);
}

juce::Font LumivelleLookAndFeel::getPopupMenuFont()
{
    return EditorFonts::georgia (popupMenuFontHeight);
}

juce::PopupMenu::Options LumivelleLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    // No standard item height: rows follow the menu font, not the box.
    auto options = LookAndFeel_V4::getOptionsForComboBoxPopupMenu (box, label).withStandardItemHeight (0);
    // When a PopupMenuLayer is found, the menu opens as a child of that layer instead of a window
    // of its own; otherwise the stock options stay.
    if (auto* layer = PopupMenuLayer::findFor (box))
        options = options.withParentComponent (layer);
    return options;
}

void LumivelleLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                      int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        // Separators keep the stock size.
        LookAndFeel_V4::getIdealPopupMenuItemSize (text, true, standardMenuItemHeight, idealWidth, idealHeight);
        return;
    }

    // A standard height of zero, as the combo box options set, falls back to popupMenuRowHeight;
    // the width is the text width plus twice the row height, so text 80 wide in 20-high rows gives
    // 120.
    idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight : popupMenuRowHeight;
    idealWidth = juce::roundToInt (getPopupMenuFont().getStringWidthFloat (text)) + 2 * idealHeight;
}

void LumivelleLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                              bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                              const juce::String& text, const juce::String& shortcutKeyText,
                                              const juce::Drawable* icon, const juce::Colour* textColour)
{
    // Separators, sub-menus, shortcuts and icons keep the stock drawing; the
    // stock text would shrink to fit rows this compact, so plain entries are
    // drawn here at the menu font's full size.
    if (isSeparator || hasSubMenu || shortcutKeyText.isNotEmpty() || icon != nullptr)
    {
        LookAndFeel_V4::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text,
                                           shortcutKeyText, icon, textColour);
        return;
    }

    auto r = area.reduced (1);
    // Only active items show the highlight; inactive ones are drawn at half alpha instead.
    if (isHighlighted && isActive)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        g.setColour (findColour (juce::PopupMenu::highlightedTextColourId));
    }
    else
    {
        const auto colour = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);
        g.setColour (colour.withMultipliedAlpha (isActive ? 1.0f : 0.5f));
    }

    // The side inset is 5, or a twentieth of the width for items narrower than 100.
    r.reduce (juce::jmin (5, area.getWidth() / 20), 0);
    // A square tick column as wide as the row is high is kept on every item, ticked or not, so the
    // texts line up.
    const auto tickArea = r.removeFromLeft (r.getHeight()).toFloat();
    if (isTicked)
    {
        const auto tick = getTickShape (1.0f);
        // The tick fills the middle half of its square, scaled with its proportions kept.
        g.fillPath (tick, tick.getTransformToScaleToFit (tickArea.reduced (tickArea.getWidth() / 4.0f), true));
    }

    // 3 pixels stay free at the right.
    r.removeFromRight (3);
    g.setFont (getPopupMenuFont());
    g.drawText (text, r, juce::Justification::centredLeft, true); // names too long for the window end in "..."
}

void LumivelleLookAndFeel::drawCornerResizer (juce::Graphics& g, int w, int h, bool isMouseOver, bool isMouseDragging)
{
    // Three diagonal strokes toward the corner, thin and faint until used.
    const auto side = static_cast<float> (juce::jmin (w, h));
    // Stroke width is 8% of the shorter side, at least 1: a 16-pixel corner draws strokes 1.28
    // wide.
    const auto thickness = juce::jmax (1.0f, 0.08f * side);
    g.setColour (isMouseOver || isMouseDragging ? Palette::resizerGripHover : Palette::resizerGrip);

    // Each stroke runs from 1.5 above the bottom edge to 1.5 inside the right edge, starting a
    // quarter, a half and three quarters of the side from the corner.
    for (auto fraction : { 0.25f, 0.5f, 0.75f })
    {
        const auto inset = fraction * side;
        g.drawLine (static_cast<float> (w) - inset, static_cast<float> (h) - 1.5f, static_cast<float> (w) - 1.5f,
                    static_cast<float> (h) - inset, thickness);
    }
}

PopupMenuLayer* PopupMenuLayer::findFor (const juce::Component& component)
{
    // Searches outward from the parent, checking each ancestor's direct children in order, so the
    // nearest ancestor that has a layer child wins, and within it the first such child.
    for (auto* ancestor = component.getParentComponent(); ancestor != nullptr;
         ancestor = ancestor->getParentComponent())
        for (auto* child : ancestor->getChildren())
            if (auto* layer = dynamic_cast<PopupMenuLayer*> (child))
                return layer;
    // With no layer anywhere up the chain, null is returned and the caller keeps the default
    // parent.
    return nullptr;
}

// Gold on a dark halo: the gold stands out on dark surfaces, the halo on the
// light clouds of the paintings.
void LumivelleLookAndFeel::drawFocusRing (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize)
{
    // The ring is drawn 1 inside the area, its corner reduced by 1 to stay concentric, but never
    // below zero.
    const auto ring = area.reduced (1.0f);
    const auto corner = juce::jmax (0.0f, cornerSize - 1.0f);
    g.setColour (Palette::focusHalo);
    // A 5-wide halo under a 2-wide ring leaves 1.5 of halo showing on each side.
    g.drawRoundedRectangle (ring, corner, 5.0f);
    g.setColour (Palette::focusRing);
    g.drawRoundedRectangle (ring, corner, 2.0f);
}

juce::Font LumivelleLookAndFeel::tooltipFont()
{
    return EditorFonts::georgia (14.0f);
}

juce::Rectangle<int> LumivelleLookAndFeel::getTooltipBounds (const juce::String& text, juce::Point<int> screenPosition,
                                                             juce::Rectangle<int> parentArea)
{
    constexpr int maxWidth = 400, padding = 8;
    juce::TextLayout layout;
    // Laid out at most 400 wide, so long tips wrap; the box adds 8 on each side horizontally and 8
    // in all vertically.
    layout.createLayout (tooltipAttributedString (text), static_cast<float> (maxWidth));
    const auto w = static_cast<int> (std::ceil (layout.getWidth())) + 2 * padding;
    const auto h = static_cast<int> (std::ceil (layout.getHeight())) + padding;

    // Below and right of the pointer, or above or left where that leaves the
    // area.
    const auto x = screenPosition.x > parentArea.getCentreX() ? screenPosition.x - (w + 12) : screenPosition.x + 24;
    const auto y = screenPosition.y > parentArea.getCentreY() ? screenPosition.y - (h + 6) : screenPosition.y + 6;
    // constrainedWithin then moves the box back inside the parent area where it would cross an
    // edge.
    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

juce::AttributedString LumivelleLookAndFeel::tooltipAttributedString (const juce::String& text)
{
    // Both getTooltipBounds and drawTooltip build their layout from this one string, so the
    // measured size and the drawn text use the same font and justification.
    juce::AttributedString s;
    s.setJustification (juce::Justification::centred);
    s.append (text, tooltipFont(), Palette::tooltipText);
    return s;
}

void LumivelleLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const juce::Rectangle<float> box { static_cast<float> (width), static_cast<float> (height) };
    g.setColour (Palette::tooltipFill);
    g.fillRoundedRectangle (box, 5.0f);
    g.setColour (Palette::tooltipOutline);
    g.drawRoundedRectangle (box.reduced (0.5f), 5.0f, 1.0f);

    juce::TextLayout layout;
    // Laid out again at the tooltip window's own width before drawing inside the box.
    layout.createLayout (tooltipAttributedString (text), static_cast<float> (width));
    layout.draw (g, box);
}

juce::Label* LumivelleLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    // Starts from the stock text box and only restyles it.
    auto* label = LookAndFeel_V4::createSliderTextBox (slider);

    label->setFont (EditorFonts::georgia (14.0f));
    label->setColour (juce::Label::textColourId, Palette::goldText);
    // The label itself is transparent; the TextEditor colours apply to the editor it opens while a
    // value is typed.
    label->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    label->setColour (juce::TextEditor::textColourId, Palette::goldText);
    label->setColour (juce::TextEditor::backgroundColourId, Palette::fieldBackground);
    label->setColour (juce::TextEditor::outlineColourId, Palette::fieldOutline);
    label->setColour (juce::TextEditor::highlightColourId, Palette::fieldHighlight);
    label->setColour (juce::CaretComponent::caretColourId, Palette::goldText);
    label->setJustificationType (juce::Justification::centred);

    return label;
}
