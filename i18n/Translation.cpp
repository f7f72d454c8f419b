/*
 * Holds the program's one language setting. It swaps the Qt translator installed on the
 * application and builds each carried language's catalogue on first use, so shown texts can be
 * mapped back to English. English needs neither, because the sources are English.
 */
#include "i18n/Translation.h"

#include <QCoreApplication>
#include <QFile>

namespace I18n {

const QList<Language>& languages()
{
    static const QList<Language> list = {
        {QStringLiteral("en"), QStringLiteral("English")},
        {QStringLiteral("de"), QStringLiteral("Deutsch")},
    };
    return list;
}

bool isKnownLanguage(const QString& code)
{
    for (const Language& l : languages())
        if (l.code == code)
            return true;
    return false;
}

Translation& Translation::instance()
{
    static Translation translation;
    return translation;
}

const Catalogue& Translation::catalogue(const QString& code) const
{
    static const Catalogue none;
    // English and unknown codes share one static empty catalogue, so callers always get a valid
    // reference.
    if (code == QLatin1String("en") || !isKnownLanguage(code))
        return none;
    auto it = m_catalogues.find(code);
    if (it == m_catalogues.end()) {
        QFile file(QStringLiteral(":/i18n/vidora_%1.ts").arg(code));
        const QByteArray xml = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        // The catalogue is built on the first request and cached, also when the resource cannot be
        // read and it is empty. std::map keeps returned references valid across later inserts.
        it = m_catalogues.emplace(code, Catalogue::fromTs(xml)).first;
    }
    return it->second;
}

bool Translation::setLanguage(const QString& code)
{
    if (!isKnownLanguage(code))
        return false;
    if (code == m_language)
        return true;
    std::unique_ptr<QTranslator> next;
    // The new .qm file is loaded before the old translator is removed, so a failed load leaves the
    // current language fully in place.
    if (code != QLatin1String("en")) {
        next = std::make_unique<QTranslator>();
        if (!next->load(QStringLiteral(":/i18n/vidora_%1.qm").arg(code)))
            return false;
    }
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
    m_translator = std::move(next);
    if (m_translator)
        QCoreApplication::installTranslator(m_translator.get());
    const QString previous = m_language;
    m_language = code;
    Q_EMIT languageChanged(code, previous);
    return true;
}

QString Translation::englishSource(const QString& shown) const
{
    const Catalogue& current = catalogue(m_language);
    return current.isEmpty() ? shown : current.englishOf(shown);
}

QString englishSource(const QString& shown)
{
    return Translation::instance().englishSource(shown);
}

} // namespace I18n
