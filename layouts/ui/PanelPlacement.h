#pragma once

class QWidget;

// Placing a panel that an area brings next to a control the window already shows: into the same box layout,
// just before or after it. The layout is found from the anchor's parent, however deeply it is nested.
namespace PanelPlacement {

// False (and nothing placed) when no box layout under the anchor's parent holds the anchor.
bool insertBefore(QWidget* anchor, QWidget* panel);
bool insertAfter(QWidget* anchor, QWidget* panel);

} // namespace PanelPlacement
