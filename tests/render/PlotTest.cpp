#include "tools/render/Plot.h"
#include "tests/analysis/SyntheticResponses.h"

#include <gtest/gtest.h>

namespace
{
bool hasOutputLine (const juce::Image& image, int x)
{
    // The output's line is gold; nothing else in the level panel is.
    for (auto y = (int) Plot::levelArea.getY() - 1; y <= (int) Plot::levelArea.getBottom() + 1; ++y)
    {
        const auto colour = image.getPixelAt (x, y);
        if (colour.getRed() > 150 && colour.getGreen() > 120 && colour.getBlue() < 110)
            return true;
    }
    return false;
}
} // namespace

// Non-finite samples are named in the picture and left out of its lines, not
// drawn as whatever a NaN coordinate would become.
TEST (Plot, NonFiniteOutputIsReportedNotDrawn)
{
    constexpr double fs = 48000.0;
    Plot::Content content;
    content.title = "t";
    content.output = synthetic::decayingNoise (20.0, fs, 2.0, 5);
    for (int i = 48000; i < 52800; ++i) // 1.0 .. 1.1 s
        content.output.setSample (i % 2, i, std::numeric_limits<float>::quiet_NaN());
    content.decay = ResponseMeasures::measure (content.output, fs);

    EXPECT_EQ (Plot::describeNonFinite (content.output, fs),
               "4800 non-finite samples in the render (the first at 1.000 s), left out of the picture");
    EXPECT_TRUE (Plot::describeNonFinite (synthetic::decayingNoise (1.0, fs, 0.1, 1), fs).isEmpty());

    const auto image = Plot::draw (content);
    const auto xAt = [] (double seconds)
    {
        return (int) (Plot::levelArea.getX() + (float) (seconds / 2.0) * Plot::levelArea.getWidth());
    };
    EXPECT_TRUE (hasOutputLine (image, xAt (0.5)));
    EXPECT_FALSE (hasOutputLine (image, xAt (1.05)));
    EXPECT_TRUE (hasOutputLine (image, xAt (1.5)));
}
