#pragma once

#include <QStringList>

class QWidget;

// What an operator would see as broken in a window: captions that do not fit their widget, and visible
// widgets lying over a visible sibling. Each fault is one line naming the widget and the sizes involved.
namespace FitCheck {

// Labels, push buttons, check boxes and radio buttons under `root` (itself included) whose text is wider or
// taller than the room their style gives it, and panels of controls in a scroll area that are wider than
// its view (they would have to be scrolled sideways).
QStringList CutTexts(const QWidget& root);

// Pairs of visible siblings under `root` whose rectangles intersect. `overlays` names widgets (object names)
// that lie over others by design; they and their children are not compared with their siblings.
QStringList Overlaps(const QWidget& root, const QStringList& overlays = {});

} // namespace FitCheck
