// A second viewer started with a session hands it to the running one and ends; the running one takes it.
#include "../app/WindowParts.h"
#include "ViewerSession.h"
#include "app/CustomButton.h"
#include "app/TfrmController.h"
#include "protocol/UnitClock.h"
#include "session/ConnectionLifecycle.h"
#include "session/Session.h"
#include "session/SessionHandOver.h"
#include "session/SessionHandOverController.h"
#include "unit/UnitServer.h"
#include "unit/VideoSession.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <QProcess>
#include <QPushButton>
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
    const QString path =
        writeConnectionFile(unitAddress() + QStringLiteral(" 2 08:00:00 01/02/24 1 viewer secret Back Site-plan"));
    bool ended = false;
    QNetworkDatagram datagram;
    {
        TfrmController second(QStringList{QStringLiteral("vidora"), path});
        QObject::connect(&second, &TfrmController::closed, &second, [&] { ended = true; });
        second.show();
        // The stand-in reads the request as a running viewer would; the second viewer ends once it has.
        ASSERT_TRUE(WaitFor([&] {
            if (m_running.hasPendingDatagrams())
                datagram = m_running.receiveDatagram();
            return ended;
        }));
        EXPECT_FALSE(second.session().isLoggedIn());
    }
    ASSERT_EQ(datagram.data().size(), 328);

    // The running viewer (alone in its own runtime folder) takes the request over.
    QTemporaryDir firstRuntime;
    qputenv("VIDORA_RUNTIME_DIR", firstRuntime.path().toLocal8Bit());
    m_viewer = std::make_unique<TfrmController>(QStringList{QStringLiteral("vidora")});
    m_viewer->show();
    cancelLogins(); // the handed-over credentials answer the challenge
    const QByteArray bytes = datagram.data();
    viewer().session().handOver().MyChangeSessionRequestHandler(datagram.senderAddress().toString(),
                                                                Wire::MessageView(bytes, Wire::ByteOrder::Wire));
    ASSERT_TRUE(WaitFor([&] { return viewer().session().isLoggedIn(); }));
    EXPECT_TRUE(loginTitles().isEmpty());
    EXPECT_TRUE(logged("UDP : Received ChangeSessionRequest"));
    EXPECT_FALSE(anywhereInLog(QStringLiteral("secret")));
    // The custom button came along with the session.
    const QPushButton* custom = part<CustomButton>(viewer())->mmcmdCustom();
    EXPECT_FALSE(custom->isHidden());
    EXPECT_EQ(custom->text(), QStringLiteral("Back"));
    EXPECT_EQ(part<CustomButton>(viewer())->target(), QStringLiteral("Site-plan"));
}

