/*
 * Builds a catalogue from Qt Linguist XML and answers the reverse question: which English source a
 * shown text came from. fromTs collects the messages, then indexes the contexts of each source,
 * the sources of each finished translation, and one anchored regular expression per text that
 * holds %1...%9, sorted so the pattern with more literal text is tried first. sourceOf answers
 * exact translations, composedSourceOf falls back to the patterns and fills the values back into
 * the source, and englishOf adds a prefix match and a line-by-line pass on top. Everything is
 * built in fromTs; the const queries only read it.
 */
#include "i18n/Catalogue.h"

#include <QSet>
#include <QXmlStreamReader>
#include <algorithm>

namespace I18n {

namespace {

// %1 ... %9 as QString::arg fills them in.
const QRegularExpression& placeholder()
{
    // Static so the expression is compiled once. Only one digit is taken, so in "%12" the
    // placeholder is %1 and the "2" stays literal.
    static const QRegularExpression re(QStringLiteral("%([1-9])"));
    return re;
}

} // namespace

Catalogue Catalogue::fromTs(const QByteArray& xml)
{
    Catalogue c;
    QXmlStreamReader reader(xml);
    QString context;
    Message message;
    while (!reader.atEnd()) {
        reader.readNext();
        // Any <name> element sets the context, and each <message> takes the last context seen
        // before it.
        if (reader.isStartElement()) {
            const auto name = reader.name();
            if (name == QLatin1String("name")) {
                context = reader.readElementText();
            } else if (name == QLatin1String("message")) {
                message = Message{context, QString(), QString(), false};
            } else if (name == QLatin1String("source")) {
                message.source = reader.readElementText();
            } else if (name == QLatin1String("translation")) {
                const QString type = reader.attributes().value(QLatin1String("type")).toString();
                // IncludeChildElements takes the text of nested elements too, instead of stopping
                // with an error at them.
                message.translation = reader.readElementText(QXmlStreamReader::IncludeChildElements);
                // Any type attribute marks the translation as unfinished, and so does empty text.
                message.finished = type.isEmpty() && !message.translation.isEmpty();
            }
        } else if (reader.isEndElement() && reader.name() == QLatin1String("message")) {
            // The message is added at its end tag, so a <message> without <source> goes in with an
            // empty source.
            c.m_messages.append(message);
        }
    }
    // A malformed document gives an empty catalogue, not the messages read before the error.
    if (reader.hasError())
        return Catalogue();

    for (const Message& m : std::as_const(c.m_messages)) {
        // operator[] creates the entry, so every source, finished or not, lists its contexts once
        // each, in file order. hasSource relies on this.
        QStringList& contexts = c.m_contextsBySource[m.source];
        if (!contexts.contains(m.context))
            contexts.append(m.context);
        if (!m.finished)
            continue;
        // Only finished translations are indexed, so sourceOf never returns a source for an
        // unfinished or empty translation.
        c.m_sourceByTranslation[m.translation].append(Origin{m.context, m.source});
        if (m.translation.contains(placeholder()))
            c.m_patterns.append(patternOf(m.translation, m.source, true));
    }
    // The sources after the translations: a shown text is first taken for one in this language.
    QSet<QString> sources;
    for (const Message& m : std::as_const(c.m_messages))
        if (m.source.contains(placeholder()) && !sources.contains(m.source)) {
            sources.insert(m.source);
            // Each source pattern is added once, however many contexts share the source.
            c.m_patterns.append(patternOf(m.source, m.source, false));
        }
    // The most particular pattern first: "%1 (%2)" must not take what "Camera %1 (%2)" would match.
    std::stable_sort(c.m_patterns.begin(), c.m_patterns.end(),
                     [](const Pattern& a, const Pattern& b) { return a.literalLength > b.literalLength; });
    return c;
}

Catalogue::Pattern Catalogue::patternOf(const QString& text, const QString& source, bool fromTranslation)
{
    Pattern p;
    QString expression = QStringLiteral("^");
    qsizetype at = 0;
    auto it = placeholder().globalMatch(text);
    while (it.hasNext()) {
        const auto found = it.next();
        expression += QRegularExpression::escape(text.mid(at, found.capturedStart() - at));
        expression += QStringLiteral("(.*)");
        p.argumentOrder.append(found.captured(1).toInt());
        at = found.capturedEnd();
    }
    expression += QRegularExpression::escape(text.mid(at)) + QStringLiteral("$");
    // DotMatchesEverythingOption lets a filled-in value span line breaks.
    p.match = QRegularExpression(expression, QRegularExpression::DotMatchesEverythingOption);
    p.literalLength = QString(text).remove(placeholder()).size();
    p.source = source;
    p.fromTranslation = fromTranslation;
    return p;
}

bool Catalogue::matchComposed(const QString& shown, bool includeSources, QString& source, QStringList& values) const
{
    for (const Pattern& p : m_patterns) {
        if (!p.fromTranslation && !includeSources)
            continue;
        // The patterns are sorted by descending literal length, so the first match that is not
        // skipped wins.
        const auto found = p.match.match(shown);
        if (!found.hasMatch())
            continue;
        source = p.source;
        values = QStringList();
        for (int i = 0; i < p.argumentOrder.size(); ++i) {
            const int n = p.argumentOrder[i];
            // Values are indexed by placeholder number and padded with empty strings. Argument
            // order [2, 1] with captures "A" and "B" gives ["B", "A"]; a pattern holding only %3
            // gives ["", "", value].
            while (values.size() < n)
                values.append(QString());
            values[n - 1] = found.captured(i + 1);
        }
        return true;
    }
    return false;
}

QString Catalogue::sourceOf(const QString& translation, const QStringList& contexts) const
{
    const auto it = m_sourceByTranslation.constFind(translation);
    if (it == m_sourceByTranslation.cend())
        return QString();
    // The given contexts are tried in order; with none, or none that matches, the first origin in
    // file order answers.
    for (const QString& context : contexts)
        for (const Origin& o : *it)
            if (o.context == context)
                return o.source;
    return it->first().source;
}

QString Catalogue::composedSourceOf(const QString& shown) const
{
    // An exact translation wins before any pattern is tried, and only translation patterns are
    // used here, never the English sources.
    const QString whole = sourceOf(shown);
    if (!whole.isNull())
        return whole;
    QString source;
    QStringList values;
    if (!matchComposed(shown, false, source, values))
        return QString();
    // Filled in at once, so a value that itself holds "%2" is not filled again.
    QString out;
    qsizetype at = 0;
    auto it = placeholder().globalMatch(source);
    while (it.hasNext()) {
        const auto slot = it.next();
        out += source.mid(at, slot.capturedStart() - at);
        const int n = slot.captured(1).toInt();
        // Example: source "Camera %1 (%2)" with values ["5", "Hall"] gives "Camera 5 (Hall)". A %n
        // beyond the values stays as written.
        out += n <= values.size() ? values[n - 1] : slot.captured(0);
        at = slot.capturedEnd();
    }
    out += source.mid(at);
    return out;
}

} // namespace I18n

namespace I18n {

QString Catalogue::englishOf(const QString& shown) const
{
    // The whole text is tried before it is split, so a value holding line breaks can still match.
    if (const QString whole = composedSourceOf(shown); !whole.isNull())
        return whole;
    QStringList lines = shown.split(QLatin1Char('\n'));
    if (lines.size() == 1) {
        // A translation followed by a value: the longest one that starts the text.
        QString best;
        // Only keys of three characters or more count, and only a strictly longer key replaces the
        // best. Two different keys of equal length cannot both start the same text, so the order
        // of the hash does not matter.
        for (auto it = m_sourceByTranslation.cbegin(); it != m_sourceByTranslation.cend(); ++it)
            if (it.key().size() > best.size() && it.key().size() >= 3 && shown.startsWith(it.key()))
                best = it.key();
        // If "Benutzer entfernen" is a finished translation, "Benutzer entfernen : anna" becomes
        // its source followed by " : anna".
        return best.isEmpty() ? shown : sourceOf(best) + shown.mid(best.size());
    }
    // Each line goes through the whole method again, so a line can match a pattern or a prefix on
    // its own.
    for (QString& line : lines)
        line = englishOf(line);
    return lines.join(QLatin1Char('\n'));
}

} // namespace I18n
