/*
 * Works out window sizes against the 780 x 580 minimum, keeping no state between calls.
 */
#include "layouts/WindowSizing.h"

#include <algorithm>

namespace WindowSizing {

namespace {

bool AtLeastMinimum(QSize size)
{
    return size.width() >= MinimumWidth && size.height() >= MinimumHeight;
}

} // namespace

// With a session, a too-small size is kept as asked and turns on the full-screen view.
ResizeDecision CanResize(QSize requested, bool loggedIn, bool fullScreen)
{
    if (AtLeastMinimum(requested) || fullScreen)
        return {requested, false};
    if (loggedIn)
        return {requested, true};
    return {QSize(MinimumWidth, MinimumHeight), false};
}

QSize RestoreSize(QSize current)
{
    if (!AtLeastMinimum(current))
        return {MinimumWidth, MinimumHeight};
    // Example: width 1560 gives height 1160; the 64-bit product keeps wide windows from
    // overflowing.
    return {current.width(), int(qint64(current.width()) * MinimumHeight / MinimumWidth)};
}

QSize FirstStartSize(QSize available)
{
    if (available.width() <= MinimumWidth || available.height() <= MinimumHeight)
        return {MinimumWidth, MinimumHeight};
    return {std::max(MinimumWidth, available.width() * 3 / 4), std::max(MinimumHeight, available.height() * 3 / 4)};
}

} // namespace WindowSizing
