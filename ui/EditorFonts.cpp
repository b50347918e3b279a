#include "ui/EditorFonts.h"

namespace EditorFonts
{
const juce::StringArray& georgiaCandidates()
{
    static const juce::StringArray candidates { "Georgia",      "Gelasio",         "Charis SIL",
                                                "DejaVu Serif", "Liberation Serif", "Noto Serif",
                                                "Times New Roman", "FreeSerif" };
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

juce::Font georgia (float height, int styleFlags)
{
    return { georgiaFamily(), height, styleFlags };
}
} // namespace EditorFonts
