#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ui/CornerResizer.h"
#include "ui/LumivelleLookAndFeel.h"
#include "ui/MainPanel.h"
#include "ui/UndoKeys.h"

#include <functional>

class LumivelleProcessor;

// The plug-in window: one main panel laid out in design units and scaled
// uniformly to the window, which keeps the design's aspect ratio. Showing the
// equaliser makes the design space, and so the window, taller; the window
// then narrows (the design's scale shrinks) as far as it must to stay within
// the user area of its display, and is never resized beyond it.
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
    void parentHierarchyChanged() override;

    MainPanel& getMainPanel() noexcept { return mainPanel; }
    bool isEQPanelShown() const noexcept { return eqVisible; }
    CornerResizer* getCornerResizer() const noexcept { return cornerResizer.get(); }
    PopupMenuLayer& getPopupMenuLayer() noexcept { return popupMenuLayer; }

    // Width / height of the design space with or without the equaliser.
    static double aspectRatio (bool eqShown) noexcept;

    // The widest editor, up to wanted and at least minimumWidth, of the given
    // aspect ratio whose window (the editor with frame around it) fits in
    // userArea below windowTop. An empty userArea limits nothing.
    static int widthThatFits (int wanted, double aspectRatio, juce::Rectangle<int> userArea,
                              juce::BorderSize<int> frame, int windowTop) noexcept;

    // The user area (without task bars and docks) of the display the editor
    // is on, in the desktop's logical pixels; empty when there is none.
    // Tests put a fake display here.
    std::function<juce::Rectangle<int>()> findUserArea;

private:
    void setEQVisible (bool show);
    // Resize limits for the aspect ratio, the largest within the display.
    void limitSizes (double ratio);
    // What the window adds around the editor: a host's or the Standalone's
    // frame, title bar and notices.
    juce::BorderSize<int> frameAround() const;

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
    UndoKeys undoKeys;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LumivelleEditor)
};
