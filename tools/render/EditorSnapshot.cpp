#include "EditorSnapshot.h"

#include "ParameterSettings.h"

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

juce::MouseEvent mouseOver (juce::Component& target)
{
    const auto centre = target.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             centre,
             juce::ModifierKeys(),
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &target,
             &target,
             now,
             centre,
             now,
             0,
             false };
}

juce::String applyParameterChoices (LumivelleProcessor& processor, const RenderOptions& options)
{
    if (options.stateFile != juce::File())
        if (auto error = ParameterSettings::applyStateFile (processor.parameters, options.stateFile); error.isNotEmpty())
            return error;

    for (const auto& [id, value] : options.settings)
    {
        juce::String warning;
        if (auto error = ParameterSettings::applySetting (processor.parameters, id, value, warning); error.isNotEmpty())
            return error;
        if (warning.isNotEmpty())
            std::cerr << "lumivelle-render: warning: " << warning << std::endl;
    }
    return {};
}

juce::String writePng (const juce::Image& image, const juce::File& file)
{
    if (file.isDirectory())
        return "snapshot path is a directory: " + file.getFullPathName();

    juce::TemporaryFile temporary (file);
    {
        juce::FileOutputStream stream (temporary.getFile());
        juce::PNGImageFormat png;
        if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
            return "cannot write snapshot: " + file.getFullPathName();
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        return "cannot move the snapshot into place: " + file.getFullPathName();
    return {};
}
} // namespace

std::optional<KnobLayout::Knob> knobNamed (const juce::String& name)
{
    const auto wanted = squashed (name);
    for (auto knob : KnobLayout::allKnobs)
    {
        const juce::String id = KnobLayout::infoFor (knob).parameterID;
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
    if (options.hoverKnob.isNotEmpty())
    {
        hovered = knobNamed (options.hoverKnob);
        if (! hovered)
            return fail ("--hover: no knob named \"" + options.hoverKnob
                         + "\" (fly, mix, pre-dly, lift, glow, width, color)");
    }

    LumivelleProcessor processor;
    if (auto error = applyParameterChoices (processor, options); error.isNotEmpty())
        return fail (error);

    LumivelleEditor editor (processor);
    if (options.showEQ)
        editor.getMainPanel().onEQToggle (true);

    const auto width = options.windowWidth;
    editor.setSize (width, static_cast<int> (width / LumivelleEditor::aspectRatio (options.showEQ)));
    settle (editor, options.backdropLevel, hovered);

    const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    if (auto error = writePng (image, options.snapshot); error.isNotEmpty())
        return fail (error);

    std::cout << "wrote " << options.snapshot.getFullPathName() << ": " << image.getWidth() << " x "
              << image.getHeight() << std::endl;
    return 0;
}
} // namespace EditorSnapshot
