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

    // A question that would lose work: Yes and No, with No as the default.
    static bool askLosingWork(QWidget* parent, const QString& caption, const QString& text,
                              QMessageBox::Icon icon = QMessageBox::Warning);
};
