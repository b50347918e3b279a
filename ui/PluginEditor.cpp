#include "ui/PluginEditor.h"

#include "core/PluginProcessor.h"
#include "ui/Palette.h"

LumivelleEditor::LumivelleEditor (LumivelleProcessor& p)
    : AudioProcessorEditor (&p), audioProcessor (p), mainPanel (p.parameters, p.getOutputEQ())
{
    setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (mainPanel);
    addAndMakeVisible (popupMenuLayer);

    // The editor's own grip replaces JUCE's fixed-size one, so it can scale
    // with the window and stay clear of the controls beside the corner.
    setResizable (true, false);
    setResizeLimits (minimumWidth, 360, maximumWidth, 1440);
    getConstrainer()->setFixedAspectRatio (aspectRatio (false));
    cornerResizer = std::make_unique<CornerResizer> (*this, getConstrainer());
    addAndMakeVisible (*cornerResizer);
    // Slightly off the aspect ratio; the constrainer only applies once the
    // user or host resizes.
    setSize (initialWidth, initialHeight);

    mainPanel.onEQToggle = [this] (bool show)
    {
        setEQVisible (show);
    };
}

LumivelleEditor::~LumivelleEditor()
{
    setLookAndFeel (nullptr);
}

double LumivelleEditor::aspectRatio (bool eqShown) noexcept
{
    return static_cast<double> (designWidth) / (eqShown ? designHeightWithEQ : designHeight);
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
    setResizeLimits (minimumWidth, static_cast<int> (minimumWidth / ratio), maximumWidth,
                     static_cast<int> (maximumWidth / ratio));
    setBounds (getX(), getY(), getWidth(), static_cast<int> (getWidth() / ratio));

    mainPanel.setEQPanelVisible (show);
    if (auto* panel = mainPanel.getEQPanel())
        panel->showSpectrumOf (audioProcessor.getSpectrumTap());
}
