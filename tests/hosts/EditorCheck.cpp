#include "HostChecks.h"

namespace
{
// Lets the editor (and the plug-in's timers and X11 traffic) run as in a host.
void runMessageLoop (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
} // namespace

void checkEditor (juce::AudioPluginInstance& plugin, CheckLog& log)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());

    if (! log.expect (editor != nullptr, "no editor created"))
        return;

    editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    editor->setVisible (true);
    runMessageLoop (150);

    log.expect (editor->isShowing(), "editor window is not showing");
    log.expect (editor->getWidth() > 100 && editor->getHeight() > 100,
                "editor size " + juce::String (editor->getWidth()) + " x " + juce::String (editor->getHeight()));

    // Hosts delete the editor while its window still exists: the plug-in's
    // own window is a child of it and goes away with it.
    editor.reset();
    runMessageLoop (20);

    log.expect (plugin.getActiveEditor() == nullptr, "plug-in still reports an active editor after closing");
}
