/*
 * Decides whether a message box or information dialog is answered by a person or by the
 * environment. present() first logs the dialog through logShown(). It then asks
 * unattendedChoice(), which parses the answer afresh from the environment. If that yields a
 * button, present() returns it at once and the dialog is never shown. Otherwise the dialog runs
 * modally and the caller's callback maps its result to a button.
 */
#include "dialogs/DialogService.h"

#include "diagnostics/DebugLog.h"
#include "i18n/Translation.h"

#include <QDialog>

DialogService::Unattended DialogService::parseAnswer(const QString& text)
{
    // Case and surrounding spaces are ignored, so " Yes " gives Yes. Any other text, an empty
    // variable included, gives None.
    const QString answer = text.trimmed().toLower();
    if (answer == QLatin1String("ok"))
        return Unattended::Ok;
    if (answer == QLatin1String("yes"))
        return Unattended::Yes;
    if (answer == QLatin1String("no"))
        return Unattended::No;
    return Unattended::None;
}

DialogService::Unattended DialogService::unattendedAnswer()
{
    return parseAnswer(qEnvironmentVariable("VIDORA_DIALOG_ANSWER"));
}

QMessageBox::StandardButton DialogService::unattendedChoice(QMessageBox::StandardButtons offered, Unattended answer)
{
    // Returns the first wanted button that the dialog offers, in order of preference. For example,
    // answer no with Ok|Cancel offered gives Ok, and answer ok with Yes|No offered gives Yes.
    auto first = [offered](std::initializer_list<QMessageBox::StandardButton> wanted) {
        for (auto b : wanted)
            if (offered.testFlag(b))
                return b;
        // When none of the four is offered, the result is NoButton, which present() treats as
        // attended and so runs the dialog.
        return QMessageBox::NoButton;
    };
    switch (answer) {
    case Unattended::None:
        return QMessageBox::NoButton;
    case Unattended::Ok:
    case Unattended::Yes:
        return first({QMessageBox::Yes, QMessageBox::Ok, QMessageBox::Cancel, QMessageBox::No});
    case Unattended::No:
        return first({QMessageBox::No, QMessageBox::Ok, QMessageBox::Cancel, QMessageBox::Yes});
    }
    return QMessageBox::NoButton;
}

QString DialogService::escapedText(const QString& text)
{
    QString out = text;
    // CRLF is folded first so that a Windows line break becomes one escape rather than leaving a
    // stray carriage return.
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    // Tabs become spaces because the log line separates its fields with tabs.
    out.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return out;
}

void DialogService::logShown(const QString& caption, const QString& text)
{
    // The log stays English whatever language the dialog is shown in.
    Diagnostics::DebugLog::instance().writeDialog(escapedText(I18n::englishSource(caption)),
                                                  escapedText(I18n::englishSource(text)));
}

QMessageBox::StandardButton DialogService::present(QDialog& dialog, const QString& caption, const QString& text,
                                                   QMessageBox::StandardButtons offered,
                                                   const std::function<QMessageBox::StandardButton(int)>& pressed)
{
    logShown(caption, text);
    // An unattended answer returns before exec(), so the dialog is never shown and pressed is
    // never called.
    if (const auto choice = unattendedChoice(offered); choice != QMessageBox::NoButton)
        return choice;
    return pressed(dialog.exec());
}
