#pragma once

#include <QString>
#include <memory>

// Brings up another program's top-level window, found by the beginning of its title.
class WindowSwitcher
{
public:
    enum class Result
    {
        Raised,      // a window was found, restored if it was minimised, and brought to the top
        NotFound,    // no top-level window's title begins with the text
        NotAvailable // the desktop offers no way to find other programs' windows
    };

    virtual ~WindowSwitcher() = default;

    // The first top-level window (topmost first) whose title begins with titlePrefix (letter case counts).
    virtual Result RaiseWindowTitled(const QString& titlePrefix) = 0;

    // The switcher of the desktop the program runs on: X11 windows through the window manager's
    // conventions (EWMH); elsewhere one that finds nothing and says so.
    static std::unique_ptr<WindowSwitcher> ForDesktop();
};
