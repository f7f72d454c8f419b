#pragma once

#include <QObject>
#include <QString>

class QMenu;
class TfrmInfo;

// The Language menu's items: each language by its own name, the same in every language. A choice shows
// "Please Wait..." while the window, its dialogs and menus change to the new language.
class LanguageMenu : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    // The language has changed and the texts on screen have followed.
    void languageChanged(const QString& code);
    // After every choice, whether or not it changed anything: the language in force.
    void switched(const QString& code);

public:
    // The items go into `menu`; `busy` shows the wait.
    LanguageMenu(QMenu* menu, TfrmInfo* busy);

    void languageClick(const QString& code);

private:
    QMenu* m_menu = nullptr;
    TfrmInfo* m_busy = nullptr;
};
