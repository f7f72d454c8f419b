/*
 * Wraps QMessageBox so that every box passes through DialogService. show() builds a box on the
 * stack and runs it through present(), and askLosingWork() is a Yes/No call to show(). open()
 * logs, then shows a non-blocking box made on the heap.
 */
#include "dialogs/MessageBox.h"

#include "dialogs/DialogService.h"

QMessageBox::StandardButton MessageBox::show(QWidget* parent, const QString& caption, const QString& text,
                                             QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                                             QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, caption, text, buttons, parent);
    // NoButton leaves the choice of default to QMessageBox itself.
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    // The callback ignores exec()'s result and reads the clicked button instead; it runs only
    // after exec(), so box is still alive.
    return DialogService::present(box, caption, text, buttons,
                                  [&box](int) { return box.standardButton(box.clickedButton()); });
}

bool MessageBox::askLosingWork(QWidget* parent, const QString& caption, const QString& text, QMessageBox::Icon icon)
{
    return show(parent, caption, text, icon, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

QMessageBox* MessageBox::open(QWidget* parent, const QString& caption, const QString& text, QMessageBox::Icon icon)
{
    DialogService::logShown(caption, text);
    // With only Ok offered, any recognised answer maps to Ok, so no box is created.
    if (DialogService::unattendedChoice(QMessageBox::Ok) != QMessageBox::NoButton)
        return nullptr;
    auto* box = new QMessageBox(icon, caption, text, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    return box;
}
