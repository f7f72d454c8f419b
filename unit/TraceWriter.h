#pragma once

#include <QByteArrayView>
#include <QFile>
#include <QJsonObject>
#include <QString>

// The --trace file: one JSON object per line for every message a unit received or sent, decoded field by
// field. Lines are flushed as written so that a test can read the file while the unit runs.
class TraceWriter
{
public:
    enum class Direction
    {
        In,
        Out
    };

    explicit TraceWriter(const QString& path);
    bool isOpen() const { return m_file.isOpen(); }

    // channel: "video", "control-tcp", "udp", "discovery".
    void record(Direction direction, const QString& channel, const QString& unit, const QString& peer,
                QByteArrayView wire, const QString& note = {});
    // A line that is no message (dir "unit"): something the unit did on a connection, such as dropping
    // pictures for a slow viewer, with its figures as fields.
    void note(const QString& channel, const QString& unit, const QString& peer, const QString& name,
              const QJsonObject& fields);

private:
    QFile m_file;
};
