/*
 * Escapes C0 and C1 controls, line and paragraph separators and backslashes so that outside text
 * stays on one log line, and cuts it at a limit with a count of what was left off. The byte form
 * reads Latin-1 and reuses the text form.
 */
#include "diagnostics/Printable.h"

namespace Diagnostics {

namespace {

bool NeedsEscape(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == u'\\' || c == 0x2028 || c == 0x2029;
}

void AppendEscaped(QString& out, char16_t c)
{
    switch (c) {
    case u'\n':
        out += QLatin1String("\\n");
        return;
    case u'\r':
        out += QLatin1String("\\r");
        return;
    case u'\t':
        out += QLatin1String("\\t");
        return;
    case u'\\':
        out += QLatin1String("\\\\");
        return;
    default:
        break;
    }
    if (c <= 0xFF)
        out += QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
    else
        out += QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
}

} // namespace

QString Printable(QStringView text, qsizetype limit)
{
    // A negative limit keeps nothing, so the output is just the "more" note with the full size.
    const qsizetype kept = qMax<qsizetype>(0, qMin(text.size(), limit));
    QString out;
    out.reserve(kept + 16);
    for (qsizetype i = 0; i < kept; ++i) {
        const char16_t c = text[i].unicode();
        if (NeedsEscape(c))
            AppendEscaped(out, c);
        else
            out += QChar(c);
    }
    if (kept < text.size())
        out += QStringLiteral("...(%1 more)").arg(text.size() - kept);
    return out;
}

QString Printable(QByteArrayView text, qsizetype limit)
{
    const qsizetype kept = qMax<qsizetype>(0, qMin(text.size(), limit));
    // Only `kept` bytes are converted, so the inner call never cuts; the note here counts the
    // bytes left off.
    QString result = Printable(QString::fromLatin1(text.first(kept)), limit);
    if (kept < text.size())
        result += QStringLiteral("...(%1 more)").arg(text.size() - kept);
    return result;
}

} // namespace Diagnostics
