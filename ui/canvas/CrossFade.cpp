/*
 * Maps the level to each painting's opacity and to the flash between paintings, and turns computed
 * alphas into colour bytes.
 */
#include "ui/canvas/CrossFade.h"

#include <algorithm>
#include <cmath>

namespace backdrop
{
float paintingOpacity (int numPaintings, float level, int index)
{
    if (numPaintings < 2)
        return 0.0f;

    // p is the level counted in paintings. With 3 paintings at level 0.75, p is 1.5, base is 1 and
    // f is 0.5. So paintings 0 and 1 stay near full (0.988 and 0.996), and painting 2 gets 0.5.
    const auto p = (float) (numPaintings - 1) * level;
    const auto base = std::min (numPaintings - 1, (int) p);
    const auto f = p - (float) base;

    if (index <= base)
        return std::max (0.0f, 1.0f - 0.008f * (p - (float) index));

    // The next painting fades in along a smooth step so the blend has no kink.
    if (index == base + 1)
        return (3.0f - 2.0f * f) * f * f;

    return 0.0f;
}

float flashAlpha (int numPaintings, float level)
{
    const auto k = std::max (2, numPaintings);
    const auto x = (float) (k - 1) * level;
    // The flash peaks at 0.06 halfway between two paintings and is zero at each painting.
    return 0.06f * std::sin (juce::MathConstants<float>::pi * (x - std::floor (x)));
}

juce::uint8 alphaByte (float alpha)
{
    if (alpha <= 0.0f)
        return 0;
    if (alpha >= 1.0f)
        return 255;
    return (juce::uint8) std::lround (alpha * 255.0f);
}
} // namespace backdrop
