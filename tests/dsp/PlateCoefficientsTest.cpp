#include "dsp/plate/PlateCoefficients.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace
{
constexpr double twoPi = 6.283185307179586;

// |H| of y += a (x − y) at frequency f: a / |1 − (1 − a) e^(−jω)|.
double onePoleGain (double a, double f, double fs)
{
    const auto z = std::polar (1.0, -twoPi * f / fs);
    return a / std::abs (1.0 - (1.0 - a) * z);
}

// The analog prototype ω / (s + ω) at frequency f.
double analogGain (double corner, double f)
{
    return corner / std::abs (std::complex<double> (corner, twoPi * f));
}
} // namespace

// Each corner is the frequency its name gives, and each one-pole follows its
// analog prototype where the rate leaves room (impulse invariance warps only
// near Nyquist): within 0.25 dB up to the corner at every rate from 44.1 kHz.
TEST (PlateCoefficients, OnePolesFollowTheirAnalogPrototypes)
{
    const std::pair<float, double> corners[] = { { PlateCoefficients::liftCorner, 450.0 },
                                                 { PlateCoefficients::glowCorner, 5500.0 },
                                                 { PlateCoefficients::dampingFloor, 120.0 },
                                                 { PlateCoefficients::dcBlockerCorner, 10.0 } };
    for (const auto& [corner, hertz] : corners)
    {
        EXPECT_NEAR (corner / twoPi, hertz, 1.0e-3 * hertz);
        for (const double fs : { 44100.0, 48000.0, 96000.0, 192000.0, 768000.0 })
        {
            const auto a = (double) PlateCoefficients::onePole (corner, (float) fs);
            ASSERT_GT (a, 0.0);
            ASSERT_LT (a, 1.0);
            for (const double f : { hertz / 10.0, hertz / 2.0, hertz })
                EXPECT_NEAR (20.0 * std::log10 (onePoleGain (a, f, fs) / analogGain (corner, f)), 0.0, 0.25)
                    << hertz << " Hz corner at " << fs << " Hz, " << f << " Hz";
        }
    }
    // The DC blocker's pole is the one-pole's complement.
    EXPECT_FLOAT_EQ (PlateCoefficients::dcBlockerPole (48000.0f),
                     1.0f - PlateCoefficients::onePole (PlateCoefficients::dcBlockerCorner, 48000.0f));
}

// The tank gain per pass gives a 60 dB decay over the requested time (for the
// tank's mean delay at the size), held below one; the other mappings stay in
// range and move the way their settings say.
TEST (PlateCoefficients, LoopMappingsMeetTheirDefinitions)
{
    for (const float size : { 1.0f, 1.3873616f })
    {
        const float loop = PlateCoefficients::meanTankDelaySeconds * size;
        for (const float seconds : { 1.0f, 3.0f, 12.0f })
            EXPECT_NEAR (std::pow ((double) PlateCoefficients::tankGain (seconds, size), seconds / loop), 1.0e-3,
                         1.0e-5);
        EXPECT_EQ (PlateCoefficients::tankGain (1.0e4f, size), PlateCoefficients::largestTankGain);

        float lastLift = -1.0f, lastGlow = 2.0f;
        for (const float amount : { 0.0f, 0.25f, 0.5f, 1.0f })
        {
            const auto lift = PlateCoefficients::lift (amount, size), glow = PlateCoefficients::glow (amount, size);
            EXPECT_GT (lift, lastLift);
            EXPECT_LT (glow, lastGlow) << "more glow, less high cut";
            EXPECT_TRUE (lift >= 0.0f && lift <= 1.0f && glow >= 0.0f && glow <= 1.0f);
            lastLift = lift;
            lastGlow = glow;
        }
        for (const float fs : { 8000.0f, 48000.0f, 768000.0f })
        {
            const auto damping = PlateCoefficients::damping (fs, size);
            EXPECT_GE (damping, PlateCoefficients::onePole (PlateCoefficients::dampingFloor, fs));
            EXPECT_LE (damping, 1.0f);
        }
    }
    EXPECT_EQ (PlateCoefficients::bandwidth (0.0f), 0.1f);
    EXPECT_EQ (PlateCoefficients::bandwidth (1.0f), 0.9999f);
    EXPECT_EQ (PlateCoefficients::preDelaySamples (10.0f, 48000.0), 480);
    EXPECT_EQ (PlateCoefficients::preDelaySamples (0.01f, 48000.0), 0) << "rounded to the nearest sample";
    EXPECT_EQ (PlateCoefficients::preDelaySamples (1000.0f, 44100.0), 8820) << "at most 200 ms";
}
