/*
 * Holds a fixed table of knob data and derives each knob's text and geometry from it. infoFor
 * indexes the table by Knob; the caption, tip and readout helpers read one row, and the id and
 * title come from the parameter specs through specOf. Placement starts from knobBounds: the big
 * knob is centred alone, and the five small ones share a centred row at a fixed pitch. The face,
 * readout and tip boxes are computed from a knob's bounds, so they follow it wherever it is
 * placed.
 */
#include "ui/KnobLayout.h"

#include "core/Parameters.h"

namespace KnobLayout
{
namespace
{
// Tip box sizes: a fixed height, a floor width for short texts, a cap on the text width, the
// padding added to measured text and the gap kept from the panel edges.
constexpr int tipBoxHeight = 28;
constexpr int tipMinimumWidth = 120;
constexpr int tipMaximumTextWidth = 430;
constexpr int tipPadding = 30;
constexpr int edgeMargin = 6;

// Knob sizes and tops for the big knob and the lower row, the step between small knobs, and the
// width the small row is centred on.
constexpr int bigKnobSize = 230;
constexpr int bigKnobTop = 235;
constexpr int smallKnobSize = 165;
constexpr int smallKnobTop = 489;
constexpr int smallKnobPitch = 153;
constexpr int smallRowWidth = 930;

// Indexed by Knob.
const std::array<KnobInfo, 7> knobInfos { {
    { Param::fly, "F L Y", "reverb decay time", "s", 1, -1 },
    { Param::dryWet, "M I X", "dry / wet balance", "", 0, 5 },
    { Param::reverbPreDelay, "PRE-DLY", "delay before reverb", " ms", 1, 4 },
    { Param::reverbLift, "LIFT", "lows ring on  \xe2\x86\x90     \xe2\x86\x92  lows clear fast", "", 0, 1 },
    { Param::reverbGlow, "GLOW", "highs fade fast  \xe2\x86\x90     \xe2\x86\x92  highs sustain", "", 0, 2 },
    { Param::reverbWidth, "WIDTH", "stereo spread", "", 0, 3 },
    { Param::reverbBandwidth, "COLOR", "input brightness", "", 0, 0 },
} };

juce::Point<int> centreOf (juce::Rectangle<int> knob)
{
    return { knob.getX() + knob.getWidth() / 2, knob.getY() + knob.getHeight() / 2 };
}
} // namespace

const KnobInfo& infoFor (Knob knob)
{
    // A Knob's enumerator value is its row index, so the table rows must stay in the enum's order.
    return knobInfos[static_cast<size_t> (knob)];
}

juce::String tipText (Knob knob)
{
    // The tip strings are stored as UTF-8 bytes, so they are read as UTF-8.
    return juce::String (juce::CharPointer_UTF8 (infoFor (knob).tipUtf8));
}

juce::String caption (Knob knob)
{
    return infoFor (knob).caption;
}

const char* parameterID (Knob knob)
{
    return specOf (infoFor (knob).parameter).id;
}

juce::String accessibleTitle (Knob knob)
{
    return specOf (infoFor (knob).parameter).name;
}

juce::Rectangle<int> knobBounds (Knob knob, int panelWidth)
{
    // In a panel 1000 wide, fly starts at x 385 and y 235 and is 230 square.
    if (knob == Knob::fly)
        return { panelWidth / 2 - bigKnobSize / 2, bigKnobTop, bigKnobSize, bigKnobSize };

    const auto rowLeft = (panelWidth - smallRowWidth) / 2;
    // In a panel 1000 wide rowLeft is 35, so rowSlot 2 starts at 35 + 2 × 153 = 341.
    return { rowLeft + infoFor (knob).rowSlot * smallKnobPitch, smallKnobTop, smallKnobSize, smallKnobSize };
}

juce::String readoutText (Knob knob, double value)
{
    const auto& info = infoFor (knob);
    // roundToInt sends halves to the even neighbour; the readout keeps that.
    const auto number =
        info.readoutDecimals > 0 ? juce::String (value, info.readoutDecimals) : juce::String (juce::roundToInt (value));
    // The suffix is appended exactly as stored: fly at 2.3 reads "2.3s", and pre-delay at 12 reads
    // "12 ms".
    return number + info.readoutSuffix;
}

int tipBoxWidth (int textWidth)
{
    // Text narrower than 90 gets the 120 floor; wider text is capped at 430 and padded by 30, so
    // 200 gives 230 and 500 gives 460.
    return textWidth < 90 ? tipMinimumWidth : juce::jmin (textWidth, tipMaximumTextWidth) + tipPadding;
}

juce::Rectangle<int> tipBoxBounds (Knob knob, juce::Rectangle<int> bounds, int boxWidth, int panelWidth)
{
    const auto centredX = bounds.getX() + bounds.getWidth() / 2 - boxWidth / 2;
    // The rightmost start keeps the box 6 inside the right edge; when the box leaves less than 13
    // free, the limit drops to 12 - 6 = 6. With panel 1000 and box 230, maxX is 764.
    const auto maxX = (panelWidth - boxWidth >= 13 ? panelWidth - boxWidth : 12) - edgeMargin;
    // The left edge wins: a centred x below 6 becomes 6 even where that runs past maxX.
    const auto x = centredX < edgeMargin ? edgeMargin : juce::jmin (centredX, maxX);

    // For a 230 square at y 235, faceRadius is 82, so the big knob's tip sits at 235 + 115 + 82 +
    // 10 = 442; the other knobs' 28-high boxes end 4 above their bounds.
    const auto faceRadius = static_cast<int> (juce::jmin (bounds.getWidth(), bounds.getHeight()) * 0.36);
    const auto y = knob == Knob::fly ? bounds.getY() + bounds.getHeight() / 2 + faceRadius + 10 : bounds.getY() - 32;

    return { x, y, boxWidth, tipBoxHeight };
}

juce::Rectangle<float> readoutHitArea (Knob knob, juce::Rectangle<int> bounds)
{
    const auto c = centreOf (bounds).toFloat();
    const auto w = static_cast<float> (bounds.getWidth());

    struct Shape
    {
        float widthFactor, topOffset, height;
    };
    // fly and mix get narrower areas than the row knobs; each area starts just below the knob's
    // centre.
    const auto shape = knob == Knob::fly   ? Shape { 0.65f, 12.0f, 20.0f }
                       : knob == Knob::mix ? Shape { 0.7f, 8.0f, 18.0f }
                                           : Shape { 0.8f, 8.0f, 18.0f };

    const auto areaWidth = w * shape.widthFactor;
    return { c.x - 0.5f * areaWidth, c.y + shape.topOffset, areaWidth, shape.height };
}

juce::Rectangle<int> readoutRepaintArea (Knob knob, juce::Rectangle<int> bounds)
{
    const auto c = centreOf (bounds);
    const auto labelWidth = static_cast<int> (bounds.getWidth() * 0.65);
    const auto height = knob == Knob::fly ? 36 : 34;
    // Covers the 0.65-wide face column plus 6 on each side, starting 4 below the centre.
    return { c.x - labelWidth / 2 - 6, c.y + 4, labelWidth + 12, height };
}

namespace
{
struct FaceText
{
    float left, width, centreY;
};

FaceText faceTextColumn (juce::Rectangle<int> bounds)
{
    const auto c = centreOf (bounds).toFloat();
    // Caption and readout share a column 0.65 of the knob's width, centred on the knob, placed
    // above and below its centre.
    const auto width = 0.65f * static_cast<float> (bounds.getWidth());
    return { c.x - 0.5f * width, width, c.y };
}
} // namespace

juce::Rectangle<float> captionArea (Knob knob, juce::Rectangle<int> bounds)
{
    const auto column = faceTextColumn (bounds);
    return knob == Knob::fly ? juce::Rectangle<float> { column.left, column.centreY - 22.0f, column.width, 32.0f }
                             : juce::Rectangle<float> { column.left, column.centreY - 18.0f, column.width, 28.0f };
}

juce::Rectangle<float> readoutArea (Knob knob, juce::Rectangle<int> bounds)
{
    const auto column = faceTextColumn (bounds);
    return { column.left, column.centreY + 12.0f, column.width, knob == Knob::fly ? 24.0f : 22.0f };
}

float backdropLevel (float decaySeconds)
{
    // Linear from 0.3 s (level 0) to 12 s (level 1), clamped outside that range: 6.15 s gives 0.5.
    return juce::jlimit (0.0f, 1.0f, (decaySeconds - 0.3f) / 11.7f);
}
} // namespace KnobLayout
