#pragma once

#include "protocol/StreamReassembler.h"
#include "protocol/Wire.h"

#include <QHostAddress>
#include <QJsonObject>
#include <QObject>
#include <QTcpSocket>
#include <memory>

class TraceWriter;

// One accepted TCP connection of a unit: frames the byte stream into messages (wire order) with the
// shared reassembler, sends messages, and traces both directions. Whoever owns it (a video session or a
// control channel) decides what the messages mean. It closes itself when the peer goes; owners learn it
// through closed() and must not be deleted from inside messageReceived() (use deleteLater).
class TcpLink : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    void messageReceived(quint32 type, const Wire::MessageView& message);
    // A message of a type the unit does not know (logged already).
    void passedOver(quint32 type);
    void closed();
    // The connection has handed queued bytes to the system (a stream that waits for room goes on).
    void bytesWritten();

public:
    TcpLink(QTcpSocket* socket, TraceWriter* trace, const QString& unitAddress, QObject* parent = nullptr);
    ~TcpLink() override;

    // Names the channel from its first message (ChannelKind), so that the trace shows it from that message
    // on; otherwise a connection not named yet is traced as "tcp".
    void nameChannelByFirstMessage() { m_namedByFirstMessage = true; }
    void setChannelName(const QString& name) { m_channelName = name; }
    // When the connection was accepted, on the unit's monotonic clock.
    void setOpenedMs(qint64 ms) { m_openedMs = ms; }
    qint64 openedMs() const { return m_openedMs; }
    void send(const QByteArray& message);
    // A trace line about this connection that is no message (dir "unit"): what the unit did and why.
    void traceNote(const QString& name, const QJsonObject& fields);
    // Sends the bytes (after the ones already queued) and closes the connection; a peer that does not read
    // them is cut off after a grace period, so that a closing connection cannot hold its queue for ever.
    void closeAfterWriting();
    void abort();
    bool isOpen() const;
    qint64 bytesToWrite() const;
    QHostAddress peerAddress() const { return m_peer; }
    quint16 peerPort() const { return m_peerPort; }
    QString peerText() const;

private:
    // Takes the reassembled messages: traces them and raises the link's signals.
    class Reception final : public StreamReceiver
    {
    public:
        explicit Reception(TcpLink& link) : m_link(link) {}
        void handleMessage(quint32 type, const Wire::MessageView& message) override;
        void passedOver(quint32 type) override;

    private:
        TcpLink& m_link;
    };

    void readAvailable();
    void handleDisconnected();

    QTcpSocket* m_socket = nullptr;
    Reception m_reception{*this};
    std::unique_ptr<StreamReassembler> m_reassembler;
    TraceWriter* m_trace = nullptr;
    QString m_unitAddress;
    QString m_channelName;
    QHostAddress m_peer;
    quint16 m_peerPort = 0;
    qint64 m_openedMs = 0;
    bool m_closed = false;
    bool m_closing = false;
    bool m_namedByFirstMessage = false;
};
