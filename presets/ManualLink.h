#pragma once

#include <juce_core/juce_core.h>

// Where the "?" button leads and how it gets there: the offline manual the
// package installs when it is there, the web page otherwise; opened with the
// desktop's own opener, found on PATH before anything is started.
namespace ManualLink
{
// The installed manual's page, or a file that does not exist.
juce::File installedManual();

// The manual to open: `offline` when it exists, else the web page.
juce::URL manualURL (const juce::File& offline = installedManual());

// The first of the desktop's openers (xdg-open, x-www-browser, ...) found on
// `searchPath` (PATH's format), or an empty string.
juce::String findOpener (const juce::String& searchPath);

// Starts the opener on the URL without a shell, and reaps it when it ends,
// so no child is left behind. False when no opener was found or it could
// not be started.
bool openWithDesktop (const juce::URL& url);

// What to tell the user when nothing could open the manual.
juce::String whereTheManualIs (const juce::URL& url);
} // namespace ManualLink
