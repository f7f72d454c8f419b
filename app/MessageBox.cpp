/*
 * Builds a QMessageBox from a fixed caption, text, icon and buttons and hands it to
 * DialogService::present, together with a function that maps the clicked button back to a standard
 * button. askLosingWork is the Yes/No case with No preselected.
 */
#include "app/MessageBox.h"

#include "app/DialogService.h"

QMessageBox::StandardButton MessageBox::show(QWidget* parent, const QString& caption, const QString& text,
                                             QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                                             QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, caption, text, buttons, parent);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return DialogService::present(box, caption, text, buttons,
                                  [&box](int) { return box.standardButton(box.clickedButton()); });
}

bool MessageBox::askLosingWork(QWidget* parent, const QString& caption, const QString& text, QMessageBox::Icon icon)
{
    return show(parent, caption, text, icon, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}
