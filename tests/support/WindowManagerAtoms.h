#pragma once

// A bare X server (Xvfb without a window manager) lacks the window-manager
// atoms, and JUCE sets WM_PROTOCOLS and reads WM_STATE on every window
// without checking, which X answers with a fatal BadAtom. A desktop's window
// manager creates these atoms; here we create them, before any JUCE (ours or
// the plug-in's) opens the display, and hold the connection so the server
// keeps them.
class WindowManagerAtoms
{
public:
    WindowManagerAtoms();
    ~WindowManagerAtoms();

    WindowManagerAtoms (const WindowManagerAtoms&) = delete;
    WindowManagerAtoms& operator= (const WindowManagerAtoms&) = delete;

    bool hasDisplay() const noexcept { return display != nullptr; }

private:
    struct _XDisplay* display = nullptr;
};
