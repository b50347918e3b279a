/*
 * Builds a control's right-click menu and shows it. build puts the editor's own entries first,
 * then, if the enclosing editor's host context offers a non-empty menu for the first parameter, a
 * separator and copies of the host's items. show opens it asynchronously in the target's look and
 * feel, parented to the window's popup menu layer when there is one.
 */
#include "ui/ParameterMenu.h"

#include "ui/LumivelleLookAndFeel.h"

namespace ParameterMenu
{
void setToDefault (const std::vector<juce::RangedAudioParameter*>& params)
{
    // Three passes, so every gesture is open before any value moves and all close after the last
    // change.
    for (auto* param : params)
        param->beginChangeGesture();
    for (auto* param : params)
        param->setValueNotifyingHost (param->getDefaultValue());
    for (auto* param : params)
        param->endChangeGesture();
}

Menu build (const std::vector<juce::RangedAudioParameter*>& params,
            const juce::AudioProcessorEditorHostContext* context, std::function<void()> typeValue)
{
    Menu menu;
    menu.items.addItem (setToDefaultText, [params] { setToDefault (params); });
    if (typeValue)
        menu.items.addItem (typeValueText, std::move (typeValue));

    // With no host context or no parameters, only the editor's own entries remain.
    if (context == nullptr || params.empty())
        return menu;

    menu.host = context->getContextMenuForParameter (params.front());
    if (menu.host == nullptr)
        return menu;

    const auto hostItems = menu.host->getEquivalentPopupMenu();
    // An empty host menu adds no trailing separator.
    if (hostItems.getNumItems() == 0)
        return menu;

    menu.items.addSeparator();
    for (juce::PopupMenu::MenuItemIterator it (hostItems); it.next();)
        menu.items.addItem (it.getItem());
    return menu;
}

const juce::AudioProcessorEditorHostContext* hostContextFor (const juce::Component& component)
{
    if (auto* editor = component.findParentComponentOfClass<juce::AudioProcessorEditor>())
        return editor->getHostContext();
    return nullptr;
}

void show (Menu menu, juce::Component& target, juce::Point<int> screenPosition)
{
    menu.items.setLookAndFeel (&target.getLookAndFeel());
    // No standard item height: rows follow the menu font.
    auto options = juce::PopupMenu::Options()
                       .withTargetComponent (&target)
                       .withTargetScreenArea ({ screenPosition.x, screenPosition.y, 1, 1 })
                       .withStandardItemHeight (0);
    // Without a layer, the menu opens as its own window.
    if (auto* layer = PopupMenuLayer::findFor (target))
        options = options.withParentComponent (layer);

    // Items with actions run them; the host's object lives until then.
    menu.items.showMenuAsync (options, [host = menu.host] (int) {});
}
} // namespace ParameterMenu
