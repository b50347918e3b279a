/*
 * Finds the serif that stands for Georgia by scanning the installed typefaces for the first
 * candidate in preference order, falling back to JUCE's default serif. It then measures that
 * family's capital height and scales every requested height so capitals match Georgia's. Both
 * results are cached in statics on first use, so later font installs go unnoticed.
 */
#include "ui/EditorFonts.h"

namespace EditorFonts
{
const juce::StringArray& georgiaCandidates()
{
    static const juce::StringArray candidates { "Georgia",          "Gelasio",    "Charis SIL",      "DejaVu Serif",
                                                "Liberation Serif", "Noto Serif", "Times New Roman", "FreeSerif" };
    return candidates;
}

juce::String pickGeorgiaFamily (const juce::StringArray& installedFamilies)
{
    for (const auto& candidate : georgiaCandidates())
    {
        const auto index = installedFamilies.indexOf (candidate, true);
        if (index >= 0)
            return installedFamilies[index];
    }

    return juce::Font::getDefaultSerifFontName();
}

const juce::String& georgiaFamily()
{
    static const juce::String family = pickGeorgiaFamily (juce::Font::findAllTypefaceNames());
    return family;
}

float capHeightRatio (const juce::Font& font)
{
    constexpr float probeHeight = 100.0f;
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font.withHeight (probeHeight), "H", 0.0f, 0.0f);
    juce::Path outline;
    glyphs.createPath (outline);
    return outline.getBounds().getHeight() / probeHeight;
}

namespace
{
// Stand-ins differ a lot in how much of the line their letters fill (some
// have tall line spacing and would draw a third smaller than Georgia).
float sizeCorrection()
{
    static const float correction = []
    {
        const auto ratio = capHeightRatio (juce::Font (georgiaFamily(), 100.0f, juce::Font::plain));
        // A ratio of 0.5 gives a correction of 0.61 / 0.5 = 1.22, so georgia (16) asks for 19.5.
        // Ratios outside 0.2..1, including 0 for a missing "H", leave heights unscaled.
        return ratio > 0.2f && ratio < 1.0f ? georgiaCapHeightRatio / ratio : 1.0f;
    }();
    return correction;
}
} // namespace

juce::Font georgia (float height, int styleFlags)
{
    return { georgiaFamily(), height * sizeCorrection(), styleFlags };
}
} // namespace EditorFonts
