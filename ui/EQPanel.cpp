/*
 * Draws and edits the output equaliser: a reverb high-pass, a low-mid bell and an output low-pass,
 * each shown as a handle over their combined magnitude curve. Hidden sliders, one per parameter
 * listed below, are attached to the parameters. Mouse drags, wheel turns and the keyboard handle
 * controls all write through these sliders, and the slider listener recomputes the curve, moves
 * the handle controls and repaints, so host automation takes the same path. A mouse drag holds
 * gestures open on the sliders it moves from mouseDown to mouseUp. An optional spectrum view is
 * ticked by a timer that runs faster while sound is heard.
 */
#include "ui/EQPanel.h"

#include "core/ParameterHistory.h"
#include "core/Parameters.h"

#include <cmath>

namespace
{
// Used as x = width * ln(f / 20) / this, so x grows linearly with the logarithm of the frequency
// across the 20 Hz to 20 kHz span.
constexpr double lnFrequencySpan = 6.9077554; // ln (20000 / 20)
// A press farther than 25 px from every handle grabs none.
constexpr float handleGrabRadius = 25.0f;

// The parameters the proxies stand for, in proxy order.
constexpr std::array<const char*, 8> proxyParameterIDs {
    ParameterIDs::reverbHighPass, ParameterIDs::eqLowPassFreq, ParameterIDs::eqLowMidFreq,  ParameterIDs::eqLowMidGain,
    ParameterIDs::eqLowMidQ,      ParameterIDs::eqHighMidFreq, ParameterIDs::eqHighMidGain, ParameterIDs::eqHighMidQ,
};

// The six design values go in order into JUCE's six-argument coefficient constructor, only to read
// magnitudes for the display.
juce::dsp::IIR::Coefficients<float> toCoefficients (const OutputEQ::Design& d)
{
    return { d[0], d[1], d[2], d[3], d[4], d[5] };
}

float frequencyForX (float x, float width)
{
    // The inverse of xForFrequency: 20 * 1000^(x / width). For example, x = 0 gives 20 Hz, half
    // the width about 632 Hz, and the right edge 20 kHz; points dragged past the panel are clamped
    // to that range.
    return juce::jlimit (20.0f, 20000.0f, 20.0f * std::pow (1000.0f, x / width));
}

float gainForY (float y, float height)
{
    // The inverse of yForGain: the top edge maps to +displayRangeDb, the middle to 0, and the
    // bottom to -displayRangeDb.
    return (1.0f - y / height) * 2.0f * EQPanel::displayRangeDb - EQPanel::displayRangeDb;
}
} // namespace

EQPanel::EQPanel (juce::AudioProcessorValueTreeState& tree, OutputEQ& eq) : parameters (tree), outputEQ (eq)
{
    for (auto& proxy : proxies)
    {
        // The sliders are never made visible; they only carry values, attachments and gestures for
        // the handles.
        proxy.setSliderStyle (juce::Slider::LinearHorizontal);
        proxy.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        addChildComponent (proxy);
    }

    for (int i = 0; i < numPoints; ++i)
        frequencies[static_cast<size_t> (i)] = 20.0f * std::pow (1000.0f, static_cast<float> (i) / (numPoints - 1));
    // A flat curve until updateCurve fills it in.
    magnitudes.fill (1.0f);

    // The attachments sync the sliders before this panel listens to them, so that first sync calls
    // no sliderValueChanged; the constructor calls updateCurve itself at the end.
    for (size_t k = 0; k < proxies.size(); ++k)
        attachments[k] = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            parameters, proxyParameterIDs[k], proxies[k]);

    createHandleControls();
    // A click focuses the handle it grabs, or nothing (mouseDown); JUCE
    // would hand the focus to the first handle.
    setMouseClickGrabsKeyboardFocus (false);

    // Host automation reaches the proxies through their attachments too.
    for (auto& proxy : proxies)
        proxy.addListener (this);
    updateCurve();
}

