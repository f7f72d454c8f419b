#pragma once

#include <QSize>

// The main window's size rules: it never becomes smaller than 780 x 580 with its controls shown.
namespace WindowSizing {

inline constexpr int MinimumWidth = 780;
inline constexpr int MinimumHeight = 580;

struct ResizeDecision
{
    QSize size;                   // the size the window takes
    bool enterFullScreen = false; // hide the event, site-database and alarm panels and show pictures only
    friend bool operator==(const ResizeDecision&, const ResizeDecision&) = default;
};

// FormCanResize: a size below the minimum turns a window with a session into the full-screen view, is taken
// as it is in the full-screen view, and is forced back to the minimum otherwise.
ResizeDecision CanResize(QSize requested, bool loggedIn, bool fullScreen);

// The size "Restore" gives back: the 780:580 proportion at the current width, or the minimum when smaller.
QSize RestoreSize(QSize current);

// The window's size at its first start on a screen with `available` room (work area, without panels):
// three quarters of it, never under the minimum nor over what is available.
QSize FirstStartSize(QSize available);

} // namespace WindowSizing
