#include "ui/EQLabelPlacement.h"

#include <algorithm>
#include <cmath>

namespace EQLabelPlacement
{
namespace
{
using Rect = juce::Rectangle<float>;

// Texts keep a gap between them; touching edges count as apart.
bool isBlocked (Rect r, const std::vector<Rect>& obstacles)
{
    return std::any_of (obstacles.begin(), obstacles.end(),
                        [r] (Rect o) { return r.intersects (o.expanded (0.5f * gap)); });
}

float distanceBetweenCentres (Rect a, Rect b)
{
    return a.getCentre().getDistanceFrom (b.getCentre());
}

// The free spot nearest to preferred within area: first the positions just
// beside each obstacle, then, for crowded corners, a scan of the whole area.
std::optional<Rect> nearestFreeSpot (Rect preferred, Rect area, const std::vector<Rect>& obstacles)
{
    preferred = preferred.constrainedWithin (area);
    if (! isBlocked (preferred, obstacles))
        return preferred;

    const auto w = preferred.getWidth();
    const auto h = preferred.getHeight();
    std::vector<Rect> candidates;
    for (const auto& o : obstacles)
    {
        candidates.push_back (preferred.withY (o.getY() - gap - h).constrainedWithin (area));
        candidates.push_back (preferred.withY (o.getBottom() + gap).constrainedWithin (area));
        candidates.push_back (preferred.withX (o.getX() - gap - w).constrainedWithin (area));
        candidates.push_back (preferred.withX (o.getRight() + gap).constrainedWithin (area));
    }

    std::optional<Rect> best;
    auto consider = [&] (Rect candidate)
    {
        if (! isBlocked (candidate, obstacles)
            && (! best || distanceBetweenCentres (candidate, preferred) < distanceBetweenCentres (*best, preferred)))
            best = candidate;
    };

    for (const auto& candidate : candidates)
        consider (candidate);
    if (best)
        return best;

    constexpr float scanStep = 2.0f;
    for (auto y = area.getY(); y + h <= area.getBottom(); y += scanStep)
        for (auto x = area.getX(); x + w <= area.getRight(); x += scanStep)
            consider ({ x, y, w, h });
    return best;
}

Rect axisLabelArea (float centreX, const Input& input)
{
    const auto width = std::max (axisLabelWidth, input.axisTextWidth);
    const auto height = input.axisTextHeight;
    const auto top = input.panel.getBottom() - axisLabelBottomGap - height;
    return Rect (centreX - 0.5f * width, top, width, height).constrainedWithin (input.panel);
}

// Free stretches of a row between the given obstacles, within [left, right].
std::vector<juce::Range<float>> freeStretches (float left, float right, float top, float bottom,
                                               const std::vector<Rect>& obstacles)
{
    std::vector<juce::Range<float>> taken;
    for (const auto& o : obstacles)
        if (o.getY() < bottom && o.getBottom() > top)
            taken.emplace_back (o.getX() - gap, o.getRight() + gap);
    std::sort (taken.begin(), taken.end(), [] (auto a, auto b) { return a.getStart() < b.getStart(); });

    std::vector<juce::Range<float>> stretches;
    auto start = left;
    for (const auto& t : taken)
    {
        if (t.getStart() > start)
            stretches.emplace_back (start, std::min (t.getStart(), right));
        start = std::max (start, t.getEnd());
    }
    if (start < right)
        stretches.emplace_back (start, right);
    return stretches;
}

// The hint goes on the bottom row, centred in the free stretch nearest the
// panel's middle that holds it (between two axis labels, not against one); with none wide enough, centred on the row
// above, which handle labels then avoid.
Rect placeHint (const Input& input, const std::vector<Rect>& bottomRowObstacles)
{
    const auto panel = input.panel;
    const auto width = std::min (std::ceil (input.hintTextWidth) + 2.0f * gap, panel.getWidth() - 2.0f * edgeMargin);
    const auto rowTop = panel.getBottom() - hintRowOffset;
    const auto middle = panel.getCentreX();

    std::optional<juce::Range<float>> chosen;
    for (const auto& stretch : freeStretches (panel.getX() + edgeMargin, panel.getRight() - edgeMargin, rowTop,
                                              rowTop + hintHeight, bottomRowObstacles))
    {
        auto distanceToMiddle = [middle] (juce::Range<float> r)
        {
            return std::abs (r.clipValue (middle) - middle);
        };
        if (stretch.getLength() >= width && (! chosen || distanceToMiddle (stretch) < distanceToMiddle (*chosen)))
            chosen = stretch;
    }

    if (chosen)
        return { chosen->getStart() + 0.5f * (chosen->getLength() - width), rowTop, width, hintHeight };

    const Rect upperRow { middle - 0.5f * width, rowTop - gap - hintHeight, width, hintHeight };
    return upperRow.constrainedWithin (panel.reduced (edgeMargin));
}

Rect preferredLabelArea (const HandleLabel& label)
{
    const auto width = std::ceil (label.textWidth) + 2.0f * gap;
    const auto x = label.handleCentre.x - 0.5f * width;
    const auto r = label.handleRadius;
    const auto y = label.above ? label.handleCentre.y - r - 2.0f - handleLabelHeight : label.handleCentre.y + r + 6.0f;
    return { x, y, width, handleLabelHeight };
}

Rect handleDisc (const HandleLabel& label)
{
    const auto r = label.handleRadius;
    return { label.handleCentre.x - r, label.handleCentre.y - r, 2.0f * r, 2.0f * r };
}
} // namespace

bool bellLabelAbove (float handleY, float panelHeight)
{
    return handleY > 0.5f * panelHeight;
}

Placement place (const Input& input)
{
    Placement placement;
    const auto panel = input.panel;

    std::vector<Rect> texts (input.keepClear);
    for (size_t i = 0; i < placement.axisLabels.size(); ++i)
    {
        placement.axisLabels[i] = axisLabelArea (input.axisLabelCentres[i], input);
        texts.push_back (placement.axisLabels[i]);
    }

    if (input.hintShown)
    {
        placement.hint = placeHint (input, texts);
        texts.push_back (*placement.hint);
    }

    // Labels stay clear of every handle too, not only of their own.
    std::vector<Rect> discs;
    for (const auto& handle : input.handles)
        discs.push_back (handleDisc (handle));

    // Handle labels never reach the bottom rows of hint and axis labels.
    auto labelArea = panel.reduced (edgeMargin);
    labelArea.setBottom (std::min (panel.getBottom() - hintRowOffset, placement.axisLabels[0].getY()) - gap);

    // The bell's label, shown while the user works the bell, keeps its side;
    // the pass labels make way for it.
    constexpr size_t bellIndex = 1;
    for (auto index : { bellIndex, size_t { 0 }, size_t { 2 } })
    {
        const auto& handle = input.handles[index];
        if (! handle.shown)
            continue;

        auto obstacles = texts;
        obstacles.insert (obstacles.end(), discs.begin(), discs.end());
        auto spot = nearestFreeSpot (preferredLabelArea (handle), labelArea, obstacles);
        if (! spot) // nowhere clear of the handles too: give way to the texts only
            spot = nearestFreeSpot (preferredLabelArea (handle), labelArea, texts);

        if (spot)
        {
            placement.handleLabels[index] = spot;
            texts.push_back (*spot);
        }
    }

    return placement;
}

std::vector<juce::Rectangle<float>> allRectangles (const Placement& placement)
{
    std::vector<Rect> all (placement.axisLabels.begin(), placement.axisLabels.end());
    if (placement.hint)
        all.push_back (*placement.hint);
    for (const auto& label : placement.handleLabels)
        if (label)
            all.push_back (*label);
    return all;
}
} // namespace EQLabelPlacement
