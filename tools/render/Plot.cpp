/*
 * Draws the render's analysis picture: a title, a two-line settings summary, and three stacked
 * panels with the windowed level of input and output, a spectrogram of the output, and per-band
 * energy decay curves with dashed T30 fits. Everything is laid out in a defaultWidth by
 * defaultHeight space that a transform scales to the requested size. Non-finite samples become
 * gaps or empty columns rather than failures, and a warning line is drawn when any exist. writePng
 * stores the image through AtomicFile.
 */
#include "Plot.h"

#include "AtomicFile.h"
#include "OutputLevels.h"
#include "PlotPanels.h"

#include "analysis/OctaveBands.h"
#include "ui/Palette.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace Plot
{
namespace
{
using namespace Panels;

// Mean-square level of consecutive windows over all channels, in dB; a
// window holding a non-finite sample gives NaN (a gap in the line).
std::vector<float> windowLevels (const juce::AudioBuffer<float>& audio, int windowLength)
{
    std::vector<float> levels;
    // The last window may be shorter: 10 ms at 48 kHz is 480 samples, so 1000 samples give windows
    // of 480, 480 and 40.
    for (int start = 0; start < audio.getNumSamples(); start += windowLength)
    {
        const auto length = std::min (windowLength, audio.getNumSamples() - start);
        double sum = 0.0;
        for (int c = 0; c < audio.getNumChannels(); ++c)
            for (int i = start; i < start + length; ++i)
                sum += static_cast<double> (audio.getSample (c, i)) * audio.getSample (c, i);
        // Dividing by samples times channels gives a per-channel mean; the max keeps a buffer with
        // no channels from dividing by zero.
        const auto meanSquare = sum / (length * std::max (1, audio.getNumChannels()));
        // The tiny offset keeps log10 finite on silence and minimumDb floors the result; a NaN or
        // infinity anywhere in the window makes meanSquare non-finite.
        levels.push_back (std::isfinite (meanSquare) ? static_cast<float> (
                              std::max<double> (minimumDb, 10.0 * std::log10 (meanSquare + 1e-30)))
                                                     : std::numeric_limits<float>::quiet_NaN());
    }
    return levels;
}

void strokeLevels (juce::Graphics& g, const Axes& axes, const std::vector<float>& levels, double secondsPerLevel,
                   juce::Colour colour)
{
    juce::Path path;
    bool drawing = false;
    for (size_t i = 0; i < levels.size(); ++i)
    {
        // A non-finite level ends the current subpath, so the next finite one starts a new subpath
        // and the line shows a gap.
        if (! std::isfinite (levels[i]))
        {
            drawing = false;
            continue;
        }
        // Each level is placed at its window's centre: level i sits at (i + 0.5) times
        // secondsPerLevel.
        const juce::Point<float> point { axes.x ((static_cast<double> (i) + 0.5) * secondsPerLevel),
                                         axes.y (levels[i]) };
        if (drawing)
            path.lineTo (point);
        else
            path.startNewSubPath (point);
        drawing = true;
    }
    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (1.6f));
}

void drawLevelPanel (juce::Graphics& g, const Content& content, const Axes& axes)
{
    drawFrame (g, axes, "Level (10 ms mean square)");
    drawYTicks (g, axes, 20.0, " dB");
    drawTimeTicks (g, axes);

    // At least one sample per window, so very low rates still give windows.
    const auto window = std::max (1, static_cast<int> (0.01 * content.sampleRate));
    // Input is optional: an empty input buffer draws neither its line nor its legend entry, and
    // the output label keeps its second row.
    if (content.input.getNumSamples() > 0)
        strokeLevels (g, axes, windowLevels (content.input, window), window / content.sampleRate, Colours::input);
    strokeLevels (g, axes, windowLevels (content.output, window), window / content.sampleRate, Colours::output);

    g.setFont (serif (15.0f));
    const auto legend = juce::Rectangle<float> (axes.area.getRight() + 16.0f, axes.area.getY(), 130.0f, 20.0f);
    if (content.input.getNumSamples() > 0)
    {
        g.setColour (Colours::input);
        g.drawText ("input", legend, juce::Justification::left, false);
    }
    g.setColour (Colours::output);
    g.drawText ("output", legend.translated (0.0f, 22.0f), juce::Justification::left, false);
}

// Dark violet to gold to pale, over 0..1.
juce::Colour heat (float fraction)
{
    const juce::Colour stops[] { Colours::panel, juce::Colour (0xff3b2d5eu), juce::Colour (0xff8269b9u),
                                 juce::Colour (0xffc8a03cu), Palette::pointerCentre };
    // Four segments between five stops: 0.6 gives position 2.4, so stop 2 blended 40 % toward stop
    // 3; the min keeps 1.0 (position 4) at index 3 fully on the last stop.
    const auto position = std::clamp (fraction, 0.0f, 1.0f) * 4.0f;
    const auto index = std::min (3, static_cast<int> (position));
    return stops[index].interpolatedWith (stops[index + 1], position - static_cast<float> (index));
}

// Power spectra of successive Hann windows of the output's channel mean, one
// per column; columns with non-finite input stay empty.
struct Spectrogram
{
    // Windows of 1 << 11 = 2048 samples.
    int fftOrder = 11;
    // One vector per column; an empty one marks a column left out for non-finite input.
    std::vector<std::vector<float>> columnsDb;
    // The loudest bin over all columns, starting from the floor.
    double maxDb = minimumDb;
};

Spectrogram computeSpectrogram (const juce::AudioBuffer<float>& audio, int columns)
{
    Spectrogram result;
    const auto size = 1 << result.fftOrder;
    juce::dsp::FFT fft (result.fftOrder);
    std::vector<float> window (static_cast<size_t> (size)), work (static_cast<size_t> (2 * size));
    juce::dsp::WindowingFunction<float>::fillWindowingTables (window.data(), window.size(),
                                                              juce::dsp::WindowingFunction<float>::hann, false);
    const auto length = audio.getNumSamples();
    // Columns spread evenly over the whole output; with more columns than samples the hop stays 1,
    // so later columns centre past the end and see only zeros.
    const auto hop = std::max (1.0, static_cast<double> (length) / columns);

    for (int column = 0; column < columns; ++column)
    {
        const auto centre = static_cast<int> ((column + 0.5) * hop);
        bool finite = true;
        std::fill (work.begin(), work.end(), 0.0f);
        for (int i = 0; i < size; ++i)
        {
            // Window centred on the column; samples outside the buffer are left as zero padding.
            const auto index = centre - size / 2 + i;
            if (index < 0 || index >= length)
                continue;
            float sum = 0.0f;
            // Channels are summed, then divided by their count: a mono mix, so channels in
            // opposite phase cancel.
            for (int c = 0; c < audio.getNumChannels(); ++c)
                sum += audio.getSample (c, index);
            // One non-finite sample anywhere in the window empties the whole column.
            finite = finite && std::isfinite (sum);
            work[static_cast<size_t> (i)] =
                sum / static_cast<float> (audio.getNumChannels()) * window[static_cast<size_t> (i)];
        }
        if (! finite)
        {
            result.columnsDb.emplace_back();
            continue;
        }
        // With negative frequencies ignored, the magnitudes of bins 0 to size / 2 are read from
        // the start of work.
        fft.performFrequencyOnlyForwardTransform (work.data(), true);
        std::vector<float> bins (static_cast<size_t> (size / 2 + 1));
        for (size_t k = 0; k < bins.size(); ++k)
        {
            // Scaled so that a full-scale sine peaks near 0 dB.
            const auto magnitude = work[k] * 4.0f / static_cast<float> (size);
            // The offset keeps log10 finite for an empty bin and minimumDb floors it; after a Hann
            // window a sine of amplitude A peaks at A times size / 4, which the scaling above
            // returns to A.
            bins[k] = std::max (minimumDb, 20.0f * std::log10 (magnitude + 1e-30f));
            result.maxDb = std::max (result.maxDb, static_cast<double> (bins[k]));
        }
        result.columnsDb.push_back (std::move (bins));
    }
    return result;
}

void drawSpectrogramPanel (juce::Graphics& g, const Content& content, const Axes& timeAxes)
{
    const auto& area = timeAxes.area;
    const auto nyquist = content.sampleRate / 2.0;
    // The frequency range runs from 20 Hz to 20 kHz or to Nyquist, whichever is lower; its y1, the
    // top frequency, drives the rows and labels below.
    const Axes frequencyAxes { area, 20.0, std::min (20000.0, nyquist), 20.0, std::min (20000.0, nyquist), false };
    drawFrame (g, timeAxes, "Output spectrogram");
    drawTimeTicks (g, timeAxes);

    // One spectrum per pixel column and one colour per pixel row, in the unscaled layout's units.
    const auto columns = static_cast<int> (area.getWidth());
    const auto rows = static_cast<int> (area.getHeight());
    const auto spectrogram = computeSpectrogram (content.output, columns);
    // The colour scale's top is the loudest bin rounded up to 10 dB; e.g. -3.2 dB gives 0 dB, and
    // the scale spans the 90 dB below it.
    const auto topDb = std::ceil (spectrogram.maxDb / 10.0) * 10.0;
    const auto rangeDb = 90.0;
    // Bins per hertz: 2048 / 48000 at 48 kHz, so 1 kHz falls at bin 42.67.
    const auto binsPerHz = (1 << spectrogram.fftOrder) / content.sampleRate;

    juce::Image picture (juce::Image::ARGB, columns, rows, true);
    for (int column = 0; column < columns; ++column)
    {
        const auto& bins = spectrogram.columnsDb[static_cast<size_t> (column)];
        if (bins.empty())
            continue;
        for (int row = 0; row < rows; ++row)
        {
            // Log frequency from 20 Hz at the bottom to the top edge.
            const auto fraction = (rows - 1 - row + 0.5) / rows;
            const auto frequency = 20.0 * std::pow (frequencyAxes.y1 / 20.0, fraction);
            // Capped at the last bin; the level is interpolated linearly between the two bins
            // around the position.
            const auto position = std::min (frequency * binsPerHz, static_cast<double> (bins.size() - 1));
            const auto below = static_cast<size_t> (position);
            const auto above = std::min (below + 1, bins.size() - 1);
            const auto level =
                bins[below] + (bins[above] - bins[below]) * static_cast<float> (position - static_cast<double> (below));
            // The level maps to 0..1 over the 90 dB below topDb, and heat clamps anything outside
            // that.
            picture.setPixelAt (column, row, heat (static_cast<float> ((level - (topDb - rangeDb)) / rangeDb)));
        }
    }
    g.drawImageAt (picture, static_cast<int> (area.getX()), static_cast<int> (area.getY()));

    // Frequency labels, log spaced.
    g.setFont (serif (14.0f));
    for (const auto& [frequency, label] :
         { std::pair { 50.0, "50" }, std::pair { 100.0, "100" }, std::pair { 200.0, "200" }, std::pair { 500.0, "500" },
           std::pair { 1000.0, "1k" }, std::pair { 2000.0, "2k" }, std::pair { 5000.0, "5k" },
           std::pair { 10000.0, "10k" }, std::pair { 20000.0, "20k" } })
    {
        if (frequency > frequencyAxes.y1)
            continue;
        // The same log mapping as the rows: 20 Hz at the bottom edge, the top frequency at the
        // top; labels above the top are skipped.
        const auto y =
            area.getBottom()
            - static_cast<float> (std::log (frequency / 20.0) / std::log (frequencyAxes.y1 / 20.0)) * area.getHeight();
        g.setColour (Colours::axisText);
        g.drawText (juce::String (label) + " Hz", juce::Rectangle<float> (area.getX() - 80.0f, y - 8.0f, 74.0f, 16.0f),
                    juce::Justification::right, false);
    }

    // The colour scale's legend.
    const auto bar = juce::Rectangle<float> (area.getRight() + 20.0f, area.getY(), 18.0f, area.getHeight());
    // The bar is painted one row at a time, hottest at the top, matching heat's ramp.
    for (int y = 0; y < static_cast<int> (bar.getHeight()); ++y)
    {
        g.setColour (heat (1.0f - static_cast<float> (y) / bar.getHeight()));
        g.fillRect (bar.getX(), bar.getY() + static_cast<float> (y), bar.getWidth(), 1.0f);
    }
    g.setColour (Colours::frame);
    g.drawRect (bar, 1.0f);
    g.setColour (Colours::axisText);
    // Four labels from topDb down to topDb - 90 in 30 dB steps.
    for (int step = 0; step <= 3; ++step)
    {
        const auto y = bar.getY() + bar.getHeight() * static_cast<float> (step) / 3.0f;
        g.drawText (juce::String (topDb - rangeDb * step / 3.0, 0) + " dB",
                    juce::Rectangle<float> (bar.getRight() + 6.0f, y - 8.0f, 80.0f, 16.0f), juce::Justification::left,
                    false);
    }
}

juce::Colour bandColour (size_t band, size_t numBands)
{
    // The last band gets the broadband colour; the others ramp by index over numBands - 2, so the
    // first takes the low end and the one before broadband the high end.
    if (band + 1 == numBands)
        return Colours::broadband;
    // Low bands violet, high bands gold.
    return juce::Colour (0xff8269b9u)
        .interpolatedWith (juce::Colour (0xffe6be5au), static_cast<float> (band) / static_cast<float> (numBands - 2));
}

void drawDecayPanel (juce::Graphics& g, const Content& content, const Axes& axes)
{
    drawFrame (g, axes, "Energy decay of the impulse response (from its onset) with T30 fits");
    drawYTicks (g, axes, 10.0, " dB");
    drawTimeTicks (g, axes);

    const auto& bands = content.decay.bands;
    g.saveState();
    // Clipping to the panel keeps curves and fit lines that run past the axis ranges inside it;
    // restoreState lifts the clip before the legend.
    g.reduceClipRegion (axes.area.toNearestInt());
    for (size_t b = 0; b < bands.size(); ++b)
    {
        const auto& decay = bands[b].decay;
        const auto colour = bandColour (b, bands.size());
        juce::Path curve;
        // Curve points are curveStep samples apart, so step turns a point's index into seconds.
        const auto step = decay.curveStep / decay.sampleRate;
        for (size_t i = 0; i < decay.curveDb.size(); ++i)
        {
            const juce::Point<float> point { axes.x (static_cast<double> (i) * step), axes.y (decay.curveDb[i]) };
            if (i == 0)
                curve.startNewSubPath (point);
            else
                curve.lineTo (point);
        }
        g.setColour (colour);
        // The last, broadband curve is drawn thicker.
        g.strokePath (curve, juce::PathStrokeType (b + 1 == bands.size() ? 2.4f : 1.6f));

        if (decay.t30.seconds.has())
        {
            // The fit, drawn from 0 dB to -60 dB.
            const auto& line = decay.t30.line;
            // The fit line solved for its 0 dB and -60 dB times: intercept -2 and slope -30 dB/s
            // give start about -0.067 s and end about 1.93 s.
            const auto start = (0.0 - line.intercept) / line.slope, end = (-60.0 - line.intercept) / line.slope;
            juce::Path fit;
            fit.startNewSubPath (axes.x (start), axes.y (0.0));
            fit.lineTo (axes.x (end), axes.y (-60.0));
            juce::Path dashed;
            const float dashes[] { 6.0f, 5.0f };
            // 6-unit dashes with 5-unit gaps; the dashed stroke is an outline, so it is filled.
            juce::PathStrokeType (1.0f).createDashedStroke (dashed, fit, dashes, 2);
            g.setColour (colour.withAlpha (0.8f));
            g.fillPath (dashed);
        }
    }
    g.restoreState();

    // Legend: the band and its T30, or a dash where it was not measured.
    g.setFont (serif (15.0f));
    // Legend rows sit 21 units apart in band order, under the "T30" heading drawn above them.
    for (size_t b = 0; b < bands.size(); ++b)
    {
        const auto& t30 = bands[b].decay.t30.seconds;
        g.setColour (bandColour (b, bands.size()));
        g.drawText (juce::String (bands[b].name) + "  "
                        + (t30.has() ? juce::String (*t30.value, 2) + " s" : juce::String ("-")),
                    juce::Rectangle<float> (axes.area.getRight() + 16.0f,
                                            axes.area.getY() + 21.0f * static_cast<float> (b), 140.0f, 20.0f),
                    juce::Justification::left, false);
    }
    g.setColour (Colours::axisText);
    g.drawText ("T30", juce::Rectangle<float> (axes.area.getRight() + 16.0f, axes.area.getY() - 24.0f, 140.0f, 20.0f),
                juce::Justification::left, false);
}

// Two lines of a long list, broken at the separator nearest its middle.
std::pair<juce::String, juce::String> splitNearMiddle (const juce::String& text, const juce::String& separator)
{
    int best = -1;
    // Every occurrence is tried, and ties keep the earlier one: separators at 10 and 30 in a
    // 36-character text lie 8 and 12 from the middle 18, so the break is at 10.
    for (auto at = text.indexOf (separator); at >= 0; at = text.indexOf (at + 1, separator))
        if (best < 0 || std::abs (at - text.length() / 2) < std::abs (best - text.length() / 2))
            best = at;
    // Without a separator the whole text goes on the first line and the second stays empty.
    if (best < 0)
        return { text, {} };
    return { text.substring (0, best), text.substring (best + separator.length()) };
}

double longestDecaySeconds (const ResponseMeasurement& m)
{
    // Starting at 0.1 s gives the decay axis width even when no band reports a truncation time.
    double longest = 0.1;
    for (const auto& band : m.bands)
        longest = std::max (longest, band.decay.truncationSeconds);
    return longest;
}
} // namespace

