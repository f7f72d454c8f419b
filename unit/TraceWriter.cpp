/*
 * Writes a trace as one compact JSON object per line to a file that only its owner may read and
 * write. record() decodes a message from its wire bytes and adds the time, direction, channel,
 * unit, peer and an optional note; note() writes an event of the unit itself with named fields.
 * Each line is flushed as soon as it is written, and if the file could not be opened, both calls
 * do nothing.
 */
#include "unit/TraceWriter.h"

#include "diagnostics/DebugLog.h"
#include "protocol/TraceDecoder.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonDocument>

TraceWriter::TraceWriter(const QString& path) : m_file(path)
{
    // The trace shows who logged in and what they did: readable by the owner only, from the moment the
    // file exists. A file left from before is replaced, not reused, as it would keep its old mode.
    if (QFileInfo(path).isFile() && !QFile::remove(path))
        WriteDebugLine(Diagnostics::General, QStringLiteral("vidora-unit : cannot replace trace file %1").arg(path));
    // NewOnly fails if the file still exists, so when the removal above fails, the writer stays
    // closed rather than reusing the old mode.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Text,
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        WriteDebugLine(Diagnostics::General, QStringLiteral("vidora-unit : cannot open trace file %1").arg(path));
}

void TraceWriter::record(Direction direction, const QString& channel, const QString& unit, const QString& peer,
                         QByteArrayView wire, const QString& note)
{
    if (!m_file.isOpen())
        return;
    QJsonObject line = TraceDecoder::Decode(wire);
    // Times are in UTC, with milliseconds.
    line.insert(QStringLiteral("time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    line.insert(QStringLiteral("dir"), direction == Direction::In ? QStringLiteral("in") : QStringLiteral("out"));
    line.insert(QStringLiteral("channel"), channel);
    line.insert(QStringLiteral("unit"), unit);
    line.insert(QStringLiteral("peer"), peer);
    if (!note.isEmpty())
        line.insert(QStringLiteral("note"), note);
    m_file.write(QJsonDocument(line).toJson(QJsonDocument::Compact));
    m_file.write("\n");
    // Flushing after every line hands it to the system before the call returns.
    m_file.flush();
}

void TraceWriter::note(const QString& channel, const QString& unit, const QString& peer, const QString& name,
                       const QJsonObject& fields)
{
    if (!m_file.isOpen())
        return;
    const QJsonObject line{
        {QStringLiteral("time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
        {QStringLiteral("dir"), QStringLiteral("unit")},
        {QStringLiteral("name"), name},
        {QStringLiteral("channel"), channel},
        {QStringLiteral("unit"), unit},
        {QStringLiteral("peer"), peer},
        {QStringLiteral("fields"), fields},
    };
    m_file.write(QJsonDocument(line).toJson(QJsonDocument::Compact));
    m_file.write("\n");
    m_file.flush();
}
