#pragma once

#include "dsp/SpectrumAnalyser.h"
#include "dsp/SpectrumTap.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

// The wet output's spectrum behind the equaliser curve, in dBFS on a scale of
// its own that the panel labels: +18 dBFS at the top, -90 at the bottom, so
// its 18 dB steps fall on the curve's grid lines (0 dBFS on the +12 dB line,
// -36 on the 0 dB line). Nothing below floorDb is drawn, so silence draws
// nothing, and the loudest a full-scale signal can read stays well below the
// top. It listens to the processor's tap while it exists.
class SpectrumView
{
public:
    static constexpr int numPoints = 256;
    static constexpr float topDb = 18.0f;
    static constexpr float bottomDb = -90.0f;
    static constexpr float floorDb = -84.0f;
    // Input that moves by less than this from one sample to the next for
    // quietSeconds stops the analysis and clears the display until sound
    // comes back.
    static constexpr float quietSampleLevel = 1.6e-5f; // -96 dBFS
    static constexpr float quietSeconds = 1.0f;

    // Levels the panel's scale labels name, and their texts.
    static constexpr std::array<float, 3> labelledLevelsDb { 0.0f, -36.0f, -72.0f };
    static juce::String labelText (float levelDb);

    explicit SpectrumView (SpectrumTap& tap);
    ~SpectrumView();

    // Message thread, once per panel tick: takes the waiting samples and
    // analyses them. True when the painting changed.
    bool tick (float elapsedSeconds);

    // Whether sound arrived within the last quietSeconds.
    bool isHearingSound() const noexcept { return quietFor < quietSeconds; }

    // Paints into the panel's (0, 0, w, h) under the curve.
    void paint (juce::Graphics&, float w, float h) const;

    // What paint covers for a panel of that size (empty when it draws
    // nothing).
    juce::Rectangle<float> paintedArea (float w, float h) const;

    static float yForLevel (float decibels, float h) noexcept;

    const SpectrumAnalyser& getAnalyser() const noexcept { return analyser; }

    // Feeds samples directly, as the tap would (for pictures and tests).
    void feed (const float* samples, int numSamples) noexcept;

private:
    void take (const float* samples, int numSamples) noexcept;
    juce::Path pathThrough (const std::vector<float>& levelsDb, float w, float h, bool closed) const;
    bool drawsAnything() const noexcept;

    SpectrumTap& tap;
    SpectrumAnalyser analyser;
    std::vector<float> incoming;
    float quietFor = quietSeconds; // none heard yet
    bool soundSinceTick = false;
    float lastSample = 0.0f;

    JUCE_DECLARE_NON_COPYABLE (SpectrumView)
};
