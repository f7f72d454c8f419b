// A second viewer started with a session hands it to the running one and ends; the running one takes it.
#include "ViewerSession.h"
#include "app/ConnectionLifecycle.h"
#include "app/SessionHandOver.h"
#include "app/SessionHandOverController.h"
#include "app/TfrmController.h"

#include <QFile>
#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUdpSocket>

namespace {

class HandOver : public ViewerSession
{
protected:
    // Stands in for a viewer that already runs: its registry entry (owned by a live process that is not
    // this one) and a socket on its base port. False when no free base port was found.
    bool pretendRunningViewer(const QString& runtimeDir)
    {
        for (int attempt = 0; attempt < 20; ++attempt) {
            const int number = 10 + int(QRandomGenerator::global()->bounded(80));
            if (!m_running.bind(QHostAddress::LocalHost, quint16(8233 + number)))
                continue;
            QFile entry(runtimeDir + QStringLiteral("/1.instance"));
            if (!entry.open(QIODevice::WriteOnly))
                return false;
            entry.write(QStringLiteral("Vidora (%1)").arg(number, 2, 10, QLatin1Char('0')).toUtf8());
            return true;
        }
        return false;
    }
    QString unitAddress() const
    {
        return QStringLiteral("%1:%2").arg(m_unit->address().toString()).arg(m_unit->port());
    }
    QString writeConnectionFile(const QString& text)
    {
        const QString path = m_files.filePath(QStringLiteral("door.qxv"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(text.toUtf8());
        return path;
    }

    QUdpSocket m_running;
    QTemporaryDir m_files;
};

TEST_F(HandOver, ConnectionFileGoesToTheRunningViewerWhichConnectsWithIt)
{
    startUnit({"--user", "viewer:secret", "--cameras", "4"});
    m_viewer.reset();
    QTemporaryDir runtime;
    qputenv("VIDORA_RUNTIME_DIR", runtime.path().toLocal8Bit());
    ASSERT_TRUE(pretendRunningViewer(runtime.path()));

    // The second viewer: a connection file that hands over without asking.
    const QString path = writeConnectionFile(unitAddress() + QStringLiteral(" 2 08:00:00 01/02/24 1 viewer secret"));
    bool ended = false;
    {
        TfrmController second(QStringList{QStringLiteral("vidora"), path});
        QObject::connect(&second, &TfrmController::closed, &second, [&] { ended = true; });
        second.show();
        ASSERT_TRUE(waitFor([&] { return ended; }));
        EXPECT_FALSE(second.isLoggedIn());
    }
    ASSERT_TRUE(waitFor([&] { return m_running.hasPendingDatagrams(); }));
    const QNetworkDatagram datagram = m_running.receiveDatagram();
    ASSERT_EQ(datagram.data().size(), 328);

    // The running viewer (alone in its own runtime folder) takes the request over.
    QTemporaryDir firstRuntime;
    qputenv("VIDORA_RUNTIME_DIR", firstRuntime.path().toLocal8Bit());
    m_viewer = std::make_unique<TfrmController>(QStringList{QStringLiteral("vidora")});
    m_viewer->show();
    cancelLogins(); // the handed-over credentials answer the challenge
    const QByteArray bytes = datagram.data();
    viewer().sessionHandOver().MyChangeSessionRequestHandler(datagram.senderAddress().toString(),
                                                             Wire::MessageView(bytes, Wire::ByteOrder::Wire));
    ASSERT_TRUE(waitFor([&] { return viewer().isLoggedIn(); }));
    EXPECT_TRUE(loginTitles().isEmpty());
    EXPECT_TRUE(logged("UDP : Received ChangeSessionRequest"));
    EXPECT_FALSE(debugText().contains(QStringLiteral("secret")));
}

TEST_F(HandOver, RequestFromAnotherMachineIsDropped)
{
    startUnit({"--user", "viewer:secret"});
    SessionRequest request;
    request.address = unitAddress();
    request.mode = 2;
    request.camera = 1;
    const QByteArray bytes = SessionHandOver::BuildChangeSessionRequest(request);
    viewer().sessionHandOver().MyChangeSessionRequestHandler(QStringLiteral("192.168.1.5"),
                                                             Wire::MessageView(bytes, Wire::ByteOrder::Wire));
    serveEvents(200);
    EXPECT_FALSE(viewer().connectionLifecycle().session().connected);
    EXPECT_FALSE(logged("Login State set : IN PROGRESS"));
}

} // namespace
