#pragma once

#include "ui/canvas/CanvasLight.h"
#include "ui/canvas/GradientFill.h"

#include <array>
#include <vector>

namespace backdrop
{
// The god rays and the light source, laid over a frame band by band. Their
// colours and shapes are made once per frame on the thread that asks for the
// frame; the bands may then be lit from any thread.
class LightOverlay
{
public:
    // Forgets the rays' coverage, which depends on the frame's size and bands.
    void setBands (int frameWidth, int frameHeight, int rowsPerBand);

    // The light of the next frame.
    void prepare (const CanvasLight& light);

    void lightBand (const PixelBand& band, int bandIndex) const;

private:
    void makeGodRayCoverage (const CanvasLight& light);

    int width = 0, height = 0, bandRows = 1, numBands = 0;

    // The rays' outlines depend only on the frame size, so their coverage of
    // each band is kept; a band a ray misses has none.
    std::vector<juce::EdgeTable> godRayCoverage;
    std::vector<int> godRayCoverageIndex; // per band and ray, into godRayCoverage, -1 for none
    std::array<GradientPaint, CanvasLight::numGodRays> godRayPaints;
    std::array<bool, CanvasLight::numGodRays> godRayVisible {};

    struct SourceEllipse
    {
        juce::Path outline;
        juce::Range<int> rows;
        GradientPaint paint;
    };
    std::vector<SourceEllipse> sourceEllipses;
    size_t numSourceEllipses = 0;
};
} // namespace backdrop
