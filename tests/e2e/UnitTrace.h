#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

// What vidora-unit wrote with --trace: every message it received ("in") and sent ("out"), one JSON object
// a line, decoded field by field. Read afresh on every call, so that tests can wait for messages to arrive.
class UnitTrace
{
public:
    explicit UnitTrace(QString path) : m_path(std::move(path)) {}

    QString path() const { return m_path; }
    // The fields of every message of that name in that direction, in the order the unit saw them.
    QList<QJsonObject> fields(const QString& direction, const QString& name) const;
    QList<QJsonObject> received(const QString& name) const { return fields(QStringLiteral("in"), name); }
    QList<QJsonObject> sent(const QString& name) const { return fields(QStringLiteral("out"), name); }
    // The headers (channel_id, sequence, ...) of every received message of that name.
    QList<QJsonObject> receivedHeaders(const QString& name) const
    {
        return entries(QStringLiteral("in"), name, QStringLiteral("header"));
    }
    // The fields of the first received message of that name, waiting for it; empty when none came.
    QJsonObject waitForReceived(const QString& name, int timeoutMs = 15000) const;
    // Waits until at least `count` messages of that name have been received; returns the last one.
    QJsonObject waitForReceivedCount(const QString& name, qsizetype count, int timeoutMs = 15000) const;

    // The seconds of a decoded unit time ({"seconds", "flags"}); 0 for "open".
    static qint64 Seconds(const QJsonValue& time);
    static qint64 Flags(const QJsonValue& time);

private:
    // One object (`key` of the line) for every message of that name in that direction.
    QList<QJsonObject> entries(const QString& direction, const QString& name, const QString& key) const;

    QString m_path;
};
