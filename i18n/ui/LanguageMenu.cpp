/*
 * Fills a menu with one checkable item per carried language, made exclusive by an action group. A
 * choice runs in two steps: the wait notice is shown at once, and 2000 ms later the language is
 * switched and every text is retranslated. The items' checks are then set from the language
 * actually in force.
 */
#include "i18n/ui/LanguageMenu.h"

#include "dialogs/TfrmInfo.h"
#include "i18n/Translation.h"
#include "i18n/ui/Retranslator.h"

#include <QActionGroup>
#include <QMenu>
#include <QTimer>

LanguageMenu::LanguageMenu(QMenu* menu, TfrmInfo* busy) : QObject(menu), m_menu(menu), m_busy(busy)
{
    auto* languages = new QActionGroup(menu);
    for (const I18n::Language& language : I18n::languages()) {
        QAction* item = menu->addAction(language.nativeName);
        item->setObjectName(QStringLiteral("mnuLanguage_") + language.code);
        item->setCheckable(true);
        item->setChecked(language.code == I18n::Translation::instance().language());
        languages->addAction(item);
        // The object name carries the language code, and languageClick sets the checks by it.
        connect(item, &QAction::triggered, this, [this, code = language.code] { languageClick(code); });
    }
}

void LanguageMenu::languageClick(const QString& code)
{
    m_busy->ShowWhileBusy(tr("Please Wait..."));
    QTimer::singleShot(2000, this, [this, code] {
        I18n::Translation& translation = I18n::Translation::instance();
        const QString previous = translation.language();
        if (translation.setLanguage(code)) {
            I18n::Retranslator::retranslateAll(previous);
            Q_EMIT languageChanged(code);
        }
        // Every action in the menu is unchecked except the one named for the language in force, so
        // a failed switch moves the check back from the clicked item.
        for (QAction* item : m_menu->actions())
            item->setChecked(item->objectName() == QStringLiteral("mnuLanguage_") + translation.language());
        m_busy->hide();
        Q_EMIT switched(translation.language());
    });
}
