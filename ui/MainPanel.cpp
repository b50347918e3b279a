#include "ui/MainPanel.h"

#include "core/Parameters.h"

#include <cmath>

using KnobLayout::Knob;

MainPanel::MainPanel (juce::AudioProcessorValueTreeState& tree, OutputEQ& eq)
    : parameters (tree), presetBar (tree), outputEQ (eq)
{
    setLookAndFeel (&lookAndFeel);
    setBufferedToImage (true);

    addAndMakeVisible (canvas);
    addAndMakeVisible (presetBar);

    // In the enum's order, which is also the knobs' order for the keyboard
    // focus and for accessibility clients.
    for (auto knob : KnobLayout::allKnobs)
    {
        setupParamKnob (getKnob (knob));
        attachments[static_cast<size_t> (knob)] =
            std::make_unique<Attachment> (parameters, KnobLayout::parameterID (knob), getKnob (knob));
        // After the attachment, which turns JUCE's reset to the default on
        // for double-clicks and Alt+clicks: here a double-click on the
        // readout opens the value editor and does nothing elsewhere.
        getKnob (knob).setDoubleClickReturnValue (false, 0.0);
        knobs[static_cast<size_t> (knob)].onContextMenu = [this, knob] (const juce::MouseEvent& e)
        {
            if (showParameterMenu)
                showParameterMenu (createKnobMenu (knob), getKnob (knob), e.getScreenPosition());
        };
    }

    for (auto knob : KnobLayout::allKnobs)
        describeKnob (knob);

    startTimer (timerIntervalMs);

    presetBar.onEQToggle = [this] (bool show)
    {
        if (onEQToggle)
            onEQToggle (show);
    };
}

MainPanel::~MainPanel()
{
    stopTimer();
    setLookAndFeel (nullptr);
}

const juce::Slider& MainPanel::getKnob (Knob knob) const
{
    return knobs[static_cast<size_t> (knob)];
}

juce::Slider& MainPanel::getKnob (Knob knob)
{
    return knobs[static_cast<size_t> (knob)];
}

std::optional<Knob> MainPanel::knobOf (const juce::Component* component) const
{
    for (auto knob : KnobLayout::allKnobs)
        if (component == &getKnob (knob))
            return knob;
    return std::nullopt;
}

void MainPanel::setupParamKnob (juce::Slider& knob)
{
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob.addListener (this);
    knob.addMouseListener (this, false);
    addAndMakeVisible (knob);
}

// For accessibility clients: the knob's name, its hover tip, and its value
// as the readout prints it. After the attachment, which sets its own text.
void MainPanel::describeKnob (Knob knob)
{
    auto& slider = getKnob (knob);
    slider.setTitle (KnobLayout::accessibleTitle (knob));
    slider.setDescription (KnobLayout::tipText (knob));
    slider.textFromValueFunction = [knob] (double value)
    {
        return KnobLayout::readoutText (knob, value);
    };
}

void MainPanel::paint (juce::Graphics&)
{
    // The backdrop and the children cover the whole panel.
}

void MainPanel::resized()
{
    const auto width = getWidth();
    canvas.setBounds (0, 0, width, backdropHeight);
    presetBar.setBounds (0, 662, width, 58);

    if (eqPanel != nullptr)
        eqPanel->setBounds (4, 722, width - 8, 196);

    for (auto knob : KnobLayout::allKnobs)
        getKnob (knob).setBounds (KnobLayout::knobBounds (knob, width));
}

void MainPanel::sliderValueChanged (juce::Slider* slider)
{
    const auto knob = knobOf (slider);
    if (! knob)
        return;

    if (*knob == Knob::fly)
        flyRepaintTicks = readoutRepaintTicks;
    else if (*knob == Knob::mix)
        mixRepaintTicks = readoutRepaintTicks;
    else
    {
        smallRepaintTicks = readoutRepaintTicks;
        lastChangedSmallKnob = slider;
    }
}

