#pragma once

#include <QSize>
#include <QStringList>
#include <string>

class QWidget;

// Walks a window through the sizes an operator may give it and checks it at each: captions whole, no
// control lying over another (FitCheck). With VIDORA_WINDOW_PICTURES set to a folder, each look is saved
// there as a picture for a person to judge.
namespace SizeWalk {

// The smallest window the viewer takes, a full HD screen and a 4K screen.
inline constexpr QSize Sizes[] = {{780, 580}, {1920, 1080}, {3840, 2160}};

std::string SizeName(QSize size);

// Resizes and lets the layouts settle; false when the window does not take the size.
bool ResizeTo(QWidget& window, QSize size);

// The window's look saved as <name>-scale<N>.png when pictures are asked for.
void KeepPicture(QWidget& window, const std::string& name);

// Checks the window as it is now; `overlays` names widgets that lie over others by design.
void ExpectFits(const QWidget& window, const std::string& what, const QStringList& overlays = {});

// Each of Sizes, kept within the window's own smallest and largest size (sizes that come out the same are
// checked once), then checked and pictured as `what`-<size>.
void Walk(QWidget& window, const std::string& what, const QStringList& overlays = {});

} // namespace SizeWalk
