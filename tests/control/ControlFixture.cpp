#include "ControlFixture.h"

#include "../app/WindowParts.h"
#include "app/TfrmController.h"
#include "protocol/Ports.h"
#include "protocol/Wire.h"
#include "session/Session.h"

#include <QComboBox>
#include <QPushButton>
#include <QRandomGenerator>
#include <QUdpSocket>

ControlFixture::ControlFixture()
{
    m_basePort = ReserveInstanceNumber(QString::fromLocal8Bit(qgetenv("VIDORA_RUNTIME_DIR")));
}

void ControlFixture::startStandardUnit(const QStringList& options, const Clock* clock)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int host = 3 + QRandomGenerator::global()->bounded(250);
        // The old unit is destroyed before the next one is built, so the two never hold the port
        // at the same time.
        m_unit.reset();
        m_unit = std::make_unique<RunningUnit>(
            options + QStringList{QStringLiteral("--port"), QString::number(Ports::DefaultUnitPort),
                                  QStringLiteral("--address"), QStringLiteral("127.0.0.%1").arg(host),
                                  QStringLiteral("--quiet")},
            clock);
        if (m_unit->ok())
            break;
    }
    ASSERT_TRUE(m_unit->ok()) << m_unit->error().toStdString();
    // The viewer is kept across calls, so a second startStandardUnit replaces only the unit.
    if (!m_viewer) {
        m_viewer = std::make_unique<TfrmController>(QStringList{QStringLiteral("vidora")});
        m_viewer->show();
    }
    ASSERT_EQ(m_viewer->session().settings().udpBasePort, m_basePort);
}

void ControlFixture::connectByAddress()
{
    part<QComboBox>(*m_viewer, "cboIPADDR")->setEditText(m_unit->address().toString());
    part<QPushButton>(*m_viewer, "mmcmdInitialConnection")->click();
}

bool ControlFixture::loginAndWait(bool byAddress)
{
    answerLogins({{QStringLiteral("viewer"), QStringLiteral("secret")}});
    if (byAddress)
        connectByAddress();
    else
        connectToUnit();
    return WaitFor([&] { return m_viewer->session().isLoggedIn(); });
}

void ControlFixture::sendToViewer(const QByteArray& datagram)
{
    m_localSender.writeDatagram(datagram, QHostAddress::LocalHost, m_basePort);
}

QByteArray ControlFixture::LocalCommand(quint32 command, const QByteArray& argument)
{
    QByteArray datagram(Wire::HeaderSize, '\0');
    // Writes a 32-bit value high byte first, so 0x00004444 becomes the bytes 00 00 44 44.
    const auto put = [&](int offset, quint32 value) {
        for (int i = 0; i < 4; ++i)
            datagram[offset + i] = char((value >> (24 - 8 * i)) & 0xFF);
    };
    put(0, 0x00004444);
    // The length counts the whole datagram, including the trailing zero byte, minus the first four
    // bytes.
    put(4, quint32(Wire::HeaderSize + argument.size() + 1 - 4));
    put(24, command);
    return datagram + argument + QByteArray(1, '\0');
}
