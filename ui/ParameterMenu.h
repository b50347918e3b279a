#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

// The menu a right-click opens on a control: the editor's own entries first
// ("Set to default", and "Type a value…" where the control has a value
// editor), then whatever the host offers for the control's parameter, where
// it gives its menu as items. Hosts that offer none (the Standalone, LV2)
// get the editor's entries alone.
namespace ParameterMenu
{
inline const juce::String setToDefaultText = "Set to default";
inline const juce::String typeValueText = juce::String::fromUTF8 ("Type a value\u2026");

struct Menu
{
    juce::PopupMenu items;
    // The host's menu object, kept while the menu is shown: its items may
    // refer to it.
    std::shared_ptr<juce::HostProvidedContextMenu> host;
};

// params are the control's parameters, the one the host is asked about
// first; "Set to default" resets them all as one gesture. typeValue is
// empty where the control has no value editor.
Menu build (const std::vector<juce::RangedAudioParameter*>& params, const juce::AudioProcessorEditorHostContext*,
            std::function<void()> typeValue);

// Every parameter back to its default, as one change gesture per parameter,
// all open together: the host records the user's change, the undo history
// one step.
void setToDefault (const std::vector<juce::RangedAudioParameter*>&);

// The host's context for the editor holding the component, if any.
const juce::AudioProcessorEditorHostContext* hostContextFor (const juce::Component&);

// Shown asynchronously at the point of the click, in the component's look
// and feel and its window's popup menu layer.
void show (Menu, juce::Component& target, juce::Point<int> screenPosition);

// How a control shows its menu; tests look at the menu there instead.
using Shower = std::function<void (Menu, juce::Component& target, juce::Point<int> screenPosition)>;
} // namespace ParameterMenu