// A connection file given while another viewer runs: the hand-over is offered, asked about unless the file
// says to take over without asking, and the log says what was chosen.
TEST_F(HandOver, ConnectionFileOffersTheHandOverAndLogsTheChoice)
{
    startUnit({"--user", "viewer:secret", "--cameras", "4"});
    const QString question = QStringLiteral("The viewer is already running... do you want to use it?");
    const QString chose = QStringLiteral("User chose to overide existing session");
    const struct
    {
        const char* what;
        const char* takeOver;
        bool asked;
    } cases[] = {{"taken over without asking", "1", false}, {"asked, and the unattended box answers yes", "0", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_viewer.reset();
        m_running.close();
        QTemporaryDir runtime;
        qputenv("VIDORA_RUNTIME_DIR", runtime.path().toLocal8Bit());
        ASSERT_TRUE(pretendRunningViewer(runtime.path()));
        const qsizetype offered = log().count(QStringLiteral("Overide existing session is enabled in this build"));
        const qsizetype chosen = log().count(chose);
        const QString path = writeConnectionFile(unitAddress() + QStringLiteral(" 2 08:00:00 01/02/24 ") +
                                                 QLatin1String(c.takeOver) + QStringLiteral(" viewer secret"));
        bool ended = false;
        bool handedOver = false;
        {
            TfrmController second(QStringList{QStringLiteral("vidora"), path});
            QObject::connect(&second, &TfrmController::closed, &second, [&] { ended = true; });
            second.show();
            ASSERT_TRUE(WaitFor([&] {
                if (m_running.hasPendingDatagrams()) {
                    m_running.receiveDatagram();
                    handedOver = true;
                }
                return ended;
            }));
        }
        EXPECT_TRUE(handedOver);
        EXPECT_EQ(log().count(QStringLiteral("Overide existing session is enabled in this build")), offered + 1);
        EXPECT_EQ(log().count(chose), chosen + (c.asked ? 1 : 0));
        // The question was not asked before the case that asks it.
        EXPECT_EQ(dialogShown(question), c.asked);
    }
}

TEST_F(HandOver, RequestFromAnotherMachineIsDropped)
{
    startUnit({"--user", "viewer:secret"});
    SessionRequest request;
    request.address = unitAddress();
    request.mode = 2;
    request.camera = 1;
    const QByteArray bytes = SessionHandOver::BuildChangeSessionRequest(request);
    viewer().session().handOver().MyChangeSessionRequestHandler(QStringLiteral("192.168.1.5"),
                                                                Wire::MessageView(bytes, Wire::ByteOrder::Wire));
    EXPECT_TRUE(logged("UDP : ChangeSessionRequest from 192.168.1.5 dropped: not from this machine"));
    // Whatever the request could have queued has run by the sentinel.
    ASSERT_TRUE(ServePostedEvents());
    EXPECT_FALSE(viewer().session().facts().connected);
    EXPECT_FALSE(logged("Login State set : IN PROGRESS"));
}

// ---- Two viewer programs ----------------------------------------------------------------------------

// A viewer program started by the test; killed if the test leaves it running.
class ViewerProgram
{
public:
    ViewerProgram(const QString& workDir, const QString& name, const QString& runtimeDir)
        : m_debugPath(workDir + QStringLiteral("/") + name + QStringLiteral("-debug.txt"))
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("VIDORA_RUNTIME_DIR"), runtimeDir);
        env.insert(QStringLiteral("VIDORA_CONFIG_DIR"),
                   workDir + QStringLiteral("/") + name + QStringLiteral("-config"));
        env.insert(QStringLiteral("VIDORA_DEBUG_FILE"), m_debugPath);
        env.insert(QStringLiteral("VIDORA_BROADCAST_ADDRESS"), QStringLiteral("127.255.255.255"));
        // "Use the running viewer?" is answered No: only a connection file that says so hands over.
        env.insert(QStringLiteral("VIDORA_DIALOG_ANSWER"), QStringLiteral("no"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    ~ViewerProgram()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    bool start(const QStringList& arguments)
    {
        m_process.start(QStringLiteral(VIDORA_BINARY), arguments);
        return m_process.waitForStarted(10000);
    }
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    QProcess& process() { return m_process; }
    QString debugText() const
    {
        QFile f(m_debugPath);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    qsizetype lines(const QString& text) const
    {
        return debugText().count(QLatin1Char('\t') + text + QLatin1Char('\n'));
    }

private:
    QString m_debugPath;
    QProcess m_process;
};

// The running viewer is a program of its own, in a session with the first unit; the second program is
// started with a connection file for the other unit, hands it over through the running viewer's UDP base
// port and ends; the running viewer leaves its unit and logs in to the file's.
TEST_F(HandOver, SecondViewerProgramHandsItsConnectionFileToTheRunningOne)
{
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString trace = work.filePath(QStringLiteral("trace.jsonl"));
    m_unit = std::make_unique<RunningUnit>(
        RunningUnit::ToList({"--units", "2", "--user", "viewer:secret", "--cameras", "4", "--quiet", "--trace"}) +
        QStringList{trace});
    ASSERT_TRUE(m_unit->ok()) << m_unit->error().toStdString();
    const QString first = QStringLiteral("%1:%2").arg(m_unit->address(0).toString()).arg(m_unit->port());
    const QString second = QStringLiteral("%1:%2").arg(m_unit->address(1).toString()).arg(m_unit->port());
    const auto loggedInTo = [&](int unit) {
        for (const VideoSession* session : m_unit->unit(unit).sessions())
            if (session->loggedIn())
                return true;
        return false;
    };

    const QString runtime = work.filePath(QStringLiteral("runtime"));
    // A stand-in entry gives the running viewer an instance number, and so a base port, of its own.
    ASSERT_NE(ReserveInstanceNumber(runtime), 0);
    const QStringList standIns = QDir(runtime).entryList(QDir::Files);

    ViewerProgram running(work.path(), QStringLiteral("running"), runtime);
    ASSERT_TRUE(running.start({QStringLiteral("LIVE"), first, QStringLiteral("1"), QStringLiteral("0"),
                               QStringLiteral("viewer"), QStringLiteral("secret")}));
    ASSERT_TRUE(WaitFor([&] { return loggedInTo(0) || !running.running(); }, 30000))
        << running.debugText().right(3000).toStdString();
    ASSERT_TRUE(running.running());
    ASSERT_TRUE(WaitFor([&] { return running.lines(QStringLiteral("Login State set : LOGGED IN")) == 1; }));
    // From here on the running viewer is the only other instance.
    for (const QString& entry : standIns)
        QFile::remove(runtime + QStringLiteral("/") + entry);

    const QString file = work.filePath(QStringLiteral("gate.qxv"));
    {
        QFile qxv(file);
        ASSERT_TRUE(qxv.open(QIODevice::WriteOnly));
        qxv.write((second + QStringLiteral("\n3 08:00:00 01/02/24 1 viewer secret Back Site-plan\n")).toUtf8());
    }
    ViewerProgram starter(work.path(), QStringLiteral("starter"), runtime);
    ASSERT_TRUE(starter.start({file}));

    // The starter ends by itself without a session of its own.
    ASSERT_TRUE(WaitFor([&] { return !starter.running(); }, 30000)) << starter.debugText().right(3000).toStdString();
    EXPECT_EQ(starter.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(starter.process().exitCode(), 0);
    EXPECT_EQ(starter.lines(QStringLiteral("Login State set : LOGGED IN")), 0);
    EXPECT_EQ(starter.lines(QStringLiteral("User chose to open a new session")), 0);

    // The running viewer takes the session over: logged in to the file's unit, and no longer to its own.
    ASSERT_TRUE(WaitFor([&] { return loggedInTo(1); }, 30000)) << running.debugText().right(3000).toStdString();
    EXPECT_TRUE(WaitFor([&] { return !loggedInTo(0); }));
    EXPECT_TRUE(running.running());
    const QString log = running.debugText();
    EXPECT_EQ(running.lines(QStringLiteral("UDP : Received ChangeSessionRequest")), 1);
    EXPECT_TRUE(WaitFor([&] { return running.lines(QStringLiteral("Login State set : LOGGED IN")) == 2; }));
    EXPECT_EQ(running.lines(QStringLiteral("GOTO selected")), 1);
    // The file's unit got the file's camera from the file's go-to time (as typed, daylight saving unknown).
    const auto receivedBy = [&](const QString& unitAddress, QLatin1String name) {
        QJsonObject fields;
        QFile file(trace);
        if (file.open(QIODevice::ReadOnly))
            while (!file.atEnd() && fields.isEmpty()) {
                const QJsonObject line = QJsonDocument::fromJson(file.readLine()).object();
                if (line.value(QStringLiteral("dir")).toString() == QLatin1String("in") &&
                    line.value(QStringLiteral("unit")).toString().startsWith(unitAddress) &&
                    line.value(QStringLiteral("name")).toString() == name)
                    fields = line.value(QStringLiteral("fields")).toObject();
            }
        return fields;
    };
    const auto playRequestTo = [&](const QString& unitAddress) {
        return receivedBy(unitAddress, QLatin1String("PlayRequest"));
    };
    QJsonObject play;
    EXPECT_TRUE(WaitFor([&] { return !(play = playRequestTo(m_unit->address(1).toString())).isEmpty(); }));
    const QJsonObject from = play.value(QStringLiteral("from")).toObject();
    EXPECT_EQ(from.value(QStringLiteral("seconds")).toInteger(), 1706774400); // 08:00:00 01/02/24
    EXPECT_NE(from.value(QStringLiteral("flags")).toInteger() & UnitClock::DstUnknownFlag, 0);
    EXPECT_EQ(play.value(QStringLiteral("cameras")).toString(), QStringLiteral("0x00000004"));
    EXPECT_EQ(running.lines(QStringLiteral("Auto connecting : GotoTime = 08:00:00 01/02/2024")), 1);
    // The first unit saw the running viewer only in live mode, before the hand-over.
    EXPECT_TRUE(playRequestTo(m_unit->address(0).toString()).isEmpty());
    // The pictures are asked for again when the unit's status comes; the session stays in recorded pictures.
    // The unit (in this thread) takes a request in at once when it traces it; the sentinel lets anything
    // the request queued run too.
    ASSERT_TRUE(WaitFor(
        [&] { return !receivedBy(m_unit->address(1).toString(), QLatin1String("ImageControlRequest")).isEmpty(); }));
    ASSERT_TRUE(ServePostedEvents());
    const auto playingFileCamera = [&] {
        for (const VideoSession* session : m_unit->unit(1).sessions())
            if (session->loggedIn() && session->playback() && session->cameraMask() == (1u << 2))
                return true;
        return false;
    };
    EXPECT_TRUE(playingFileCamera());
    // (The login dialog does not answer itself: the handed-over credentials answered the challenge.)
    // No password in either log.
    EXPECT_FALSE(log.contains(QStringLiteral("secret")));
    EXPECT_FALSE(starter.debugText().contains(QStringLiteral("secret")));

    running.process().terminate();
    EXPECT_TRUE(WaitFor([&] { return !running.running(); }, 15000));
}

} // namespace
