#pragma once

// The program's buttons as a screen reader sees them. Qt's own interface gives a toggle button a "Toggle"
// action that only flips its checked state: no click, so nothing the button stands for happens and the
// button then shows a state that is not true. Ours clicks, as the mouse does, on every kind of button.
namespace AccessibleButtons {

// Installs the interface for every QPushButton, QToolButton, QCheckBox and QRadioButton of the program.
// Idempotent; call after the application object exists and before the first button is made.
void Install();

} // namespace AccessibleButtons
