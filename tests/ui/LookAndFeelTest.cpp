/*
 * Checks the knob look-and-feel's pointer-dot geometry and the serif font the editor uses in place
 * of Georgia. The pointer tests give pointerDotCentre a box, a slider position and rotary angles,
 * then turn the returned point back into a clock angle and a distance. The font tests pick a
 * family from given installed lists, then draw and outline real text to check that the chosen
 * family renders and keeps capitals at the height the layouts expect.
 */
#include "ui/EditorFonts.h"
#include "ui/LumivelleLookAndFeel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Direction of p seen from c, in degrees clockwise from twelve o'clock.
double clockDegrees (juce::Point<float> c, juce::Point<float> p)
{
    // atan2 takes the horizontal offset first and the upward offset second; screen y grows
    // downwards, so the upward offset is c.y minus p.y. A point straight above c gives 0 and one
    // directly to its right gives 90.
    const auto degrees = std::atan2 (static_cast<double> (p.x - c.x), static_cast<double> (c.y - p.y)) * 180.0
                         / juce::MathConstants<double>::pi;
    // atan2 yields -180 to 180, so points to the left come out negative and are wrapped, e.g. -144
    // becomes 216.
    return degrees < 0.0 ? degrees + 360.0 : degrees;
}

int countVisiblePixels (const juce::Image& image)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += image.getPixelAt (x, y).getAlpha() > 64 ? 1 : 0;
    return count;
}
} // namespace

TEST (LookAndFeel, PointerSweepsFromLowerLeftOverTheTopToLowerRight)
{
    // The knobs keep a default slider's rotary angles.
    const auto rotary = juce::Slider().getRotaryParameters();

    // A default slider sweeps from 1.2 pi to 2.8 pi radians, which is 216 degrees through 360 to
    // 504, and 504 is 144 on the clock; the midpoint lands on 0.
    const std::pair<float, double> positionToDegrees[] = { { 0.0f, 216.0 }, { 0.5f, 0.0 }, { 1.0f, 144.0 } };
    for (const auto& [position, degrees] : positionToDegrees)
    {
        const auto p = LumivelleLookAndFeel::pointerDotCentre (0, 0, 200, 200, position, rotary.startAngleRadians,
                                                               rotary.endAngleRadians);
        const auto angle = clockDegrees ({ 100.0f, 100.0f }, p);
        // Adding one degree before fmod and taking it off after maps a result just under 360 to
        // just under 0, so the midpoint can be compared with 0.
        EXPECT_NEAR (std::fmod (angle + 1.0, 360.0) - 1.0, degrees, 0.01) << "position " << position;
        EXPECT_NEAR (p.getDistanceFrom ({ 100.0f, 100.0f }), 0.8f * 0.36f * 200.0f, 1e-3f);
    }
}

TEST (LookAndFeel, NonSquareKnobUsesTheSmallerSideAndStaysCentred)
{
    // A 300 by 100 box at (10, 20) has its centre at (160, 70) and a smaller side of 100. With
    // both angles 0 the dot sits straight above the centre, 0.8 × 36 = 28.8 pixels up.
    const auto p = LumivelleLookAndFeel::pointerDotCentre (10, 20, 300, 100, 0.5f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ (p.x, 160.0f);
    EXPECT_FLOAT_EQ (p.y, 70.0f - 0.8f * 36.0f);
}

TEST (EditorFonts, GeorgiaStandInIsTheFirstInstalledCandidate)
{
    struct Case
    {
        juce::StringArray installed;
        juce::String expected;
    };
    const Case cases[] = {
        { { "DejaVu Sans", "Georgia", "DejaVu Serif" }, "Georgia" },
        { { "DejaVu Serif", "Charis SIL" }, "Charis SIL" },
        { { "charis sil" }, "charis sil" }, // case-insensitive, returned as installed
        { { "DejaVu Sans" }, juce::Font::getDefaultSerifFontName() },
        { {}, juce::Font::getDefaultSerifFontName() },
    };
    for (const auto& c : cases)
        EXPECT_EQ (EditorFonts::pickGeorgiaFamily (c.installed), c.expected) << c.installed.joinIntoString (",");
}

TEST (EditorFonts, ResolvedFamilyIsInstalledAndDrawsVisibleText)
{
    EXPECT_TRUE (juce::Font::findAllTypefaceNames().contains (EditorFonts::georgiaFamily(), true)
                 || EditorFonts::georgiaFamily() == juce::Font::getDefaultSerifFontName());

    for (auto style : { juce::Font::plain, juce::Font::bold })
    {
        juce::Image image (juce::Image::ARGB, 200, 40, true);
        {
            juce::Graphics g (image);
            g.setColour (juce::Colours::white);
            g.setFont (EditorFonts::georgia (28.0f, style));
            g.drawText ("F L Y", image.getBounds(), juce::Justification::centred, false);
        }
        EXPECT_GT (countVisiblePixels (image), 100) << "style " << style;
    }
}

TEST (EditorFonts, StandInCapitalsAreAsTallAsGeorgias)
{
    // Layout boxes were sized for Georgia; a stand-in with tall line spacing
    // would otherwise draw every caption a third smaller.
    for (auto style : { juce::Font::plain, juce::Font::bold })
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (EditorFonts::georgia (100.0f, style), "H", 0.0f, 0.0f);
        juce::Path outline;
        glyphs.createPath (outline);
        // A capital H at 100 points must stand 61 units tall, within 1.5, in both the plain and
        // the bold styles.
        EXPECT_NEAR (outline.getBounds().getHeight(), 61.0f, 1.5f) << "style " << style;
    }
}
