#include "ui/DesignFit.h"

#include <cmath>

namespace DesignFit
{
float scaleFor (juce::Rectangle<int> window, int designWidth, int designHeight) noexcept
{
    if (designWidth <= 0 || designHeight <= 0)
        return 1.0f;
    const auto byWidth = static_cast<float> (juce::jmax (1, window.getWidth())) / static_cast<float> (designWidth);
    const auto byHeight = static_cast<float> (juce::jmax (1, window.getHeight())) / static_cast<float> (designHeight);
    // A window on the aspect ratio, with its height truncated to whole
    // pixels, keeps the width's scale: it loses less than a pixel row.
    if (byWidth * static_cast<float> (designHeight) <= static_cast<float> (window.getHeight()) + 1.0f)
        return byWidth;
    return byHeight;
}

juce::AffineTransform transformFor (juce::Rectangle<int> window, int designWidth, int designHeight) noexcept
{
    const auto scale = scaleFor (window, designWidth, designHeight);
    // Whole pixels, so the design's edges stay sharp.
    const auto left =
        std::floor ((static_cast<float> (window.getWidth()) - scale * static_cast<float> (designWidth)) * 0.5f);
    const auto top =
        std::floor ((static_cast<float> (window.getHeight()) - scale * static_cast<float> (designHeight)) * 0.5f);
    return juce::AffineTransform::scale (scale).translated (juce::jmax (0.0f, left), juce::jmax (0.0f, top));
}
} // namespace DesignFit
