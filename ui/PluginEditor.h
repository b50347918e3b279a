#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ui/CornerResizer.h"
#include "ui/HostWindow.h"
#include "ui/LumivelleLookAndFeel.h"
#include "ui/MainPanel.h"
#include "ui/TimerPause.h"
#include "ui/UndoKeys.h"

#include <functional>

class LumivelleProcessor;

// The plug-in window: one main panel laid out in design units and scaled
// uniformly to the window, which keeps the design's aspect ratio; a host
// window of another shape shows the whole design, centred. Showing the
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
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void parentHierarchyChanged() override;
    void parentSizeChanged() override;

    MainPanel& getMainPanel() noexcept { return mainPanel; }
    bool isEQPanelShown() const noexcept { return eqVisible; }
    CornerResizer* getCornerResizer() const noexcept { return cornerResizer.get(); }
    PopupMenuLayer& getPopupMenuLayer() noexcept { return popupMenuLayer; }
    bool isIdle() const noexcept { return timerPause.isPaused(); }
    // The size the editor last asked its window for (the window may differ).
    juce::Rectangle<int> getWantedSize() const noexcept { return wantedSize; }

    // Looks at the host's window: idles while it is not shown, and after the
    // editor asked for a smaller window makes one that did not follow fit.
    // Runs four times a second in a host; tests call it directly.
    void checkHostWindow();
    // Wakes an idle editor once its window shows again (painting suggests it).
    void wakeIfShown();

    // Whether the host shows the editor's window. Tests stand in for the host.
    std::function<HostWindow::Visibility()> findVisibility;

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
    struct CallbackTimer final : juce::Timer
    {
        std::function<void()> callback;
        void timerCallback() override { callback(); }
    };

    void setEQVisible (bool show);
    // The size rules of the design: aspect ratio and limits. The grip follows
    // them, and so do hosts that ask; in an LV2 host, whose wrapper forces
    // the editor's own rules onto every window size, they are the grip's only.
    juce::ComponentBoundsConstrainer& designRules() noexcept;
    // Records a size the editor chose and tells the host's toolkit.
    void askForSize (juce::Rectangle<int> size);
    void reportSizesToHost();
    void goIdle (HostWindow::Visibility);
    bool isInLv2Host() const noexcept;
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
    // Made again when the editor wakes: its own timer never sleeps.
    std::unique_ptr<juce::TooltipWindow> tooltipWindow = std::make_unique<juce::TooltipWindow> (this, 600);
    bool eqVisible = false;
    std::unique_ptr<CornerResizer> cornerResizer;
    UndoKeys undoKeys;

    juce::ComponentBoundsConstrainer gripRules; // the design's rules, when the editor's own accept any shape
    juce::ComponentBoundsConstrainer anyShape;
    juce::Rectangle<int> wantedSize;
    juce::uint32 followHostUntil = 0; // ms counter; after asking for a size
    bool closedByHost = false;
    HostWindow hostWindow;
    TimerPause timerPause;
    CallbackTimer hostWindowWatch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LumivelleEditor)
};
