#pragma once

#include <juce_graphics/juce_graphics.h>

// Every text in the editor is set in "Georgia". Where that family is not
// installed (most Linux systems), a similar serif stands in for it: JUCE on
// Linux does not apply fontconfig substitutions, so an unknown family name
// would silently fall back to a sans face.
namespace EditorFonts
{
// Georgia-like families, best first.
const juce::StringArray& georgiaCandidates();

// The first candidate found in installedFamilies (case-insensitive, returned
// as installed), or JUCE's default serif when none is.
juce::String pickGeorgiaFamily (const juce::StringArray& installedFamilies);

// The family that stands for "Georgia" on this machine, resolved once.
const juce::String& georgiaFamily();

// Height of a capital letter as a fraction of the JUCE font height.
float capHeightRatio (const juce::Font&);

// Georgia's own ratio (cap height 1419 of a 2327-unit line at 2048 per em):
// layouts were made with it, so a stand-in is scaled to match it.
inline constexpr float georgiaCapHeightRatio = 1419.0f / 2327.0f;

// A "Georgia" font of the given JUCE height and style flags, its capitals as
// tall as Georgia's at that height whichever family stands in.
juce::Font georgia (float height, int styleFlags = juce::Font::plain);
} // namespace EditorFonts