void MainPanel::repaintReadout (Knob knob)
{
    repaint (KnobLayout::readoutRepaintArea (knob, getKnob (knob).getBounds()));
}

void MainPanel::timerCallback()
{
    // Reads the parameter rather than the knob, so host automation moves the
    // backdrop too.
    const auto level = KnobLayout::backdropLevel (parameters.getRawParameterValue (ParameterIDs::fly)->load());
    if (std::abs (level - canvas.targetLevel) >= 0.0001f)
    {
        canvas.targetLevel = level;
        if (! canvas.isTimerRunning())
            canvas.startTimer (AngelCanvas::timerIntervalMs);
    }

    if (flyRepaintTicks > 0)
    {
        --flyRepaintTicks;
        repaintReadout (Knob::fly);
    }

    if (mixRepaintTicks > 0)
    {
        --mixRepaintTicks;
        repaintReadout (Knob::mix);
    }

    if (smallRepaintTicks > 0)
    {
        --smallRepaintTicks;
        if (auto knob = knobOf (lastChangedSmallKnob))
            repaintReadout (*knob);
    }
}

juce::Rectangle<int> MainPanel::hoverTipBounds() const
{
    return hoverTip.bounds (getWidth());
}

void MainPanel::mouseEnter (const juce::MouseEvent& e)
{
    const auto knob = knobOf (e.eventComponent);
    if (! knob)
        return;

    const auto old = hoverTipBounds();
    hoverTip.show (*e.eventComponent, *knob);

    if (! old.isEmpty())
        repaint (old.expanded (6));
    repaint (hoverTipBounds().expanded (6));
}

void MainPanel::mouseExit (const juce::MouseEvent& e)
{
    if (! knobOf (e.eventComponent) || e.eventComponent != hoverTip.getKnobComponent())
        return;

    const auto old = hoverTipBounds();
    hoverTip.hide();

    if (! old.isEmpty())
        repaint (old.expanded (6));
}

void MainPanel::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto knob = knobOf (e.eventComponent);
    if (! knob || e.mods.isPopupMenu())
        return;

    auto& slider = getKnob (*knob);
    const auto area = KnobLayout::readoutHitArea (*knob, slider.getBounds());
    const auto position = e.getEventRelativeTo (this).getPosition().toFloat();

    // Only the readout opens the editor; elsewhere the face is a drag handle.
    if (position.x >= area.getX() && position.x < area.getRight() && position.y >= area.getY()
        && position.y < area.getBottom())
        showValueEditor (slider, area);
}

void MainPanel::editValue (Knob knob)
{
    auto& slider = getKnob (knob);
    showValueEditor (slider, KnobLayout::readoutHitArea (knob, slider.getBounds()));
}

ParameterMenu::Menu MainPanel::createKnobMenu (Knob knob)
{
    // The menu may outlive the panel (its window closes with the knob, but
    // a choice may already be on its way).
    juce::Component::SafePointer<MainPanel> panel (this);
    return ParameterMenu::build ({ parameters.getParameter (KnobLayout::parameterID (knob)) },
                                 ParameterMenu::hostContextFor (*this),
                                 [panel, knob]
                                 {
                                     if (panel != nullptr)
                                         panel->editValue (knob);
                                 });
}

void MainPanel::showValueEditor (juce::Slider& slider, juce::Rectangle<float> area)
{
    valueEditor.show (slider, area);
}

void MainPanel::setEQPanelVisible (bool show)
{
    if (show == eqPanelVisible)
        return;

    eqPanelVisible = show;

    // Built afresh each time it is shown: no hover, drag or curve carried over.
    if (show)
    {
        eqPanel = std::make_unique<EQPanel> (parameters, outputEQ);
        addAndMakeVisible (*eqPanel);
    }
    else
    {
        eqPanel.reset();
    }

    resized();
}
