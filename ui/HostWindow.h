#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What the editor asks of the native window a host embeds it in, beyond
// what JUCE's plug-in wrappers pass on: whether the host still shows it, the
// sizes it reports to the host's toolkit, and a host window that does not
// follow when the editor asks for another size. X11 only; elsewhere every question
// answers "shown" and every request does nothing.
class HostWindow final
{
public:
    enum class Visibility
    {
        shown,
        minimised, // iconified by the window manager: everything comes back as it was
        hidden // unmapped by the host (a closed plug-in window it keeps) or unknown
    };

    HostWindow();
    ~HostWindow();

    // Of the native window that holds the component.
    Visibility visibilityOf (juce::Component&);

    // The sizes, in the window's pixels, that the editor's window reports to
    // the host's toolkit: the smallest it can be and the one it wants.
    void reportSizes (juce::Component&, juce::Rectangle<int> minimum, juce::Rectangle<int> wanted);

    // Grows (or with negative numbers shrinks) the host's top-level window
    // by the given pixels.
    void resizeTopLevelBy (juce::Component&, int width, int height);

private:
    struct Connection;
    std::unique_ptr<Connection> connection;

#if JUCE_LINUX || JUCE_BSD
    // The editor's own display connection, opened on first use; null without one.
    struct _XDisplay* openDisplay();
#endif

    JUCE_DECLARE_NON_COPYABLE (HostWindow)
};
