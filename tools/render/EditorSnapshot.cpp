#include "EditorSnapshot.h"

#include "ui/SyntheticMouseEvent.h"

#include "AtomicFile.h"
#include "DemoPhrase.h"
#include "ParameterChoices.h"

#include "core/PluginProcessor.h"
#include "ui/PluginEditor.h"

#include <iostream>

namespace EditorSnapshot
{
namespace
{
int fail (const juce::String& message)
{
    std::cerr << "lumivelle-render: " << message << std::endl;
    return 1;
}

juce::String squashed (const juce::String& name)
{
    return name.toLowerCase().removeCharacters (" -_");
}

juce::MouseEvent mouseAt (juce::Component& target, juce::Point<float> centre)
{
    return makeSyntheticMouseEvent (target, centre);
}

juce::MouseEvent mouseOver (juce::Component& target)
{
    return mouseAt (target, target.getLocalBounds().getCentre().toFloat());
}

// As a click on the preset bar's "EQ" toggle: the bar, the main panel and
// the editor each play their part in showing the equaliser.
void clickEQButton (LumivelleEditor& editor)
{
    auto& button = editor.getMainPanel().getPresetBar().getEQButton();
    button.setToggleState (true, juce::dontSendNotification);
    if (button.onClick)
        button.onClick();
}

// The bar opens on "DEFAULT"; show the preset the state came from, as if
// the user had picked it (already loaded, so without a notification).
void showChosenPreset (LumivelleEditor& editor, const juce::String& preset)
{
    auto& bar = editor.getMainPanel().getPresetBar();
    if (const auto id = bar.getStore().findItemIdForName (preset.trim().toUpperCase()); id > 0)
        bar.getPresetBox().setSelectedId (id, juce::dontSendNotification);
}

// Plays the demo phrase through the processor as a host would, the EQ panel
// ticking at its timer's interval of audio time, and stops where the tail is
// full: the spectrum then looks as it would a moment into playback.
void feedSpectrum (LumivelleProcessor& processor, EQPanel& panel)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    auto phrase = makeDemoPhrase (rate);
    processor.prepareToPlay (rate, blockSize);

    juce::MidiBuffer midi;
    const auto stopAt = static_cast<int> (2.6 * rate);
    for (int start = 0, sinceTick = 0; start < stopAt; start += blockSize)
    {
        juce::AudioBuffer<float> block (phrase.getArrayOfWritePointers(), 2, start,
                                        juce::jmin (blockSize, stopAt - start));
        processor.processBlock (block, midi);
        sinceTick += block.getNumSamples();
        // The interval shortens once the panel hears sound.
        const auto tickSamples = static_cast<int> (rate * panel.getTimerInterval() / 1000.0);
        if (sinceTick >= tickSamples)
        {
            panel.timerCallback();
            sinceTick -= tickSamples;
        }
    }
    processor.releaseResources();
}

juce::String writePng (const juce::Image& image, const juce::File& file)
{
    if (auto error = AtomicFile::write (file, [&] (juce::OutputStream& stream)
                                        { return juce::PNGImageFormat().writeImageToStream (image, stream); });
        error.isNotEmpty())
        return "--snapshot: " + error;
    return {};
}
} // namespace

std::optional<KnobLayout::Knob> knobNamed (const juce::String& name)
{
    const auto wanted = squashed (name);
    for (auto knob : KnobLayout::allKnobs)
    {
        const juce::String id = KnobLayout::parameterID (knob);
        if (wanted == squashed (KnobLayout::caption (knob)) || wanted == squashed (id)
            || wanted == squashed (id.fromFirstOccurrenceOf ("reverb_", false, false)))
            return knob;
    }
    return std::nullopt;
}

void settle (LumivelleEditor& editor, std::optional<float> backdropLevel, std::optional<KnobLayout::Knob> hovered)
{
    auto& panel = editor.getMainPanel();
    auto& canvas = panel.getCanvas();
    canvas.waitForPaintings();

    // One tick of the panel hands the backdrop its level from the decay.
    panel.timerCallback();
    if (backdropLevel)
    {
        canvas.targetLevel = *backdropLevel;
        if (! canvas.isTimerRunning())
            canvas.startTimer (AngelCanvas::timerIntervalMs);
    }

    // Then the backdrop's own ticks, as fast as we can, until it rests.
    for (int tick = 0; tick < 5000 && canvas.isTimerRunning(); ++tick)
        canvas.timerCallback();

    if (hovered)
        panel.mouseEnter (mouseOver (panel.getKnob (*hovered)));
}

int run (const RenderOptions& options)
{
    std::optional<KnobLayout::Knob> hovered;
    if (options.hoverKnob.isNotEmpty() && ! options.hoverKnob.trim().equalsIgnoreCase ("bell"))
    {
        hovered = knobNamed (options.hoverKnob);
        if (! hovered)
            return fail ("--hover: no knob named \"" + options.hoverKnob
                         + "\" (fly, mix, pre-dly, lift, glow, width, color, or bell with --eq)");
    }

    LumivelleProcessor processor;
    if (auto error = ParameterChoices::apply (processor.parameters, options); error.isNotEmpty())
        return fail (error);

    const auto hoverBell = options.hoverKnob.trim().equalsIgnoreCase ("bell");
    if (hoverBell && ! options.showEQ)
        return fail ("--hover bell needs --eq");
    if (options.spectrum && ! options.showEQ)
        return fail ("--spectrum needs --eq");

    LumivelleEditor editor (processor);
    if (options.showEQ)
        clickEQButton (editor);
    if (auto* eq = editor.getMainPanel().getEQPanel(); eq != nullptr && options.spectrum)
        feedSpectrum (processor, *eq);
    showChosenPreset (editor, options.preset);

    const auto width = options.windowWidth;
    editor.setSize (width, static_cast<int> (width / LumivelleEditor::aspectRatio (options.showEQ)));
    settle (editor, options.backdropLevel, hovered);
    if (auto* eq = editor.getMainPanel().getEQPanel(); eq != nullptr && hoverBell)
        eq->mouseMove (mouseAt (*eq, eq->getHandlePosition (EQPanel::bellBand)));

    // As a display of that density draws the window: every cached image is
    // made for the physical pixels, none is stretched.
    const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, options.displayScale);
    if (auto error = writePng (image, options.snapshot); error.isNotEmpty())
        return fail (error);

    std::cout << "wrote " << options.snapshot.getFullPathName() << ": " << image.getWidth() << " x "
              << image.getHeight() << std::endl;
    return 0;
}
} // namespace EditorSnapshot
