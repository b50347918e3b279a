#include "ui/canvas/LightOverlay.h"

#include <algorithm>

namespace backdrop
{
void LightOverlay::setBands (int frameWidth, int frameHeight, int rowsPerBand)
{
    width = frameWidth;
    height = frameHeight;
    bandRows = std::max (1, rowsPerBand);
    numBands = (height + bandRows - 1) / bandRows;
    godRayCoverage.clear();
    godRayCoverageIndex.clear();
}

void LightOverlay::prepare (const CanvasLight& light)
{
    godRayVisible.fill (false);
    if (light.hasGodRays())
    {
        if (godRayCoverageIndex.empty())
            makeGodRayCoverage (light);

        // A ray whose brightest colour rounds to nothing leaves the frame as it is.
        for (int i = 0; i < CanvasLight::numGodRays; ++i)
        {
            const auto gradient = light.godRayGradient (i);
            godRayVisible[(size_t) i] = ! gradient.isInvisible();
            if (godRayVisible[(size_t) i])
                godRayPaints[(size_t) i].setGradient (gradient);
        }
    }

    const auto layers = light.lightSourceLayers();
    if (sourceEllipses.size() < layers.size())
        sourceEllipses.resize (layers.size());

    numSourceEllipses = 0;
    for (const auto& layer : layers)
    {
        if (layer.gradient.isInvisible())
            continue;

        auto& ellipse = sourceEllipses[numSourceEllipses++];
        ellipse.outline.clear();
        ellipse.outline.addEllipse (layer.ellipse);
        const auto bounds = layer.ellipse.getSmallestIntegerContainer();
        ellipse.rows = { bounds.getY(), bounds.getBottom() };
        ellipse.paint.setGradient (layer.gradient);
    }
}

// Coverage made for a band's rows alone is, row for row, the coverage made
// for the whole frame: the edge table steps through each pixel row afresh.
void LightOverlay::makeGodRayCoverage (const CanvasLight& light)
{
    godRayCoverageIndex.assign ((size_t) numBands * CanvasLight::numGodRays, -1);
    for (int ray = 0; ray < CanvasLight::numGodRays; ++ray)
    {
        const auto shape = light.godRayShape (ray);
        for (int band = 0; band < numBands; ++band)
        {
            const juce::Rectangle<int> rows (0, band * bandRows, width, std::min (bandRows, height - band * bandRows));
            juce::EdgeTable coverage (rows, shape, juce::AffineTransform());
            if (! coverage.isEmpty())
            {
                godRayCoverageIndex[(size_t) (band * CanvasLight::numGodRays + ray)] = (int) godRayCoverage.size();
                godRayCoverage.push_back (std::move (coverage));
            }
        }
    }
}

void LightOverlay::lightBand (const PixelBand& band, int bandIndex) const
{
    if (! godRayCoverageIndex.empty())
    {
        for (int ray = 0; ray < CanvasLight::numGodRays; ++ray)
        {
            const auto coverage = godRayCoverageIndex[(size_t) (bandIndex * CanvasLight::numGodRays + ray)];
            if (godRayVisible[(size_t) ray] && coverage >= 0)
                godRayPaints[(size_t) ray].fill (band, godRayCoverage[(size_t) coverage]);
        }
    }

    // The light source changes size every frame, so its coverage is made
    // for the bands it reaches as they are lit.
    const juce::Range<int> rowsOfBand (band.top, band.top + band.numRows);
    for (size_t i = 0; i < numSourceEllipses; ++i)
    {
        const auto& ellipse = sourceEllipses[i];
        if (ellipse.rows.intersects (rowsOfBand))
            ellipse.paint.fill (band, juce::EdgeTable (band.area(), ellipse.outline, juce::AffineTransform()));
    }
}
} // namespace backdrop