// Keyboard and screen-reader access to the handles, in band order.
void EQPanel::createHandleControls()
{
    // Helpers that pick a proxy slider, and build a text callback that reads the band's current
    // values each time it is called.
    auto slider = [this] (Proxy proxy) -> juce::Slider&
    {
        return proxies[static_cast<size_t> (proxy)];
    };
    auto text = [this] (int band)
    {
        return [this, band]
        {
            return accessibleValueText (band);
        };
    };

    // The pass handles move only a frequency, so they get no gain or Q slider, and Up/Down move
    // their frequency.
    handleControls[static_cast<size_t> (highPassBand)] =
        std::make_unique<EQHandleControl> ("High-pass", "high-pass frequency of the reverb", slider (highPassProxy),
                                           nullptr, nullptr, text (highPassBand));
    handleControls[static_cast<size_t> (bellBand)] = std::make_unique<EQHandleControl> (
        "Bell", "frequency and gain of the low-mid bell; Shift with Up or Down, or scroll over it, to adjust Q",
        slider (bellFreqProxy), &slider (bellGainProxy), &slider (bellQProxy), text (bellBand));
    handleControls[static_cast<size_t> (lowPassBand)] = std::make_unique<EQHandleControl> (
        "Low-pass", "low-pass frequency of the output", slider (lowPassProxy), nullptr, nullptr, text (lowPassBand));

    for (size_t band = 0; band < handleControls.size(); ++band)
    {
        // Tab order follows the band index, starting at 1.
        handleControls[band]->setExplicitFocusOrder (static_cast<int> (band) + 1);
        addAndMakeVisible (*handleControls[band]);
    }
}

void EQPanel::placeHandleControls()
{
    // Keeps each focusable control centred on its handle's current drawn position.
    for (int band = highPassBand; band <= lowPassBand; ++band)
        handleControls[static_cast<size_t> (band)]->placeOver (getHandlePosition (band));
}

EQPanel::~EQPanel()
{
    // The timer stops before the spectrum it ticks is destroyed, and the listeners come off before
    // the attachments are torn down, so no slider change reaches this panel while it is being
    // destroyed.
    stopTimer();
    dragGestures.clear(); // a drag cut short still ends its gestures
    for (auto& proxy : proxies)
        proxy.removeListener (this);
    spectrum.reset();
    for (auto& control : handleControls)
        control.reset();
    for (auto& attachment : attachments)
        attachment.reset();
}

//==============================================================================
namespace
{
// In double, because the grid truncates it: lines at whole decades of 20 Hz
// fall just below a whole pixel (the span's ln 1000 is rounded up).
double exactXForFrequency (double frequency, double width)
{
    // For example, 1 kHz on a 600 px panel gives 600 * ln 50 / 6.9078 = 600 * 3.912 / 6.9078,
    // about 339.8.
    return width * std::log (frequency / 20.0) / lnFrequencySpan;
}
} // namespace

float EQPanel::xForFrequency (float frequency, float width)
{
    return static_cast<float> (exactXForFrequency (frequency, width));
}

float EQPanel::yForGain (float decibels, float height)
{
    // 0 dB lands at half the height, +displayRangeDb at 0, and -displayRangeDb at the full height.
    return height * (1.0f - (decibels + displayRangeDb) / (2.0f * displayRangeDb));
}

std::array<int, 8> EQPanel::verticalGridLines (float width)
{
    std::array<int, 8> lines {};
    const std::array<float, 8> gridFrequencies { 50.0f, 100.0f, 200.0f, 500.0f, 1000.0f, 2000.0f, 5000.0f, 10000.0f };
    for (size_t i = 0; i < lines.size(); ++i)
        lines[i] = static_cast<int> (exactXForFrequency (gridFrequencies[i], width));
    return lines;
}

