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

// Pumps the event loop until the condition holds or the time is up.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs);
// A QCoreApplication for tests that run units in their own process.
void EnsureApplication();

// A small protocol-level client for testing vidora-unit: one TCP connection whose received messages are
// kept in wire order, with waits bounded in time.
class UnitTestClient
{
public:
    UnitTestClient();
    ~UnitTestClient();

    bool connectTo(const QHostAddress& address, quint16 port, int timeoutMs = 3000);
    void send(const QByteArray& bytes);
    void close();
    bool waitClosed(int timeoutMs);
    bool isConnected() const;

    // The first message of the type received (removed from the queue), waiting for it when needed.
    std::optional<QByteArray> waitFor(quint32 type, int timeoutMs = 3000);
    // The first message of any of the types.
    std::optional<QByteArray> waitForAny(std::initializer_list<quint32> types, int timeoutMs = 3000);
    // Every message of the type received within the time.
    QList<QByteArray> collect(quint32 type, int durationMs);
    void clearReceived() { m_received.clear(); }
    std::deque<QByteArray>& received() { return m_received; }

    // Fresh connect, then the digest answer to the challenge. Returns the unit's last answer (a reply,
    // feature reply or reject).
    std::optional<QByteArray> login(const QByteArray& user, const QByteArray& password, quint16 udpPort = 0);
    // After a reply: the channel id it assigned.
    quint32 channelId() const { return m_channelId; }
    QByteArray lastKey() const { return m_key; }
    quint32 lastChallenge() const { return m_challenge; }

private:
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
    // Any datagram at all within the time.
    std::optional<QByteArray> waitForAnything(int timeoutMs);
    QUdpSocket& socket() { return m_socket; }

private:
    void drain();
    QUdpSocket m_socket;
    std::deque<QByteArray> m_received;
};
