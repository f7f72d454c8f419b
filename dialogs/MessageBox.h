#pragma once

#include <QMessageBox>

// Message boxes of the program (fixed caption, text, icon and buttons), shown through the dialog service
// so that they are logged and can answer themselves in unattended runs.
class MessageBox
{
public:
    static QMessageBox::StandardButton show(QWidget* parent, const QString& caption, const QString& text,
                                            QMessageBox::Icon icon,
                                            QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                            QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

    // Shows an OK box without waiting for it (no nested event loop: sockets and timers go on while it is
    // open). Returns the open box, which deletes itself when closed, or nullptr when an unattended run
    // answered it at once.
    static QMessageBox* open(QWidget* parent, const QString& caption, const QString& text, QMessageBox::Icon icon);

    // A question that would lose work: Yes and No, with No as the default.
    static bool askLosingWork(QWidget* parent, const QString& caption, const QString& text,
                              QMessageBox::Icon icon = QMessageBox::Warning);
};