std::array<int, 5> EQPanel::horizontalGridLines (float height)
{
    // -12, -6, 0, +6, +12 dB
    return { static_cast<int> (height * 5.0f / 6.0f), static_cast<int> (height * 4.0f / 6.0f),
             static_cast<int> (height / 2.0f), static_cast<int> (height / 3.0f), static_cast<int> (height / 6.0f) };
}

juce::String EQPanel::highPassLabel (float frequency)
{
    return juce::String (juce::roundToInt (frequency)) + " Hz";
}

juce::String EQPanel::lowPassLabel (float frequency)
{
    if (frequency >= 1000.0f)
        return juce::String (frequency / 1000.0f, 1) + " kHz";
    return highPassLabel (frequency);
}

juce::String EQPanel::accessibleValueText (int band) const
{
    const auto values = handleValues();
    // Non-bell bands return labelText's text. The bell spells out sign, gain and Q, for example
    // "1000 Hz, +3.5 dB, Q 0.71".
    if (band != bellBand)
        return labelText (band, values);

    const auto gain = values.bellGain;
    return juce::String (juce::roundToInt (values.bellFrequency)) + " Hz, " + (gain >= 0.0f ? "+" : "")
           + juce::String (gain, 1) + " dB, Q " + juce::String (values.bellQ, 2);
}

juce::String EQPanel::bellLabel (float frequency, float gain, float q)
{
    // Compact form for the on-panel label. For example, 2500 Hz, 3 dB and Q 0.7 give "2.5k  +3.0dB
    // Q0.7".
    const auto frequencyText = frequency >= 1000.0f ? juce::String (frequency / 1000.0f, 1) + "k"
                                                    : juce::String (juce::roundToInt (frequency));
    const auto gainText = (gain >= 0.0f ? "+" : "") + juce::String (gain, 1) + "dB";
    return frequencyText + "  " + gainText + "  Q" + juce::String (q, 1);
}

//==============================================================================
float EQPanel::proxyValue (Proxy proxy) const
{
    return static_cast<float> (proxies[static_cast<size_t> (proxy)].getValue());
}

void EQPanel::setProxyValue (Proxy proxy, double value)
{
    // The notification is synchronous, so the attachment and this panel's listener have run by the
    // time the call returns, and the curve is already current.
    proxies[static_cast<size_t> (proxy)].setValue (value, juce::sendNotificationSync);
}

EQPanel::HandleValues EQPanel::handleValues() const
{
    return { proxyValue (highPassProxy), proxyValue (bellFreqProxy), proxyValue (bellGainProxy),
             proxyValue (bellQProxy), proxyValue (lowPassProxy) };
}

juce::Point<float> EQPanel::handlePosition (int band, const HandleValues& values, float w, float h)
{
    // The pass handles sit on the middle line; only the bell's height follows its gain. Any other
    // band gives the origin.
    switch (band)
    {
        case highPassBand:
            return { xForFrequency (values.highPass, w), h / 2.0f };
        case bellBand:
            return { xForFrequency (values.bellFrequency, w), yForGain (values.bellGain, h) };
        case lowPassBand:
            return { xForFrequency (values.lowPass, w), h / 2.0f };
        default:
            return {};
    }
}

juce::Point<float> EQPanel::getHandlePosition (int band) const
{
    return handlePosition (band, handleValues(), static_cast<float> (getWidth()), static_cast<float> (getHeight()));
}

int EQPanel::findNearestBand (juce::Point<float> point) const
{
    // Starts at the grab radius squared, so only handles strictly within 25 px compete. The
    // nearest wins, and on a tie the lower band is kept.
    auto best = handleGrabRadius * handleGrabRadius;
    int result = noBand;

    for (int band = highPassBand; band <= lowPassBand; ++band)
    {
        const auto distanceSquared = point.getDistanceSquaredFrom (getHandlePosition (band));
        if (distanceSquared < best)
        {
            best = distanceSquared;
            result = band;
        }
    }

    return result;
}

