/*
 * Feeds samples from the processor's tap to an analyser and paints its levels and peaks as filled
 * and stroked runs over a log frequency axis. tick pulls what waits in the tap and passes it
 * through take, which notes whether anything moved; it updates the analyser only while sound was
 * heard within quietSeconds, and after that clears it once. paint and paintedArea both go through
 * drawsAnything, so they agree on when nothing shows.
 */
#include "ui/SpectrumView.h"

#include <algorithm>
#include <cmath>

namespace
{
namespace Colours
{
const juce::Colour fill { 0x16D7B248u };
const juce::Colour line { 0x40D7B248u };
const juce::Colour peak { 0x59A58CE6u };
} // namespace Colours

std::vector<float> displayFrequencies()
{
    // numPoints frequencies spaced evenly on a log scale: 20 * 1000^(i/255) runs from 20 at index
    // 0 to 20000 at the last.
    std::vector<float> frequencies (SpectrumView::numPoints);
    for (size_t i = 0; i < frequencies.size(); ++i)
        frequencies[i] = 20.0f * std::pow (1000.0f, static_cast<float> (i) / (SpectrumView::numPoints - 1));
    return frequencies;
}
} // namespace

SpectrumView::SpectrumView (SpectrumTap& t)
    : tap (t), analyser (displayFrequencies()), incoming (static_cast<size_t> (SpectrumTap::capacity))
{
    // Prepared before listening; waiting samples are dropped before the listener is added, so old
    // ones never reach the first tick's analysis.
    analyser.prepare (tap.getSampleRate());
    // Whatever waits is from an earlier listener, perhaps long ago.
    tap.discardWaiting();
    tap.addListener();
}

SpectrumView::~SpectrumView()
{
    tap.removeListener();
}

juce::String SpectrumView::labelText (float levelDb)
{
    const auto number = juce::String (juce::roundToInt (std::abs (levelDb)));
    // 0 gives "0 dBFS"; a negative level gets the prefix string before its magnitude and no unit,
    // so -36 shows as that prefix followed by "36".
    return levelDb < 0.0f ? juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92")) + number : number + " dBFS";
}

float SpectrumView::yForLevel (float decibels, float h) noexcept
{
    // Clamped to the scale, then mapped linearly: with h = 216, 0 dBFS lands at 36 and -90 or less
    // at 216.
    return h * (topDb - juce::jlimit (bottomDb, topDb, decibels)) / (topDb - bottomDb);
}

// Sound is what moves: a constant (DC) is as quiet as silence.
void SpectrumView::take (const float* samples, int numSamples) noexcept
{
    // Stops comparing once one step is large enough; a NaN compares false and never becomes
    // lastSample.
    for (int i = 0; i < numSamples && ! soundSinceTick; ++i)
    {
        soundSinceTick = std::abs (samples[i] - lastSample) >= quietSampleLevel; // false for NaN
        lastSample = std::isfinite (samples[i]) ? samples[i] : lastSample;
    }
    // Keeps lastSample at the buffer's end even when the loop stopped early, provided that sample
    // is finite, so the next call compares against it.
    if (numSamples > 0 && std::isfinite (samples[numSamples - 1]))
        lastSample = samples[numSamples - 1];
    analyser.push (samples, numSamples);
}

void SpectrumView::feed (const float* samples, int numSamples) noexcept
{
    take (samples, numSamples);
}

bool SpectrumView::tick (float elapsedSeconds)
{
    const auto drewBefore = drawsAnything();
    // Re-prepared whenever the tap's rate changes.
    if (tap.getSampleRate() != analyser.getSampleRate())
        analyser.prepare (tap.getSampleRate());

    // incoming holds the tap's capacity; pull's result is the count of samples passed on.
    take (incoming.data(), tap.pull (incoming.data(), static_cast<int> (incoming.size())));
    quietFor = soundSinceTick ? 0.0f : quietFor + elapsedSeconds;
    soundSinceTick = false;
    if (! isHearingSound())
    {
        // After a second of quiet: nothing on screen, nothing to analyse.
        if (drewBefore)
            analyser.clear();
        // True only if something was drawn before, since the cleared display then needs a repaint.
        return drewBefore;
    }

    analyser.update (elapsedSeconds);
    return drewBefore || drawsAnything();
}

bool SpectrumView::drawsAnything() const noexcept
{
    const auto above = [] (float level)
    {
        return level >= floorDb;
    };
    return std::any_of (analyser.getPeaks().begin(), analyser.getPeaks().end(), above);
}

// Runs of points at or above the floor; closed runs reach down to the floor's
// height, for the fill.
juce::Path SpectrumView::pathThrough (const std::vector<float>& levelsDb, float w, float h, bool closed) const
{
    const auto& frequencies = analyser.getFrequencies();
    juce::Path path;
    bool inRun = false;
    float runStart = 0.0f, lastX = 0.0f;

    const auto endRun = [&]
    {
        if (inRun && closed)
        {
            path.lineTo (lastX, yForLevel (floorDb, h));
            path.lineTo (runStart, yForLevel (floorDb, h));
            path.closeSubPath();
        }
        inRun = false;
    };

    for (size_t i = 0; i < levelsDb.size(); ++i)
    {
        if (levelsDb[i] < floorDb)
        {
            endRun();
            continue;
        }

        // 20 maps to x = 0 and 20000 to x = w.
        const auto x = w * std::log (frequencies[i] / 20.0f) / std::log (1000.0f);
        const juce::Point<float> point { x, yForLevel (levelsDb[i], h) };
        if (! inRun)
        {
            path.startNewSubPath (point);
            runStart = x;
            inRun = true;
        }
        else
            path.lineTo (point);
        lastX = x;
    }
    endRun();
    return path;
}

void SpectrumView::paint (juce::Graphics& g, float w, float h) const
{
    if (! drawsAnything())
        return;

    g.setColour (Colours::fill);
    g.fillPath (pathThrough (analyser.getLevels(), w, h, true));

    g.setColour (Colours::line);
    g.strokePath (pathThrough (analyser.getLevels(), w, h, false), juce::PathStrokeType (1.0f));

    g.setColour (Colours::peak);
    g.strokePath (pathThrough (analyser.getPeaks(), w, h, false), juce::PathStrokeType (1.0f));
}

juce::Rectangle<float> SpectrumView::paintedArea (float w, float h) const
{
    if (! drawsAnything())
        return {};

    // Peaks are never below the levels, so their runs cover the levels'.
    const auto area = pathThrough (analyser.getPeaks(), w, h, true).getBounds();
    return area.expanded (1.0f); // the strokes' half width, and antialiasing
}
