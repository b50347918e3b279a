/*
 * Answers the editor's questions about the native window a host embeds it in, talking to the X
 * server directly on Linux and BSD and falling back to JUCE's peer elsewhere. On X11, each public
 * method gets the component's X window through its peer and a private display connection from
 * openDisplay. For visibility and resizing it then walks up the window tree with topLevelOf to the
 * host's top-level window, reading WM_STATE through hasWindowManagerState. The connection lives in
 * the Connection struct and closes when the HostWindow is destroyed. Off X11, visibility comes
 * from the peer's minimised flag and isShowing, and the size calls do nothing.
 */
#include "ui/HostWindow.h"

#if JUCE_LINUX || JUCE_BSD
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// A display connection of the editor's own, opened on first use: JUCE's is
// not public, and these few requests need no events.
struct HostWindow::Connection
{
    // XOpenDisplay (nullptr) uses the DISPLAY environment variable; on failure display stays null,
    // which openDisplay passes on and every caller checks.
    Display* display = XOpenDisplay (nullptr);
    ~Connection()
    {
        // Only a connection that opened is closed.
        if (display != nullptr)
            XCloseDisplay (display);
    }
};

namespace
{
::Window windowOf (juce::Component& component)
{
    // Without a peer the component has no native window yet, so a zero window is returned, which
    // callers compare with None.
    auto* peer = component.getPeer();
    return peer != nullptr
               ? static_cast<::Window> (reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle()))
               : ::Window {};
}

bool hasWindowManagerState (Display* display, ::Window window, long* state)
{
    // With only_if_exists True, the atom is None if no client has ever created WM_STATE; no window
    // can then carry the property, so the answer is false without asking for it.
    const auto wmState = XInternAtom (display, "WM_STATE", True);
    if (wmState == None)
        return false;

    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // Reads up to two 32-bit items without deleting the property, and only if its type is
    // WM_STATE; the first item is the window's state.
    const auto ok =
        XGetWindowProperty (display, window, wmState, 0, 2, False, wmState, &type, &format, &items, &after, &data)
        == Success;
    // A property of another type or format, or an empty one, counts as absent.
    const auto found = ok && type == wmState && format == 32 && items >= 1 && data != nullptr;
    if (found && state != nullptr)
        *state = reinterpret_cast<long*> (data)[0];
    // Xlib may allocate data even when the match fails, so it is freed whenever it is non-null,
    // found or not.
    if (data != nullptr)
        XFree (data);
    return found;
}

// The host's top-level client window: the nearest ancestor the window
// manager looks after, or without one the ancestor just below the root.
::Window topLevelOf (Display* display, ::Window window)
{
    auto current = window;
    // The walk is bounded at 64 levels and then gives up with None.
    for (int depth = 0; depth < 64 && current != None; ++depth)
    {
        // The starting window is skipped: only an ancestor that carries WM_STATE counts as the
        // host's top-level window.
        if (current != window && hasWindowManagerState (display, current, nullptr))
            return current;

        ::Window root = None, parent = None;
        ::Window* children = nullptr;
        unsigned int count = 0;
        // XQueryTree returns zero on failure, for example for a window already destroyed; the walk
        // then gives up with None.
        if (XQueryTree (display, current, &root, &parent, &children, &count) == 0)
            return None;
        // Only the parent is needed, so the child list Xlib allocated is freed at once.
        if (children != nullptr)
            XFree (children);
        if (parent == root || parent == None)
            return current;
        current = parent;
    }
    return None;
}
} // namespace

HostWindow::HostWindow() = default;
HostWindow::~HostWindow() = default;

Display* HostWindow::openDisplay()
{
    // Opened on the first request and kept for the HostWindow's lifetime; a failed open is not
    // retried, because the Connection stays in place with a null display.
    if (connection == nullptr)
        connection = std::make_unique<Connection>();
    return connection->display;
}

HostWindow::Visibility HostWindow::visibilityOf (juce::Component& component)
{
    const auto window = windowOf (component);
    // Without a native window, or while JUCE itself hides the component, isShowing alone decides
    // between shown and hidden.
    if (window == None || ! component.isShowing())
        return component.isShowing() ? Visibility::shown : Visibility::hidden;
    auto* display = openDisplay();
    // Without a display connection the server cannot be asked, so the window counts as shown.
    if (display == nullptr)
        return Visibility::shown;

    XWindowAttributes attributes {};
    // A failed attribute query, as for a window already gone, counts as hidden.
    if (XGetWindowAttributes (display, window, &attributes) == 0)
        return Visibility::hidden;
    // IsViewable means the window and all its ancestors are mapped.
    if (attributes.map_state == IsViewable)
        return Visibility::shown;

    long state = WithdrawnState;
    // Otherwise the top-level window's WM_STATE separates iconified (minimised) from everything
    // else; no managed top level or no readable state counts as hidden.
    if (const auto top = topLevelOf (display, window); top != None && hasWindowManagerState (display, top, &state))
        return state == IconicState ? Visibility::minimised : Visibility::hidden;
    return Visibility::hidden;
}

void HostWindow::reportSizes (juce::Component& component, juce::Rectangle<int> minimum, juce::Rectangle<int> wanted)
{
    const auto window = windowOf (component);
    if (window == None)
        return;
    auto* display = openDisplay();
    if (display == nullptr)
        return;

    XSizeHints hints {};
    hints.flags = PMinSize | PBaseSize;
    hints.min_width = juce::jmax (1, minimum.getWidth());
    hints.min_height = juce::jmax (1, minimum.getHeight());
    // The base size never falls below the minimum: a minimum of 0x0 with a wanted size of 300x200
    // gives min 1x1 and base 300x200.
    hints.base_width = juce::jmax (hints.min_width, wanted.getWidth());
    hints.base_height = juce::jmax (hints.min_height, wanted.getHeight());
    XSetWMNormalHints (display, window, &hints);
    // Flushed at once because nothing else drives this connection's request queue.
    XFlush (display);
}

void HostWindow::resizeTopLevelBy (juce::Component& component, int byWidth, int byHeight)
{
    const auto window = windowOf (component);
    if (window == None || (byWidth == 0 && byHeight == 0))
        return;
    auto* display = openDisplay();
    if (display == nullptr)
        return;

    const auto top = topLevelOf (display, window);
    XWindowAttributes attributes {};
    if (top == None || XGetWindowAttributes (display, top, &attributes) == 0)
        return;
    // The new size is clamped to 1..32768: width 500 with byWidth -600 gives 1.
    const auto width = juce::jlimit (1, 1 << 15, attributes.width + byWidth);
    const auto height = juce::jlimit (1, 1 << 15, attributes.height + byHeight);
    XResizeWindow (display, top, static_cast<unsigned> (width), static_cast<unsigned> (height));
    XFlush (display);
}

#else

struct HostWindow::Connection
{};

HostWindow::HostWindow() = default;
HostWindow::~HostWindow() = default;

HostWindow::Visibility HostWindow::visibilityOf (juce::Component& component)
{
    // Off X11 the peer's own minimised flag is used; otherwise isShowing decides.
    if (auto* peer = component.getPeer(); peer != nullptr && peer->isMinimised())
        return Visibility::minimised;
    return component.isShowing() ? Visibility::shown : Visibility::hidden;
}

void HostWindow::reportSizes (juce::Component&, juce::Rectangle<int>, juce::Rectangle<int>) {}
void HostWindow::resizeTopLevelBy (juce::Component&, int, int) {}

#endif
