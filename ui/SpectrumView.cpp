#include "ui/SpectrumView.h"

#include <cmath>

namespace
{
namespace Colours
{
const juce::Colour fill { 0x16D7B248u };
const juce::Colour line { 0x40D7B248u };
const juce::Colour peak { 0x59A58CE6u };
} // namespace Colours

constexpr float displayRangeDb = 18.0f;

std::vector<float> displayFrequencies()
{
    std::vector<float> frequencies (SpectrumView::numPoints);
    for (size_t i = 0; i < frequencies.size(); ++i)
        frequencies[i] = 20.0f * std::pow (1000.0f, static_cast<float> (i) / (SpectrumView::numPoints - 1));
    return frequencies;
}
} // namespace

SpectrumView::SpectrumView (SpectrumTap& t)
    : tap (t), analyser (displayFrequencies()), incoming (static_cast<size_t> (SpectrumTap::capacity))
{
    analyser.prepare (tap.getSampleRate());
    // Whatever waits is from an earlier listener, perhaps long ago.
    tap.discardWaiting();
    tap.addListener();
}

SpectrumView::~SpectrumView()
{
    tap.removeListener();
}

void SpectrumView::tick (float elapsedSeconds)
{
    if (tap.getSampleRate() != analyser.getSampleRate())
        analyser.prepare (tap.getSampleRate());

    const auto received = tap.pull (incoming.data(), static_cast<int> (incoming.size()));
    analyser.push (incoming.data(), received);
    analyser.update (elapsedSeconds);
}

juce::Path SpectrumView::pathThrough (const std::vector<float>& levelsDb, float w, float h) const
{
    const auto& frequencies = analyser.getFrequencies();
    const auto reference = analyser.getReferenceDb() - loudestDisplayDb;
    juce::Path path;

    for (size_t i = 0; i < levelsDb.size(); ++i)
    {
        const auto x = w * std::log (frequencies[i] / 20.0f) / std::log (1000.0f);
        const auto fraction =
            juce::jlimit (0.0f, 1.0f, (levelsDb[i] - reference + displayRangeDb) / (2.0f * displayRangeDb));
        const juce::Point<float> point { x, h * (1.0f - fraction) };
        if (i == 0)
            path.startNewSubPath (point);
        else
            path.lineTo (point);
    }
    return path;
}

void SpectrumView::paint (juce::Graphics& g, float w, float h) const
{
    const auto levels = pathThrough (analyser.getLevels(), w, h);

    auto area = levels;
    area.lineTo (w, h);
    area.lineTo (0.0f, h);
    area.closeSubPath();
    g.setColour (Colours::fill);
    g.fillPath (area);

    g.setColour (Colours::line);
    g.strokePath (levels, juce::PathStrokeType (1.0f));

    g.setColour (Colours::peak);
    g.strokePath (pathThrough (analyser.getPeaks(), w, h), juce::PathStrokeType (1.0f));
}
