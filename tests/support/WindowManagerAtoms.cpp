/*
 * Opens the default X display and has the server create the window-manager atoms, keeping the
 * connection until destruction; without a display nothing is created.
 */
#include "WindowManagerAtoms.h"

#include <X11/Xlib.h>

WindowManagerAtoms::WindowManagerAtoms()
{
    display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return;

    char* names[] { const_cast<char*> ("WM_PROTOCOLS"),     const_cast<char*> ("WM_TAKE_FOCUS"),
                    const_cast<char*> ("WM_DELETE_WINDOW"), const_cast<char*> ("_NET_WM_PING"),
                    const_cast<char*> ("WM_CHANGE_STATE"),  const_cast<char*> ("WM_STATE") };
    constexpr int count = sizeof (names) / sizeof (names[0]);
    Atom atoms[count] {};
    // With only_if_exists False the server creates each missing atom; the returned ids are unused.
    XInternAtoms (display, names, count, False, atoms);
    // Waits until the server has handled the requests.
    XSync (display, False);
}

WindowManagerAtoms::~WindowManagerAtoms()
{
    if (display != nullptr)
        XCloseDisplay (display);
}
