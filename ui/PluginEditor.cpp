#include "ui/PluginEditor.h"

#include "core/PluginProcessor.h"
#include "ui/DesignFit.h"
#include "ui/Palette.h"

#include <utility>

namespace
{
constexpr int hostWindowCheckMs = 250;
} // namespace

LumivelleEditor::LumivelleEditor (LumivelleProcessor& p)
    : AudioProcessorEditor (&p), audioProcessor (p), mainPanel (p.parameters, p.getOutputEQ()),
      undoKeys (p.getHistory())
{
    setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (mainPanel);
    addAndMakeVisible (popupMenuLayer);

    // The editor's own grip replaces JUCE's fixed-size one, so it can scale
    // with the window and stay clear of the controls beside the corner.
    setResizable (true, false);
    setResizeLimits (minimumWidth, 360, maximumWidth, 1440);
    getConstrainer()->setFixedAspectRatio (aspectRatio (false));
    if (isInLv2Host())
    {
        gripRules.setSizeLimits (minimumWidth, 360, maximumWidth, 1440);
        gripRules.setFixedAspectRatio (aspectRatio (false));
        anyShape.setSizeLimits (1, 1, 1 << 16, 1 << 16);
        setConstrainer (&anyShape);
    }
    findUserArea = [this]
    {
        const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds());
        return display != nullptr ? display->userArea : juce::Rectangle<int>();
    };
    findVisibility = [this]
    {
        return hostWindow.visibilityOf (*this);
    };
    cornerResizer = std::make_unique<CornerResizer> (*this, &designRules());
    addAndMakeVisible (*cornerResizer);
    // Slightly off the aspect ratio; the constrainer only applies once the
    // user or host resizes.
    setSize (initialWidth, initialHeight);
    wantedSize = { initialWidth, initialHeight };

    // Only a host's window can be hidden while the editor lives; tests call
    // the check themselves.
    hostWindowWatch.callback = [this]
    {
        checkHostWindow();
    };
    if (audioProcessor.wrapperType != juce::AudioProcessor::wrapperType_Undefined)
        hostWindowWatch.startTimer (hostWindowCheckMs);

    mainPanel.onEQToggle = [this] (bool show)
    {
        setEQVisible (show);
    };
    mainPanel.getPresetBar().setHistory (&p.getHistory());
    addKeyListener (&undoKeys);
}

LumivelleEditor::~LumivelleEditor()
{
    hostWindowWatch.stopTimer();
    removeKeyListener (&undoKeys);
    // A drag cut short by the closing window is still one step.
    audioProcessor.getHistory().closeOpenStep();
    setLookAndFeel (nullptr);
}

bool LumivelleEditor::isInLv2Host() const noexcept
{
    return audioProcessor.wrapperType == juce::AudioProcessor::wrapperType_LV2;
}

juce::ComponentBoundsConstrainer& LumivelleEditor::designRules() noexcept
{
    return isInLv2Host() ? gripRules : *getConstrainer();
}

double LumivelleEditor::aspectRatio (bool eqShown) noexcept
{
    return static_cast<double> (designWidth) / (eqShown ? designHeightWithEQ : designHeight);
}

int LumivelleEditor::widthThatFits (int wanted, double ratio, juce::Rectangle<int> userArea,
                                    juce::BorderSize<int> frame, int windowTop) noexcept
{
    if (userArea.isEmpty())
        return wanted;

    const auto top = juce::jlimit (userArea.getY(), userArea.getBottom(), windowTop);
    const auto height = userArea.getBottom() - top - frame.getTopAndBottom();
    const auto width = userArea.getWidth() - frame.getLeftAndRight();
    const auto fits = static_cast<int> (juce::jmin (static_cast<double> (width), height * ratio));
    return juce::jmax (minimumWidth, juce::jmin (wanted, fits));
}

juce::BorderSize<int> LumivelleEditor::frameAround() const
{
    juce::BorderSize<int> frame;
    if (auto* window = getTopLevelComponent(); window != nullptr && window != this)
    {
        const auto outer = window->getScreenBounds();
        const auto inner = getScreenBounds();
        frame = { inner.getY() - outer.getY(), inner.getX() - outer.getX(), outer.getBottom() - inner.getBottom(),
                  outer.getRight() - inner.getRight() };
    }
    if (auto* peer = getPeer())
        if (const auto native = peer->getFrameSizeIfPresent())
            frame = { frame.getTop() + native->getTop(), frame.getLeft() + native->getLeft(),
                      frame.getBottom() + native->getBottom(), frame.getRight() + native->getRight() };
    return frame;
}

// Straight on the constrainer: unlike setResizeLimits, this leaves the
// current size alone until the next resize.
void LumivelleEditor::limitSizes (double ratio)
{
    // At most a window as tall as the display's user area.
    const auto area = findUserArea != nullptr ? findUserArea() : juce::Rectangle<int>();
    const auto largest = widthThatFits (maximumWidth, ratio, area, frameAround(), area.getY());
    designRules().setSizeLimits (minimumWidth, static_cast<int> (minimumWidth / ratio), largest,
                                 static_cast<int> (largest / ratio));
}

void LumivelleEditor::parentHierarchyChanged()
{
    // Now in a window, perhaps on another display.
    limitSizes (aspectRatio (eqVisible));
    reportSizesToHost();
}

// Also after each size the editor asks for: the LV2 wrapper's resize request
// rewrites the sizes the window reports, and resizes the parent just after.
void LumivelleEditor::parentSizeChanged()
{
    reportSizesToHost();
}

void LumivelleEditor::paint (juce::Graphics& g)
{
    g.fillAll (Palette::editorBackground);
}

