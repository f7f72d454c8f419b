#pragma once

#include "../e2e/ViewerSession.h"

#include <QByteArray>
#include <QHostAddress>
#include <QUdpSocket>

// The end-to-end fixture for control messages: the viewer gets an instance number of its own (so its UDP
// base port is not shared with viewers of tests running in parallel) and the unit listens on the
// standard port 8234 of a loopback address of its own, so that control datagrams reach it.
class ControlFixture : public ViewerSession
{
protected:
    ControlFixture();

    // The unit on a random 127.0.0.x at port 8234 with these options (the viewer is created if needed).
    // With a clock the unit reads its time from it (the clock must outlive the unit).
    void startStandardUnit(const QStringList& options, const Clock* clock = nullptr);
    void startStandardUnit(std::initializer_list<const char*> options, const Clock* clock = nullptr)
    {
        startStandardUnit(RunningUnit::ToList(options), clock);
    }
    // Types the unit's address alone (no port: UDP control stays possible) and presses Connect.
    void connectByAddress();
    bool loginAndWait(bool byAddress = true);

    // A datagram to the viewer's UDP base port from 127.0.0.1.
    void sendToViewer(const QByteArray& datagram);
    static QByteArray LocalCommand(quint32 command, const QByteArray& argument = {});
    quint16 basePort() const { return m_basePort; }

private:
    quint16 m_basePort = 0;
    // The viewer obeys a local datagram only after finding its sender's socket in the kernel's table: the
    // sender stays open for the test's length.
    QUdpSocket m_localSender;
};
