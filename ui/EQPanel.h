#pragma once

#include "dsp/OutputEQ.h"
#include "ui/SpectrumView.h"
#include "ui/EQHandleControl.h"
#include "ui/ParameterMenu.h"
#include "ui/EQLabelPlacement.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

// The output equaliser's response on a log-frequency, ±18 dB display, with
// handles for the high-pass, the low-mid bell and the low-pass. It only reads
// and writes parameters; the curve is its own computation, not the live filter.
// It repaints when a parameter, the hover or the drag changes; its timer runs
// only for the spectrum, which repaints its own area while there is sound.
class EQPanel final : public juce::Component, public juce::Timer, private juce::Slider::Listener
{
public:
    static constexpr int numPoints = 256;
    // The spectrum's tick while sound arrives (under 30 a second), and while
    // it only checks for sound.
    static constexpr int spectrumIntervalMs = 34;
    static constexpr int quietIntervalMs = 100;
    static constexpr double displaySampleRate = 48000.0;
    static constexpr float displayRangeDb = 18.0f; // the curve shows gains within ± this

    enum Band
    {
        noBand = -1,
        highPassBand = 0,
        bellBand = 1,
        lowPassBand = 2
    };

    EQPanel (juce::AudioProcessorValueTreeState& parameters, OutputEQ& outputEQ);
    ~EQPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    // The band whose handle lies within 25 units of the point, nearest first,
    // the lower band on ties; noBand if none.
    int findNearestBand (juce::Point<float>) const;

    juce::Point<float> getHandlePosition (int band) const;
    int getDragBand() const noexcept { return dragBand; }
    bool isBellHovered() const noexcept { return hoverBell; }
    const std::array<float, numPoints>& getMagnitudes() const noexcept { return magnitudes; }
    EQHandleControl& getHandleControl (int band) const { return *handleControls[static_cast<size_t> (band)]; }

    // The menu a right-click on the band's handle opens: no value editor
    // here, so "Set to default" (every parameter of the handle, one step)
    // and the host's entries for the handle's frequency.
    ParameterMenu::Menu createHandleMenu (int band);
    // Shows a handle's menu; tests look at it here instead.
    ParameterMenu::Shower showParameterMenu = ParameterMenu::show;

    // Draws the tap's signal behind the curve from now on, for as long as the
    // panel lives.
    void showSpectrumOf (SpectrumTap&);
    SpectrumView* getSpectrumView() noexcept { return spectrum.get(); }

    // Display mapping for a panel of the given size.
    static float xForFrequency (float frequency, float width);
    static float yForGain (float decibels, float height);
    static std::array<int, 8> verticalGridLines (float width);
    static std::array<int, 5> horizontalGridLines (float height);

    // What the handles show, in the parameters' units.
    struct HandleValues
    {
        float highPass, bellFrequency, bellGain, bellQ, lowPass;
    };

    static juce::Point<float> handlePosition (int band, const HandleValues&, float width, float height);
    static float radiusOfHandle (int band, int draggedBand);
    static juce::String labelText (int band, const HandleValues&);

    // What the label placement works from for a panel of the given size:
    // handle positions and label widths measured in the label fonts.
    static EQLabelPlacement::Input labelInput (float width, float height, const HandleValues&, bool bellHovered,
                                               int draggedBand, bool spectrumShown = false,
                                               float axisFontHeight = designAxisFontHeight);

    // The frequency axis labels' font: the design's 13 units, larger where
    // that would be under 9 physical pixels (on windows narrower than 686).
    static constexpr float designAxisFontHeight = 13.0f;
    static constexpr float minimumAxisTextPixels = 9.0f;
    static float axisFontHeightAt (float physicalPixelsPerUnit);
    float axisFontHeight() const;
    // Where the spectrum's dBFS scale is labelled, at the panel's left edge.
    static std::array<juce::Rectangle<float>, 3> spectrumScaleLabelAreas (float height, float fontHeight);

    // Where the labels, the scroll hint and the axis labels go right now.
    EQLabelPlacement::Placement labelPlacement() const;
    juce::String handleLabelText (int band) const;
    // What accessibility clients read as a handle's value: its label, and
    // for the bell each of frequency, gain and Q with its unit.
    juce::String accessibleValueText (int band) const;

    // Handle label texts.
    static juce::String highPassLabel (float frequency);
    static juce::String lowPassLabel (float frequency);
    static juce::String bellLabel (float frequency, float gain, float q);

private:
    enum Proxy
    {
        highPassProxy,
        lowPassProxy,
        bellFreqProxy,
        bellGainProxy,
        bellQProxy,
        numProxies = 8
    };

    float proxyValue (Proxy) const;
    HandleValues handleValues() const;
    void setProxyValue (Proxy, double);
    void paintGrid (juce::Graphics&, float w, float h) const;
    void paintCurve (juce::Graphics&, float w, float h) const;
    void paintHandle (juce::Graphics&, int band) const;
    void paintTexts (juce::Graphics&) const;
    float handleRadius (int band) const;
    void createHandleControls();
    void sliderValueChanged (juce::Slider*) override;
    void updateCurve();
    void placeHandleControls();
    // A drag of a handle is one change gesture on each parameter it moves.
    void beginDragGestures (int band);

    juce::AudioProcessorValueTreeState& parameters;
    // Held, never called: the curve is computed here from the parameters.
    [[maybe_unused]] OutputEQ& outputEQ;
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>, numProxies> attachments;
    std::array<juce::Slider, numProxies> proxies;
    int dragBand = noBand;
    bool hoverBell = false;
    std::array<float, numPoints> frequencies {};
    std::array<float, numPoints> magnitudes {};
    std::unique_ptr<SpectrumView> spectrum;
    std::array<std::unique_ptr<EQHandleControl>, 3> handleControls;
    std::vector<std::unique_ptr<juce::Slider::ScopedDragNotification>> dragGestures;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQPanel)
};
