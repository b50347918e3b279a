#pragma once

#include "dsp/SpectrumAnalyser.h"
#include "dsp/SpectrumTap.h"

#include <juce_graphics/juce_graphics.h>

// The wet output's spectrum behind the equaliser curve: it listens to the
// processor's tap while it exists, analyses what arrived on each tick and
// paints on the panel's log-frequency, ±18 dB scale, its loudest part at
// +12 dB, so quieter parts show 30 dB below it before leaving the panel.
class SpectrumView
{
public:
    static constexpr int numPoints = 256;
    static constexpr float loudestDisplayDb = 12.0f;

    explicit SpectrumView (SpectrumTap& tap);
    ~SpectrumView();

    // Message thread, once per panel tick: takes the waiting samples.
    void tick (float elapsedSeconds);

    // Paints into the panel's (0, 0, w, h) under the curve.
    void paint (juce::Graphics&, float w, float h) const;

    const SpectrumAnalyser& getAnalyser() const noexcept { return analyser; }

    // Feeds samples directly, as the tap would (for pictures and tests).
    void feed (const float* samples, int numSamples) noexcept { analyser.push (samples, numSamples); }

private:
    juce::Path pathThrough (const std::vector<float>& levelsDb, float w, float h) const;

    SpectrumTap& tap;
    SpectrumAnalyser analyser;
    std::vector<float> incoming;

    JUCE_DECLARE_NON_COPYABLE (SpectrumView)
};
