#pragma once

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace I18n {

// One language's messages as the translation source (.ts) holds them: what each English source becomes in
// which context, and the way back from a shown translation to its source. The way back is what lets the
// widgets switch language after their texts were set, and what keeps the log in English.
class Catalogue
{
public:
    struct Message
    {
        QString context;
        QString source;
        QString translation; // empty while unfinished
        bool finished = false;
    };

    // Reads Qt Linguist XML; an unreadable document gives an empty catalogue.
    static Catalogue fromTs(const QByteArray& xml);

    const QList<Message>& messages() const { return m_messages; }
    bool isEmpty() const { return m_messages.isEmpty(); }
    bool hasSource(const QString& source) const { return m_contextsBySource.contains(source); }
    // Every context that holds the source, in the order of the file.
    QStringList contextsOf(const QString& source) const { return m_contextsBySource.value(source); }
    // The English source a finished translation came from; null when the text is no translation.
    // When one translation stands for several sources, the one of the first context in `contexts` that has
    // it wins, else the first in the file.
    QString sourceOf(const QString& translation, const QStringList& contexts = {}) const;
    // Like sourceOf, but also for texts composed from a translation with %1...%9 filled in: the source comes
    // back with the same values filled in. Null when nothing matches.
    QString composedSourceOf(const QString& shown) const;

    // A text composed from a message with %1...%9: the message's source and the values filled in, by
    // placeholder number (values[0] is %1). Matches this language's translations and, with
    // includeSources, the English sources too. False when no message matches.
    // The English of a whole shown text for the log: like composedSourceOf, else line by line, each line
    // also when a translation starts it and a value follows ("Benutzer entfernen : anna"). What is no
    // translation stays as shown.
    QString englishOf(const QString& shown) const;

    bool matchComposed(const QString& shown, bool includeSources, QString& source, QStringList& values) const;

private:
    struct Pattern
    {
        QRegularExpression match;
        QList<int> argumentOrder; // the %n of each capture group
        QString source;
        bool fromTranslation = true;
        qsizetype literalLength = 0;
    };
    static Pattern patternOf(const QString& text, const QString& source, bool fromTranslation);

    QList<Message> m_messages;
    QHash<QString, QStringList> m_contextsBySource;
    struct Origin
    {
        QString context;
        QString source;
    };
    QHash<QString, QList<Origin>> m_sourceByTranslation;
    QList<Pattern> m_patterns;
};

} // namespace I18n
