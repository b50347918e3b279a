#include "tools/render/OutputLevels.h"

#include <gtest/gtest.h>

#include <limits>

// A render's summary must not hide a broken render behind a quiet figure:
// non-finite samples are counted, and the levels come from the rest.
TEST (OutputLevels, CountsNonFiniteSamplesInsteadOfSkippingThem)
{
    juce::AudioBuffer<float> audio (2, 4);
    audio.clear();
    audio.setSample (0, 0, 0.5f);
    audio.setSample (0, 1, std::numeric_limits<float>::quiet_NaN());
    audio.setSample (1, 2, -std::numeric_limits<float>::infinity());
    audio.setSample (1, 3, -0.25f);

    const auto levels = OutputLevels::measure (audio);
    EXPECT_EQ (levels.nonFiniteSamples, 2);
    EXPECT_EQ (levels.firstNonFiniteSample, 1);
    EXPECT_EQ (levels.peak, 0.5f);
    EXPECT_NEAR (levels.rms, std::sqrt ((0.25 + 0.0625) / 6.0), 1e-9);
}
