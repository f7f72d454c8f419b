/*
 * Reads the unit's trace file from disk on every query, one JSON object per line, and keeps the
 * lines whose "dir" and "name" match, returning the chosen sub-object of each. fields and the
 * received and sent helpers all go through entries. The two waiting methods poll received through
 * WaitFor until enough messages are in the file, so a test can block on traffic the unit writes
 * meanwhile. Seconds and Flags pick integers out of a decoded time object.
 */
#include "UnitTrace.h"

#include "tests/support/WaitFor.h"

#include <QFile>
#include <QJsonDocument>

QList<QJsonObject> UnitTrace::fields(const QString& direction, const QString& name) const
{
    return entries(direction, name, QStringLiteral("fields"));
}

QList<QJsonObject> UnitTrace::entries(const QString& direction, const QString& name, const QString& key) const
{
    QList<QJsonObject> found;
    QFile file(m_path);
    // A file that cannot be opened, for example one the unit has not created yet, yields an empty
    // list, so a polling caller just tries again.
    if (!file.open(QIODevice::ReadOnly))
        return found;
    while (!file.atEnd()) {
        const QJsonObject line = QJsonDocument::fromJson(file.readLine()).object();
        if (line.value(QStringLiteral("dir")).toString() == direction &&
            line.value(QStringLiteral("name")).toString() == name)
            found << line.value(key).toObject();
    }
    return found;
}

QJsonObject UnitTrace::waitForReceived(const QString& name, int timeoutMs) const
{
    QJsonObject first;
    WaitFor(
        [&] {
            const QList<QJsonObject> all = received(name);
            if (all.isEmpty())
                return false;
            first = all.first();
            return true;
        },
        timeoutMs);
    // On a timeout, first is still a default, empty object, and callers test isEmpty() to see that
    // nothing came.
    return first;
}

QJsonObject UnitTrace::waitForReceivedCount(const QString& name, qsizetype count, int timeoutMs) const
{
    QJsonObject last;
    WaitFor(
        [&] {
            const QList<QJsonObject> all = received(name);
            // Example: with count 4 and three entries it keeps polling; once four or more are
            // present it returns the newest, which may be later than the fourth.
            if (all.size() < count)
                return false;
            last = all.last();
            return true;
        },
        timeoutMs);
    return last;
}

qint64 UnitTrace::Seconds(const QJsonValue& time)
{
    return time.toObject().value(QStringLiteral("seconds")).toInteger();
}

qint64 UnitTrace::Flags(const QJsonValue& time)
{
    return time.toObject().value(QStringLiteral("flags")).toInteger();
}
