#pragma once

#include "protocol/StreamReassembler.h"
#include "protocol/Wire.h"

#include <QByteArray>
#include <QHostAddress>
#include <QTcpSocket>
#include <QUdpSocket>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

// A small protocol-level client for testing vidora-unit: one TCP connection whose received messages are
// kept in wire order, with waits bounded in time. Messages are whole wire messages (header included);
// their type is the 32-bit word at offset 24. Negative checks use takeThrough() with a message the unit
// sends after the one that must not come (a keep-alive, a reply).
class UnitTestClient : private StreamReceiver
{
public:
    UnitTestClient();
    ~UnitTestClient();

    bool connectTo(const QHostAddress& address, quint16 port, int timeoutMs = 3000);
    void send(const QByteArray& bytes);
    void close();
    bool waitClosed(int timeoutMs);
    bool isConnected() const;
    // From now on nothing more is read from the socket: the unit's messages pile up in the kernel's
    // buffers until the connection's window closes, as with a viewer that has stopped reading.
    void stopReading();

    // The first message of the type received (removed from the queue), waiting for it when needed.
    std::optional<QByteArray> waitFor(quint32 type, int timeoutMs = 3000);
    // The first message of any of the types.
    std::optional<QByteArray> waitForAny(std::initializer_list<quint32> types, int timeoutMs = 3000);
    // Waits until `count` messages of the type were received; returns (and removes) every one received by
    // then, fewer than `count` on time-out.
    QList<QByteArray> waitForCount(quint32 type, qsizetype count, int timeoutMs = 3000);
    // Waits for the first message the sentinel test accepts; returns (and removes) every message received
    // before it, in order, the sentinel last. Nothing on time-out (the queue is left alone).
    std::optional<QList<QByteArray>> takeThrough(const std::function<bool(const QByteArray&)>& isSentinel,
                                                 int timeoutMs = 3000);
    std::optional<QList<QByteArray>> takeThrough(quint32 sentinelType, int timeoutMs = 3000);
    // The messages of the type among `messages`.
    static QList<QByteArray> OfType(const QList<QByteArray>& messages, quint32 type);
    static quint32 TypeOf(const QByteArray& message);
    void clearReceived() { m_received.clear(); }
    std::deque<QByteArray>& received() { return m_received; }

    // Fresh connect, then the digest answer to the challenge. Returns the unit's last answer (a reply,
    // feature reply or reject).
    // `mode` is the connect mode (ConnectModes): 0 a live video channel, 3 a data channel.
    std::optional<QByteArray> login(const QByteArray& user, const QByteArray& password, quint16 udpPort = 0,
                                    quint32 mode = 0);
    // After a reply: the channel id it assigned.
    quint32 channelId() const { return m_channelId; }
    QByteArray lastKey() const { return m_key; }
    quint32 lastChallenge() const { return m_challenge; }

private:
    void handleMessage(quint32 type, const Wire::MessageView& message) override;

    QTcpSocket m_socket;
    std::unique_ptr<StreamReassembler> m_reassembler;
    std::deque<QByteArray> m_received;
    quint32 m_channelId = 0;
    QByteArray m_key;
    quint32 m_challenge = 0;
};

// A UDP socket of a viewer on 127.0.0.1 at a free port.
class UdpTestPeer
{
public:
    UdpTestPeer();
    quint16 port() const { return m_socket.localPort(); }
    void send(const QByteArray& bytes, const QHostAddress& to, quint16 port);
    std::optional<QByteArray> waitFor(quint32 type, int timeoutMs = 3000);
    // Waits for the first datagram of the type; returns (and removes) every datagram received before it, in
    // order, the sentinel last. Nothing on time-out.
    std::optional<QList<QByteArray>> takeThrough(quint32 sentinelType, int timeoutMs = 3000);
    // Every datagram received so far, the ones waiting in the socket included (removed).
    QList<QByteArray> takeAll();
    QUdpSocket& socket() { return m_socket; }

private:
    void drain();
    QUdpSocket m_socket;
    std::deque<QByteArray> m_received;
};
