#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

class QDialog;

// The one place that decides how a message box or information dialog is shown: every one is written to
// the debug file as "D\t<caption>\t<text>", and when VIDORA_DIALOG_ANSWER is set (ok, yes or no) it
// answers itself right after that line instead of waiting for a person, so unattended runs never hang.
// Line breaks of a text are written as the two characters "\n" to keep the debug file one line per entry.
// The login dialog, input and file dialogs do not come through here.
class DialogService
{
public:
    enum class Unattended
    {
        None,
        Ok,
        Yes,
        No
    };

    static Unattended parseAnswer(const QString& text);
    // Read from the environment at every dialog, so a test can change it between dialogs.
    static Unattended unattendedAnswer();

    // The button an unattended run presses among those offered ("ok"/"yes" press OK or Yes, "no" presses
    // No or OK), or NoButton when the run is attended.
    static QMessageBox::StandardButton unattendedChoice(QMessageBox::StandardButtons offered,
                                                        Unattended answer = unattendedAnswer());

    static QString escapedText(const QString& text);
    static void logShown(const QString& caption, const QString& text);

    // Logs the dialog, then either answers by itself or runs it modally; `pressed` maps the modal result
    // to the button that closed it.
    static QMessageBox::StandardButton present(QDialog& dialog, const QString& caption, const QString& text,
                                               QMessageBox::StandardButtons offered,
                                               const std::function<QMessageBox::StandardButton(int)>& pressed);
};
