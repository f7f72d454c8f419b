#pragma once

#include "export/ExportSession.h"
#include "protocol/StatusMessages.h"

#include <QHostAddress>
#include <QList>
#include <QUdpSocket>
#include <optional>

// The session as a file export sees it: a fixed login, the AbortData requests counted and, when the test
// names the unit, sent to it as the viewer does (a datagram to the unit's port).
class FakeExportSession final : public FileExportSession
{
public:
    ExportLogin currentLogin() const override { return login; }
    void sendAbortData(quint32 dataChannelId) override
    {
        abortsSent << dataChannelId;
        if (abortTo)
            m_udp.writeDatagram(Messages::BuildAbortData(dataChannelId, {}), abortTo->first, abortTo->second);
    }
    quint64 pictureTime() const override { return picture; }
    int cameraCount() const override { return cameras; }

    ExportLogin login;
    QList<quint32> abortsSent;
    std::optional<std::pair<QHostAddress, quint16>> abortTo;
    quint64 picture = 0;
    int cameras = 16;

private:
    QUdpSocket m_udp;
};