//==============================================================================
void EQPanel::resized()
{
    placeHandleControls();
}

void EQPanel::showSpectrumOf (SpectrumTap& tap)
{
    spectrum = std::make_unique<SpectrumView> (tap);
    // Starts at the quiet interval; timerCallback switches to the faster one once sound is heard.
    startTimer (quietIntervalMs);
}

void EQPanel::timerCallback()
{
    if (spectrum == nullptr)
        return;

    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto before = spectrum->paintedArea (w, h);
    const auto interval = getTimerInterval();

    if (spectrum->tick (static_cast<float> (interval) / 1000.0f))
        repaint (before.getUnion (spectrum->paintedArea (w, h)).getSmallestIntegerContainer());

    const auto next = spectrum->isHearingSound() ? spectrumIntervalMs : quietIntervalMs;
    // Restarts only on a change of interval, since startTimer also resets the countdown.
    if (next != interval)
        startTimer (next);
}

void EQPanel::sliderValueChanged (juce::Slider*)
{
    updateCurve();
    placeHandleControls();
    repaint();
}

// At each sample point, the curve is the product of the three sections' magnitudes, all evaluated
// at displaySampleRate.
void EQPanel::updateCurve()
{
    const auto highPass = proxyValue (highPassProxy);
    const auto bellFreq = proxyValue (bellFreqProxy);
    const auto bellQ = proxyValue (bellQProxy);
    const auto bellGain = proxyValue (bellGainProxy);
    const auto lowPass = proxyValue (lowPassProxy);

    // Unclamped, unlike the audio path; the low-pass is held just under
    // Nyquist of the display rate instead of the audio path's 0.49 fs.
    const auto highPassCoefficients = toCoefficients (OutputEQ::designHighPass (highPass, displaySampleRate));
    const auto bellCoefficients = toCoefficients (OutputEQ::designPeak (bellFreq, bellGain, bellQ, displaySampleRate));
    const auto lowPassCoefficients =
        toCoefficients (OutputEQ::designLowPass (juce::jmin (lowPass, 23000.0f), displaySampleRate));

    for (size_t i = 0; i < frequencies.size(); ++i)
    {
        const auto f = static_cast<double> (frequencies[i]);
        magnitudes[i] = static_cast<float> (highPassCoefficients.getMagnitudeForFrequency (f, displaySampleRate)
                                            * bellCoefficients.getMagnitudeForFrequency (f, displaySampleRate)
                                            * lowPassCoefficients.getMagnitudeForFrequency (f, displaySampleRate));
    }
}

//==============================================================================
void EQPanel::mouseMove (const juce::MouseEvent& e)
{
    // Only hovering over the bell matters; the panel repaints only when that state flips.
    const auto hovering = findNearestBand (e.position) == bellBand;
    if (hovering != hoverBell)
    {
        hoverBell = hovering;
        repaint();
    }
}

void EQPanel::mouseExit (const juce::MouseEvent&)
{
    // The bell's label and the scroll hint go with the pointer, unless a
    // drag holds them.
    if (hoverBell && dragBand == noBand)
    {
        hoverBell = false;
        repaint();
    }
}

ParameterMenu::Menu EQPanel::createHandleMenu (int band)
{
    std::vector<const char*> ids;
    if (band == highPassBand)
        ids = { ParameterIDs::reverbHighPass };
    else if (band == bellBand)
        ids = { ParameterIDs::eqLowMidFreq, ParameterIDs::eqLowMidGain, ParameterIDs::eqLowMidQ };
    else if (band == lowPassBand)
        ids = { ParameterIDs::eqLowPassFreq };

    // A band outside the three leaves the list empty.
    std::vector<juce::RangedAudioParameter*> params;
    for (auto* id : ids)
        params.push_back (parameters.getParameter (id));
    return ParameterMenu::build (params, ParameterMenu::hostContextFor (*this), {});
}

