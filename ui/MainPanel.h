#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "presets/PresetBar.h"
#include "ui/AngelCanvas.h"
#include "ui/EQPanel.h"
#include "ui/KnobHoverTip.h"
#include "ui/KnobLayout.h"
#include "ui/KnobValueEditor.h"
#include "ui/LumivelleLookAndFeel.h"
#include "ui/ParameterMenu.h"
#include "ui/RotaryKnob.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>

// The whole user interface in design units (980 wide; 720 high, 920 with
// the equaliser shown): the animated backdrop, seven knobs, the preset bar,
// and over them the title, captions, readouts, hover tip and a value editor.
class MainPanel final : public juce::Component, public juce::Slider::Listener, public juce::Timer
{
public:
    static constexpr int designWidth = 980;
    static constexpr int backdropHeight = 720;
    static constexpr int readoutRepaintTicks = 55;
    static constexpr int timerIntervalMs = 33;

    MainPanel (juce::AudioProcessorValueTreeState& parameters, OutputEQ& outputEQ);
    ~MainPanel() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void sliderValueChanged (juce::Slider*) override;
    void timerCallback() override;

    void setupParamKnob (juce::Slider&);
    void showValueEditor (juce::Slider&, juce::Rectangle<float> area);
    juce::Rectangle<int> hoverTipBounds() const;
    void setEQPanelVisible (bool show);

    // Inspection for the editor's owner, tests and tools.
    juce::Slider& getKnob (KnobLayout::Knob);
    const juce::Slider& getKnob (KnobLayout::Knob) const;
    AngelCanvas& getCanvas() noexcept { return canvas; }
    juce::TextEditor* getValueEditor() const noexcept { return valueEditor.getField(); }
    bool isEQPanelVisible() const noexcept { return eqPanelVisible; }
    PresetBar& getPresetBar() noexcept { return presetBar; }
    EQPanel* getEQPanel() const noexcept { return eqPanel.get(); }
    const juce::Image& getTitleImage() const noexcept { return titleImage; }

    // The menu a right-click on the knob opens, with the host's context.
    ParameterMenu::Menu createKnobMenu (KnobLayout::Knob);
    // Shows a control's menu; tests look at it here instead.
    ParameterMenu::Shower showParameterMenu = ParameterMenu::show;

    // Called with the new state when the user toggles the equaliser.
    std::function<void (bool)> onEQToggle;

private:
    std::optional<KnobLayout::Knob> knobOf (const juce::Component*) const;
    void renderTitleImage (float physicalScale);
    void drawTitleImage (juce::Graphics&) const;
    void drawKnobFace (juce::Graphics&, KnobLayout::Knob, float captionHeight, float readoutHeight);
    void repaintReadout (KnobLayout::Knob);
    void describeKnob (KnobLayout::Knob);
    void editValue (KnobLayout::Knob);

    KnobValueEditor valueEditor { *this };
    juce::AudioProcessorValueTreeState& parameters;
    AngelCanvas canvas;
    // One knob and one attachment per KnobLayout::Knob, indexed by it.
    std::array<RotaryKnob, KnobLayout::allKnobs.size()> knobs;
    using Attachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    std::array<std::unique_ptr<Attachment>, KnobLayout::allKnobs.size()> attachments;
    PresetBar presetBar;
    std::unique_ptr<EQPanel> eqPanel;
    OutputEQ& outputEQ;
    bool eqPanelVisible = false;
    LumivelleLookAndFeel lookAndFeel;
    int flyRepaintTicks = 0;
    int mixRepaintTicks = 0;
    int smallRepaintTicks = 0;
    juce::Slider* lastChangedSmallKnob = nullptr;
    juce::Image titleImage;
    float titleImageScale = 1.0f;
    int titleImageTopPixel = 0;
    KnobHoverTip hoverTip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainPanel)
};
