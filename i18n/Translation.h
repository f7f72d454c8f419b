#pragma once

#include "i18n/Catalogue.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTranslator>
#include <map>
#include <memory>

namespace I18n {

struct Language
{
    QString code;       // "en", "de"
    QString nativeName; // the language's own name, as the Language menu lists it
};

// The languages the viewer carries; English (the sources) first.
const QList<Language>& languages();
bool isKnownLanguage(const QString& code);

// The language in force: installs the compiled translation (.qm, carried as a resource) on the
// application so every tr() answers in it, and keeps each language's catalogue for the way back to
// the English sources. One per program.
class Translation : public QObject
{
    Q_OBJECT
public:
    static Translation& instance();

    QString language() const { return m_language; }
    // False (and nothing changes) for an unknown language or one whose translation cannot be loaded.
    bool setLanguage(const QString& code);

    // The catalogue of a carried language other than English; empty for English or an unknown code.
    const Catalogue& catalogue(const QString& code) const;

    // The English source of a text shown in the current language, also when values were filled into it;
    // the text itself when it is no translation (English, user data, or not translated).
    QString englishSource(const QString& shown) const;

Q_SIGNALS:
    void languageChanged(const QString& code, const QString& previous);

private:
    Translation() = default;

    QString m_language = QStringLiteral("en");
    std::unique_ptr<QTranslator> m_translator;
    mutable std::map<QString, Catalogue> m_catalogues;
};

// Shorthand for the log: what the dialogs write is the English source of what they show.
QString englishSource(const QString& shown);

} // namespace I18n
