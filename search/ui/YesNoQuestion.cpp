/*
 * Asks the operator through the program's message box with Yes and No; only Yes returns true.
 */
#include "search/ui/YesNoQuestion.h"

#include "dialogs/MessageBox.h"

bool MessageBoxQuestion::ask(QWidget* parent, const QString& caption, const QString& text)
{
    return MessageBox::show(parent, caption, text, QMessageBox::Information, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}
