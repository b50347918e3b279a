#include "core/state/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Where JUCE's reader is defined, readNumber gives exactly its value; where
// it would overflow its int exponent (ten or more significant digits), the
// number's meaning. Under UBSan a miss here stops the run.
TEST (NumberText, ReadsLikeJuceAndMeansOverlongExponents)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* text;
        bool overlong;
        double meaning;
    };
    const Case cases[] = {
        { "1e7788139340", true, inf },
        { " -2.5E+12345678901", true, -inf },
        { "1e-7788139340", true, 0.0 },
        { "-3.e-99999999999", true, -0.0 },
        { "0.000e99999999999", true, 0.0 },
        { "1e00000000000000005", false, 0.0 }, // leading zeros are not counted
        { "1e999999999", false, 0.0 }, // nine digits: the reader copes
        { "e99999999999", false, 0.0 }, // no mantissa: the reader stops first
        { "12.5", false, 0.0 },
        { "abc", false, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (hasOverlongExponent (c.text), c.overlong);
        const double read = readNumber (c.text);
        const double expected = c.overlong ? c.meaning : juce::String (c.text).getDoubleValue();
        EXPECT_EQ (read, expected);
        EXPECT_EQ (std::signbit (read), std::signbit (expected));
    }

    EXPECT_TRUE (std::isnan (readNumber ("nan")));
    EXPECT_EQ (readTypedNumber ("nan"), 0.0);
    EXPECT_EQ (readTypedNumber ("1e7788139340"), inf);
}
