/*
 * Builds the request's log line, where an empty password stays empty and any other shows as the
 * fixed mask, and cuts texts to a field limit.
 */
#include "session/SessionRequest.h"

QString SessionRequest::describeForLog() const
{
    return QStringLiteral("address = %1, camera = %2, mode = %3, time = %4, date = %5, user = %6, password = %7")
        .arg(address)
        .arg(camera)
        .arg(mode)
        .arg(gotoTime, gotoDate, userName, password.isEmpty() ? QString() : SessionText::Masked());
}

namespace SessionText {

QString Bounded(const QString& text, int limit)
{
    if (limit <= 0)
        return {};
    if (text.size() <= limit)
        return text;
    // Limit 3 on "ab", an emoji and "c" (five UTF-16 units): unit 3 is a high surrogate, so only
    // "ab" is kept.
    qsizetype cut = limit;
    // Never leave half of a surrogate pair at the end.
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.first(cut);
}

QString Masked()
{
    return QStringLiteral("********");
}

} // namespace SessionText
