#pragma once

// Screen readers tell windows from the panels inside them by their role. Qt gives a window made from a
// plain QWidget (the Setup and Debug windows) the role of a client area, which is announced as a filler;
// this makes each of them a window, named by its title. Dialogs, main windows and pop-ups keep Qt's own
// roles.
namespace WindowAccessibility {

// Installs the interface factory; calling it again does nothing.
void Install();

} // namespace WindowAccessibility
