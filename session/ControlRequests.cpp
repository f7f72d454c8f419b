/*
 * Sends control requests to the unit over UDP. Each request is built by its Messages builder and
 * goes out as one datagram to the address and port last given to setUnit. Until setUnit has stored
 * a numeric address and a nonzero port, every send is dropped with a log line instead.
 */
#include "session/ControlRequests.h"

#include "diagnostics/DebugLog.h"
#include "protocol/Messages.h"

#include <QHostAddress>
#include <QNetworkProxy>
#include <QUdpSocket>

UdpControlRequests::UdpControlRequests() : m_socket(std::make_unique<QUdpSocket>())
{
    // NoProxy keeps any application-wide Qt proxy setting from applying to this socket, so the
    // datagrams go straight to the unit.
    m_socket->setProxy(QNetworkProxy::NoProxy);
}

UdpControlRequests::~UdpControlRequests() = default;

void UdpControlRequests::setUnit(const QString& address, quint16 port)
{
    m_address = address;
    m_port = port;
}

void UdpControlRequests::sendChannelClose(quint32 channelId, bool reopening)
{
    // The reopening flag travels as one byte, 1 for reopening and 0 for a plain close.
    send(Messages::BuildChannelClose(channelId, Messages::ChannelClose{quint8(reopening ? 1 : 0)}), "ChannelClose");
}

void UdpControlRequests::sendSystemStatusRequest(quint32 channelId)
{
    send(Messages::BuildSystemStatusRequest(channelId, {}), "SystemStatusRequest");
}

void UdpControlRequests::sendImageControlRequest(quint32 channelId, const Messages::ImageControlRequest& request)
{
    send(Messages::BuildImageControlRequest(channelId, request), "ImageControlRequest");
}

void UdpControlRequests::sendAbortData(quint32 dataChannelId)
{
    send(Messages::BuildAbortData(dataChannelId, {}), "AbortData");
}

void UdpControlRequests::send(const QByteArray& message, const char* name)
{
    // QHostAddress parses only numeric text, so a host name that was never resolved gives a null
    // address here.
    const QHostAddress address(m_address);
    // A name that did not resolve has no address to send to; the video channel reports that failure.
    if (address.isNull() || m_port == 0) {
        WriteDebugLine(Diagnostics::Messages,
                       QStringLiteral("UDP : %1 not sent: no unit address (%2)").arg(QLatin1String(name), m_address));
        return;
    }
    m_socket->writeDatagram(message, address, m_port);
    WriteDebugLine(Diagnostics::Messages,
                   QStringLiteral("UDP : Send %1 to %2:%3").arg(QLatin1String(name), m_address).arg(m_port));
}