void EQPanel::mouseDown (const juce::MouseEvent& e)
{
    // A right-click opens the handle's menu and never drags it.
    if (e.mods.isPopupMenu())
    {
        const auto band = findNearestBand (e.position);
        if (band == noBand)
            return;
        // The handle takes keyboard focus before its menu opens, and the menu is anchored on that
        // handle's control. The menu opens only if the owner has set showParameterMenu.
        getHandleControl (band).grabKeyboardFocus();
        if (showParameterMenu)
            showParameterMenu (createHandleMenu (band), getHandleControl (band), e.getScreenPosition());
        return;
    }

    // A press away from every handle begins no gesture, and its else branch below clears keyboard
    // focus.
    dragBand = findNearestBand (e.position);
    beginDragGestures (dragBand);
    // The keys then move what the pointer just moved.
    if (dragBand != noBand)
        getHandleControl (dragBand).grabKeyboardFocus();
    else
        unfocusAllComponents();
    hoverBell = dragBand == bellBand;
    repaint();
}

void EQPanel::mouseDrag (const juce::MouseEvent& e)
{
    // Also guards the divisions by width and height in frequencyForX and gainForY.
    if (dragBand < 0 || getWidth() <= 0 || getHeight() <= 0)
        return;

    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto frequency = frequencyForX (e.position.x, w);

    switch (dragBand)
    {
        case highPassBand:
            // High-pass kept within 20 to 500 Hz, so a drag to mid-panel (632 Hz) sets 500 Hz. The
            // bell is held to 80 to 8000 Hz and plus or minus displayRangeDb; the low-pass takes
            // the whole 20 Hz to 20 kHz.
            setProxyValue (highPassProxy, juce::jlimit (20.0f, 500.0f, frequency));
            break;
        case bellBand:
            setProxyValue (bellFreqProxy, juce::jlimit (80.0f, 8000.0f, frequency));
            setProxyValue (bellGainProxy, juce::jlimit (-displayRangeDb, displayRangeDb, gainForY (e.position.y, h)));
            // Keeps the bell's label up while the drag lasts, even if the pointer leaves the bell.
            hoverBell = true;
            break;
        case lowPassBand:
            setProxyValue (lowPassProxy, frequency);
            break;
        default:
            break;
    }

    repaint();
}

void EQPanel::beginDragGestures (int band)
{
    // Each ScopedDragNotification begins a gesture when made and ends it when destroyed. Clearing
    // the vector ends any earlier gestures, and mouseUp ends these. The bell opens gestures on
    // frequency and gain only, since Q is the wheel's.
    dragGestures.clear();
    const auto begin = [this] (Proxy proxy)
    {
        dragGestures.push_back (
            std::make_unique<juce::Slider::ScopedDragNotification> (proxies[static_cast<size_t> (proxy)]));
    };

    if (band == highPassBand)
        begin (highPassProxy);
    else if (band == bellBand)
    {
        begin (bellFreqProxy);
        begin (bellGainProxy);
    }
    else if (band == lowPassBand)
        begin (lowPassProxy);
}

void EQPanel::mouseUp (const juce::MouseEvent&)
{
    dragGestures.clear();
    dragBand = noBand;
    hoverBell = false;
    repaint();
}

void EQPanel::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Not passed on: scrolling elsewhere over the panel does nothing.
    if (findNearestBand (e.position) != bellBand)
        return;

    // Like a key press: a gesture each, a run of them one step to undo.
    const ParameterHistory::ScopedKeyStroke stroke;
    auto& q = proxies[static_cast<size_t> (bellQProxy)];
    const juce::Slider::ScopedDragNotification gesture (q);
    // Q moves by half the wheel's deltaY, clamped to 0.1..10. For example, a deltaY of 0.2 raises
    // Q by 0.1.
    setProxyValue (bellQProxy, juce::jlimit (0.1, 10.0, q.getValue() + wheel.deltaY * 0.5));
}

//==============================================================================