juce::String describeNonFinite (const juce::AudioBuffer<float>& audio, double sampleRate)
{
    const auto levels = OutputLevels::measure (audio);
    if (levels.nonFiniteSamples == 0)
        return {};
    // The time of the first non-finite sample to three decimals: sample 24000 at 48 kHz reads
    // 0.500 s.
    return juce::String (levels.nonFiniteSamples) + " non-finite samples in the render (the first at "
           + juce::String (levels.firstNonFiniteSample / sampleRate, 3) + " s), left out of the picture";
}

juce::Image draw (const Content& content, int width, int height)
{
    // A cleared RGB image; fillAll paints the background before anything else.
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (Colours::background);
    // All later coordinates are in the default layout; e.g. a width of half defaultWidth halves
    // every x.
    g.addTransform (juce::AffineTransform::scale (static_cast<float> (width) / defaultWidth,
                                                  static_cast<float> (height) / defaultHeight));

    g.setColour (Colours::title);
    g.setFont (serif (30.0f, juce::Font::bold));
    g.drawText (content.title, juce::Rectangle<float> (40.0f, 14.0f, 1520.0f, 36.0f), juce::Justification::left, false);
    g.setColour (Colours::text);
    g.setFont (serif (16.0f));
    // The settings summary is broken onto two lines at the separator nearest its middle.
    const auto [first, second] = splitNearMiddle (content.settings, juce::CharPointer_UTF8 (" \xc2\xb7 "));
    g.drawText (first, juce::Rectangle<float> (40.0f, 52.0f, 1520.0f, 20.0f), juce::Justification::left, false);
    g.drawText (second, juce::Rectangle<float> (40.0f, 72.0f, 1520.0f, 20.0f), juce::Justification::left, false);

    // At least 10 ms, so an empty output still gets a time axis of some width.
    const auto duration = std::max (0.01, content.output.getNumSamples() / content.sampleRate);
    const Axes levels { levelArea, 0.0, duration, minimumDb, 0.0 };
    drawLevelPanel (g, content, levels);

    const Axes spectrogram { { 110.0f, 402.0f, 1310.0f, 240.0f }, 0.0, duration, 0.0, 1.0 };
    drawSpectrogramPanel (g, content, spectrogram);

    // The decay panel has its own time axis, up to the longest band's truncation time, because its
    // curves come from the impulse response and not from the rendered output.
    const Axes decay { { 110.0f, 702.0f, 1310.0f, 250.0f }, 0.0, longestDecaySeconds (content.decay), -80.0, 0.0 };
    drawDecayPanel (g, content, decay);

    // The warning from the output's non-finite count is drawn again here, as the picture's footer.
    if (const auto warning = describeNonFinite (content.output, content.sampleRate); warning.isNotEmpty())
    {
        g.setColour (Palette::titleText);
        g.setFont (serif (16.0f, juce::Font::italic));
        g.drawText (warning, juce::Rectangle<float> (40.0f, 970.0f, 1520.0f, 22.0f), juce::Justification::left, false);
    }
    return image;
}

juce::String writePng (const juce::Image& image, const juce::File& file)
{
    // AtomicFile::write's error text gets the option name in front; an empty result means the file
    // was written.
    if (auto error = AtomicFile::write (file, [&] (juce::OutputStream& stream)
                                        { return juce::PNGImageFormat().writeImageToStream (image, stream); });
        error.isNotEmpty())
        return "--plot: " + error;
    return {};
}
} // namespace Plot
