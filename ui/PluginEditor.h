#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ui/CornerResizer.h"
#include "ui/LumivelleLookAndFeel.h"
#include "ui/MainPanel.h"

class LumivelleProcessor;

// The plug-in window: one main panel laid out in design units and scaled
// uniformly to the window, which keeps the design's aspect ratio. Showing the
// equaliser makes the design space, and so the window, taller.
class LumivelleEditor final : public juce::AudioProcessorEditor
{
public:
    static constexpr int designWidth = 980;
    static constexpr int designHeight = 720;
    static constexpr int designHeightWithEQ = 920;
    static constexpr int minimumWidth = 490;
    static constexpr int maximumWidth = 1960;
    static constexpr int initialWidth = 840;
    static constexpr int initialHeight = 617;

    explicit LumivelleEditor (LumivelleProcessor&);
    ~LumivelleEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    MainPanel& getMainPanel() noexcept { return mainPanel; }
    bool isEQPanelShown() const noexcept { return eqVisible; }
    CornerResizer* getCornerResizer() const noexcept { return cornerResizer.get(); }
    PopupMenuLayer& getPopupMenuLayer() noexcept { return popupMenuLayer; }

    // Width / height of the design space with or without the equaliser.
    static double aspectRatio (bool eqShown) noexcept;

private:
    void setEQVisible (bool show);

    // The processor that created the editor. The editor works through the
    // parameter tree; the processor itself only feeds the EQ panel's spectrum.
    LumivelleProcessor& audioProcessor;
    // Styles what lies outside the main panel: the corner resizer.
    LumivelleLookAndFeel lookAndFeel;
    MainPanel mainPanel;
    PopupMenuLayer popupMenuLayer; // over the main panel, so its overlay never covers a menu
    // Shows the tooltips of the editor's buttons (the "?" names the version).
    juce::TooltipWindow tooltipWindow { this, 600 };
    bool eqVisible = false;
    std::unique_ptr<CornerResizer> cornerResizer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LumivelleEditor)
};