void LumivelleEditor::paintOverChildren (juce::Graphics&)
{
    // A window shown again is painted; painting is no place to change the
    // editor, so the wake comes just after.
    if (timerPause.isPaused())
        juce::MessageManager::callAsync (
            [safe = juce::Component::SafePointer<LumivelleEditor> (this)]
            {
                if (safe != nullptr)
                    safe->wakeIfShown();
            });
}

void LumivelleEditor::resized()
{
    const auto designSize = eqVisible ? designHeightWithEQ : designHeight;
    mainPanel.setTransform (DesignFit::transformFor (getLocalBounds(), designWidth, designSize));
    mainPanel.setBounds (0, 0, designWidth, designSize);
    popupMenuLayer.setTransform (mainPanel.getTransform());
    popupMenuLayer.setBounds (mainPanel.getBounds());

    if (cornerResizer != nullptr)
    {
        cornerResizer->setBounds (CornerResizer::boundsInWindow (getWidth(), getHeight()));
        // The grip resizes through the window's own rules: a size the user chose.
        if (cornerResizer->isResizing())
            askForSize (getLocalBounds());
    }
}

void LumivelleEditor::askForSize (juce::Rectangle<int> size)
{
    wantedSize = size.withZeroOrigin();
    // The host's toolkit lays its window out a moment later.
    followHostUntil = juce::Time::getMillisecondCounter() + 1000;
    reportSizesToHost();
}

// An LV2 host's toolkit sizes the editor's window from what it reports:
// the smallest size and the wanted one, in the window's pixels.
void LumivelleEditor::reportSizesToHost()
{
    auto* window = getParentComponent();
    if (! isInLv2Host() || window == nullptr)
        return;
    const auto minimum =
        window->getLocalArea (this, juce::Rectangle<int> (minimumWidth, designRules().getMinimumHeight()));
    hostWindow.reportSizes (*window, minimum, window->getLocalArea (this, wantedSize));
}

void LumivelleEditor::checkHostWindow()
{
    const auto visibility = findVisibility != nullptr ? findVisibility() : HostWindow::Visibility::shown;
    if (visibility != HostWindow::Visibility::shown)
    {
        goIdle (visibility);
        return;
    }

    // A host window of another size than the editor just asked for did not
    // follow: an LV2 host's toolkit keeps a resizable window's size unless
    // the content's minimum grows past it. The user's own shapes stay.
    auto* window = getParentComponent();
    if (followHostUntil == 0 || ! isInLv2Host() || window == nullptr)
        return;
    const auto wanted = window->getLocalArea (this, wantedSize);
    const auto missing = wanted.getBottomRight() - window->getLocalBounds().getBottomRight();
    if (missing != juce::Point<int>())
    {
        hostWindow.resizeTopLevelBy (*window, missing.x, missing.y);
        followHostUntil = 0;
    }
    else if (juce::Time::getMillisecondCounter() > followHostUntil)
        followHostUntil = 0;
}

void LumivelleEditor::goIdle (HostWindow::Visibility visibility)
{
    // Minimised comes back as it was; a window the host closed comes back
    // as a new editor would open.
    closedByHost = closedByHost || visibility == HostWindow::Visibility::hidden;
    hostWindowWatch.stopTimer();
    tooltipWindow.reset();
    timerPause.pause (*this);
}

void LumivelleEditor::wakeIfShown()
{
    if (! timerPause.isPaused() || (findVisibility != nullptr && findVisibility() != HostWindow::Visibility::shown))
        return;

    timerPause.resume();
    tooltipWindow = std::make_unique<juce::TooltipWindow> (this, 600);
    if (audioProcessor.wrapperType != juce::AudioProcessor::wrapperType_Undefined)
        hostWindowWatch.startTimer (hostWindowCheckMs);

    if (std::exchange (closedByHost, false) && eqVisible)
    {
        mainPanel.getPresetBar().getEQButton().setToggleState (false, juce::dontSendNotification);
        setEQVisible (false);
    }
}

void LumivelleEditor::setEQVisible (bool show)
{
    if (show == eqVisible)
        return;

    // The design keeps the scale it is shown at, whatever the window's shape.
    const auto shownWidth = juce::roundToInt (
        DesignFit::scaleFor (getLocalBounds(), designWidth, eqVisible ? designHeightWithEQ : designHeight)
        * static_cast<float> (designWidth));

    eqVisible = show;
    const auto ratio = aspectRatio (show);
    designRules().setFixedAspectRatio (ratio);
    limitSizes (ratio);

    // A window of our own (the Standalone's) may move up to make room; a
    // host's window stays where it is, so the editor fits below its top.
    auto* ownWindow = dynamic_cast<juce::ResizableWindow*> (getTopLevelComponent());
    const auto area = findUserArea != nullptr ? findUserArea() : juce::Rectangle<int>();
    const auto frame = frameAround();
    const auto windowTop = ownWindow != nullptr ? area.getY() : getScreenY() - frame.getTop();
    const auto width = widthThatFits (juce::jmax (minimumWidth, shownWidth), ratio, area, frame, windowTop);
    askForSize ({ width, static_cast<int> (width / ratio) });
    setBounds (getX(), getY(), width, static_cast<int> (width / ratio));

    if (ownWindow != nullptr && ! area.isEmpty() && ownWindow->getBottom() > area.getBottom())
        ownWindow->setTopLeftPosition (ownWindow->getX(),
                                       juce::jmax (area.getY(), area.getBottom() - ownWindow->getHeight()));

    mainPanel.setEQPanelVisible (show);
    if (auto* panel = mainPanel.getEQPanel())
        panel->showSpectrumOf (audioProcessor.getSpectrumTap());
}
