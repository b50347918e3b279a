#include "ui/PluginEditor.h"

#include "core/PluginProcessor.h"
#include "ui/Palette.h"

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
    findUserArea = [this]
    {
        const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds());
        return display != nullptr ? display->userArea : juce::Rectangle<int>();
    };
    cornerResizer = std::make_unique<CornerResizer> (*this, getConstrainer());
    addAndMakeVisible (*cornerResizer);
    // Slightly off the aspect ratio; the constrainer only applies once the
    // user or host resizes.
    setSize (initialWidth, initialHeight);

    mainPanel.onEQToggle = [this] (bool show)
    {
        setEQVisible (show);
    };
    mainPanel.getPresetBar().setHistory (&p.getHistory());
    addKeyListener (&undoKeys);
}

LumivelleEditor::~LumivelleEditor()
{
    removeKeyListener (&undoKeys);
    // A drag cut short by the closing window is still one step.
    audioProcessor.getHistory().closeOpenStep();
    setLookAndFeel (nullptr);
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
    getConstrainer()->setSizeLimits (minimumWidth, static_cast<int> (minimumWidth / ratio), largest,
                                     static_cast<int> (largest / ratio));
}

void LumivelleEditor::parentHierarchyChanged()
{
    // Now in a window, perhaps on another display.
    limitSizes (aspectRatio (eqVisible));
}

void LumivelleEditor::paint (juce::Graphics& g)
{
    g.fillAll (Palette::editorBackground);
}

void LumivelleEditor::resized()
{
    const auto scale = static_cast<float> (getWidth()) / static_cast<float> (designWidth);
    mainPanel.setTransform (juce::AffineTransform::scale (scale));
    mainPanel.setBounds (0, 0, designWidth, eqVisible ? designHeightWithEQ : designHeight);
    popupMenuLayer.setTransform (mainPanel.getTransform());
    popupMenuLayer.setBounds (mainPanel.getBounds());

    if (cornerResizer != nullptr)
        cornerResizer->setBounds (CornerResizer::boundsInWindow (getWidth(), getHeight()));
}

void LumivelleEditor::setEQVisible (bool show)
{
    if (show == eqVisible)
        return;

    eqVisible = show;
    const auto ratio = aspectRatio (show);
    getConstrainer()->setFixedAspectRatio (ratio);
    limitSizes (ratio);

    // A window of our own (the Standalone's) may move up to make room; a
    // host's window stays where it is, so the editor fits below its top.
    auto* ownWindow = dynamic_cast<juce::ResizableWindow*> (getTopLevelComponent());
    const auto area = findUserArea != nullptr ? findUserArea() : juce::Rectangle<int>();
    const auto frame = frameAround();
    const auto windowTop = ownWindow != nullptr ? area.getY() : getScreenY() - frame.getTop();
    const auto width = widthThatFits (getWidth(), ratio, area, frame, windowTop);
    setBounds (getX(), getY(), width, static_cast<int> (width / ratio));

    if (ownWindow != nullptr && ! area.isEmpty() && ownWindow->getBottom() > area.getBottom())
        ownWindow->setTopLeftPosition (ownWindow->getX(),
                                       juce::jmax (area.getY(), area.getBottom() - ownWindow->getHeight()));

    mainPanel.setEQPanelVisible (show);
    if (auto* panel = mainPanel.getEQPanel())
        panel->showSpectrumOf (audioProcessor.getSpectrumTap());
}
