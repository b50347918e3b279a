/*
 * Produces the reverb's impulse response and its figures. renderImpulse builds a fresh processor,
 * applies the command line's parameter choices and runs a delayed unit impulse through
 * OfflineRender. run measures that response, prints a table or JSON, optionally draws the plot,
 * and turns non-finite or guard-silenced output into a failing exit code. plotRender reuses the
 * same impulse to give a picture of an ordinary render its decay curves. Errors travel as text and
 * become exit code 1 only through fail.
 */
#include "Measure.h"

#include "OfflineRender.h"
#include "ParameterChoices.h"
#include "Plot.h"

#include "analysis/MeasurementReport.h"
#include "core/Parameters.h"
#include "core/PluginProcessor.h"

#include <iostream>

namespace Measure
{
namespace
{
int fail (const juce::String& message)
{
    std::cerr << "lumivelle-render: " << message << std::endl;
    return 1;
}

// The trimmed preset text joins the title whenever --preset was given, so tables and plots say
// which preset they show.
juce::String titleFor (const RenderOptions& options, const juce::String& what)
{
    auto title = "Lumivelle " + what;
    if (options.preset.isNotEmpty())
        title << juce::String (juce::CharPointer_UTF8 (" \xe2\x80\x94 ")) << options.preset.trim();
    return title;
}
} // namespace

Impulse renderImpulse (const RenderOptions& options)
{
    Impulse impulse;
    // --model picks the tone model file; without it the processor's default file is used.
    LumivelleProcessor processor (options.modelFile != juce::File() ? options.modelFile
                                                                    : LumivelleProcessor::defaultModelFile());
    OfflineRender render;
    render.sampleRate = sampleRate;
    render.blockSize = options.blockSize;
    render.tailSeconds = options.tailSeconds;
    // The processor's own tail length caps an open-ended tail, so the render stops there even if
    // the output never falls below the threshold.
    render.maxTailSeconds = processor.getTailLengthSeconds();
    render.prepare (processor, 2);

    if (auto error = ParameterChoices::apply (processor.parameters, options); error.isNotEmpty())
    {
        impulse.error = error;
        return impulse;
    }
    // The reverb's response, not the mix's, unless asked for.
    if (! ParameterChoices::isSet (options, ParameterIDs::dryWet))
        if (auto* mix = processor.parameters.getParameter (ParameterIDs::dryWet))
            mix->setValueNotifyingHost (1.0f);

    impulse.settings = ParameterChoices::describe (processor.parameters);

    // Settings glide to their values over the first blocks (the mix over
    // 50 ms, the decay over 100 ms): silence first, so the impulse meets
    // them settled, and the response is taken from the impulse on.
    const auto settle = static_cast<int> (settleSeconds * sampleRate);
    // For example, 0.5 s at 48 kHz gives 24000 silent samples, and the impulse sits at index
    // 24000, the buffer's last sample.
    juce::AudioBuffer<float> input (2, settle + 1);
    input.clear();
    input.setSample (0, settle, 1.0f);
    input.setSample (1, settle, 1.0f);
    const auto rendered = render.run (processor, input);
    impulse.silencedBlocks = processor.getSilencedBlockCount();

    // Both buffers drop the settle period, so time zero is the impulse; the input keeps only its
    // single unit sample, with zeros after it.
    impulse.input.setSize (2, rendered.getNumSamples() - settle);
    impulse.response.setSize (2, rendered.getNumSamples() - settle);
    impulse.input.clear();
    for (int c = 0; c < 2; ++c)
    {
        impulse.input.copyFrom (c, 0, input, c, settle, 1);
        impulse.response.copyFrom (c, 0, rendered, c, settle, impulse.response.getNumSamples());
    }
    return impulse;
}

int run (const RenderOptions& options)
{
    const auto impulse = renderImpulse (options);
    if (impulse.error.isNotEmpty())
        return fail (impulse.error);

    // The figures are always taken at the fixed 48 kHz of the impulse render.
    const auto measurement = ResponseMeasures::measure (impulse.response, sampleRate);
    const auto title = titleFor (options, "impulse response").toStdString();
    // JSON goes to stdout on its own; the table form adds the settings line after it.
    std::cout << (options.json ? MeasurementReport::json (measurement, title)
                               : MeasurementReport::table (measurement, title)
                                     + "  settings: " + impulse.settings.toStdString() + "\n");

    if (options.plot != juce::File())
    {
        // Non-finite samples only raise a warning here so that the plot is still drawn; the
        // failure comes afterwards, which leaves a broken response with a picture to inspect.
        if (const auto warning = Plot::describeNonFinite (impulse.response, sampleRate); warning.isNotEmpty())
            std::cerr << "lumivelle-render: " << warning << std::endl;

        Plot::Content content { titleFor (options, "impulse response"),
                                impulse.settings,
                                sampleRate,
                                impulse.input,
                                impulse.response,
                                measurement };
        if (auto error = Plot::writePng (Plot::draw (content), options.plot); error.isNotEmpty())
            return fail (error);
        std::cerr << "lumivelle-render: wrote " << options.plot.getFullPathName() << std::endl;
    }

    if (measurement.nonFiniteSamples > 0)
        return fail ("the impulse response holds non-finite samples; nothing was measured");
    // Blocks silenced by the guard fail the run after the report and the plot, because the figures
    // then describe the guard's silence, not the reverb.
    if (impulse.silencedBlocks > 0)
        return fail ("the output guard silenced " + juce::String (impulse.silencedBlocks)
                     + " blocks of the impulse response: the processing went non-finite (an unusable tone model?), "
                       "so the figures are not the reverb's");
    return 0;
}

juce::String plotRender (const RenderOptions& options, const juce::AudioBuffer<float>& input,
                         const juce::AudioBuffer<float>& output, double rate)
{
    // --tail is about the file's render; the decay curves need the whole tail.
    auto impulseOptions = options;
    // Clearing the fixed tail lets the impulse render end at the threshold or at the processor's
    // maximum tail.
    impulseOptions.tailSeconds.reset();
    const auto impulse = renderImpulse (impulseOptions);
    if (impulse.error.isNotEmpty())
        return impulse.error;

    if (const auto warning = Plot::describeNonFinite (output, rate); warning.isNotEmpty())
        std::cerr << "lumivelle-render: " << warning << std::endl;

    const auto what =
        "render of " + (options.input == juce::File() ? juce::String ("the demo phrase") : options.input.getFileName());
    Plot::Content content { titleFor (options, what),
                            impulse.settings,
                            rate,
                            input,
                            output,
                            ResponseMeasures::measure (impulse.response, sampleRate) };
    return Plot::writePng (Plot::draw (content), options.plot);
}
} // namespace Measure
