#include "../support/MessagePump.h"
#include "core/PluginProcessor.h"
#include "ui/PluginEditor.h"

#include <gtest/gtest.h>

// The "EQ" button of the preset bar, through the main panel and the editor,
// shows and hides a freshly built equaliser panel.
TEST (EQToggleChain, TheBarsEQButtonShowsAndHidesTheEqualiserPanel)
{
    LumivelleProcessor processor;
    LumivelleEditor editor (processor);
    auto& panel = editor.getMainPanel();
    auto& button = panel.getPresetBar().getEQButton();
    ASSERT_EQ (panel.getEQPanel(), nullptr);

    button.triggerClick();
    dispatchPendingMessages();

    ASSERT_TRUE (editor.isEQPanelShown());
    auto* eq = panel.getEQPanel();
    ASSERT_NE (eq, nullptr);
    EXPECT_TRUE (eq->isVisible());
    EXPECT_EQ (eq->getParentComponent(), &panel);
    EXPECT_EQ (eq->getBounds(), juce::Rectangle<int> (4, 722, 972, 196));
    EXPECT_EQ (panel.getHeight(), 920);

    // Each showing starts afresh: hover and drag state are not kept.
    eq->mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(),
                                     eq->getHandlePosition (EQPanel::bellBand), {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, eq,
                                     eq, juce::Time(), {}, juce::Time(), 1, false));
    ASSERT_TRUE (eq->isBellHovered());

    button.triggerClick();
    dispatchPendingMessages();
    EXPECT_FALSE (editor.isEQPanelShown());
    EXPECT_EQ (panel.getEQPanel(), nullptr);
    EXPECT_EQ (panel.getHeight(), 720);

    button.triggerClick();
    dispatchPendingMessages();
    ASSERT_NE (panel.getEQPanel(), nullptr);
    EXPECT_FALSE (panel.getEQPanel()->isBellHovered());
    EXPECT_EQ (panel.getEQPanel()->getDragBand(), EQPanel::noBand);
}
