// Local control datagrams and hand-overs reach the viewer's base port from any process of the machine; they
// are obeyed only when the kernel lists the sending socket as this user's.
#include "protocol/AdminMessages.h"
#include "protocol/MessageConversion.h"
#include "protocol/TUDPMessageServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestApplication.h"
#include "tests/support/WaitFor.h"

#include <QUdpSocket>
#include <arpa/inet.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray LocalCommand(quint32 command)
{
    QByteArray bytes(Wire::HeaderSize + 1, '\0');
    Wire::WriteBE32(bytes, 0, Wire::InternalMagic);
    Wire::WriteBE32(bytes, 4, quint32(Wire::HeaderSize + 1));
    Wire::WriteBE32(bytes, 24, command);
    return bytes;
}

QByteArray HandOver()
{
    Messages::ChangeSessionRequest request;
    request.unitAddress = "127.0.0.9";
    request.camera = 1;
    request.userName = "viewer";
    request.password = "secret";
    return Messages::BuildChangeSessionRequest(quint32(-1), request);
}

class LocalSenderOwner : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureApplication();
        ASSERT_TRUE(m_server.Initialise(0));
        m_server.OnLocalCommand = [this](quint32 command, QByteArray, QHostAddress) {
            m_commands.push_back(command);
        };
        m_server.Handlers[TUDPMessageServer::ChangeSessionRequestSlot] = [this](QObject*, int, const Wire::MessageView&,
                                                                                const QString&) {
            ++m_handOvers;
        };
        m_server.Handlers[TUDPMessageServer::ImageControlReplySlot] = [this](QObject*, int, const Wire::MessageView&,
                                                                             const QString&) {
            ++m_sentinels;
        };
        ASSERT_TRUE(m_own.bind(QHostAddress::LocalHost, 0));
    }

    void send(QUdpSocket& socket, const QByteArray& datagram)
    {
        ASSERT_EQ(socket.writeDatagram(datagram, QHostAddress::LocalHost, m_server.BasePort()), datagram.size());
    }

    // Everything sent before has been processed once a unit reply sent after it has been dispatched.
    bool sentinel()
    {
        const int before = m_sentinels;
        send(m_own, Wire::MessageWriter(TypeNumber(MessageType::ImageControlReply), 28, 3).take());
        return WaitFor([&] { return m_sentinels > before; });
    }

    static QString refusal(const char* what, quint16 port, const QString& reason)
    {
        return QStringLiteral("%1 from 127.0.0.1:%2 refused: %3").arg(QLatin1String(what)).arg(port).arg(reason);
    }

    QObject m_owner;
    TUDPMessageServer m_server{&m_owner};
    QUdpSocket m_own;
    std::vector<quint32> m_commands;
    int m_handOvers = 0;
    int m_sentinels = 0;
    LogCapture m_log;
};

TEST_F(LocalSenderOwner, ThisUsersDatagramsAreObeyed)
{
    send(m_own, LocalCommand(7));
    send(m_own, HandOver());
    ASSERT_TRUE(sentinel());
    EXPECT_EQ(m_commands, std::vector<quint32>{7});
    EXPECT_EQ(m_handOvers, 1);
    EXPECT_FALSE(m_log.anyStartsWith(QStringLiteral("Local control datagram from")));
}

TEST_F(LocalSenderOwner, ADatagramWhoseSocketIsGoneIsRefused)
{
    // Sent and closed before the server reads it: nobody can be named as its sender.
    quint16 port = 0;
    {
        QUdpSocket gone;
        ASSERT_TRUE(gone.bind(QHostAddress::LocalHost, 0));
        port = gone.localPort();
        send(gone, LocalCommand(1));
        send(gone, HandOver());
    }
    ASSERT_TRUE(sentinel());
    EXPECT_TRUE(m_commands.empty());
    EXPECT_EQ(m_handOvers, 0);
    const QString reason = QStringLiteral("the sending socket was not found");
    EXPECT_TRUE(m_log.contains(refusal("Local control datagram", port, reason)));
    EXPECT_TRUE(m_log.contains(refusal("ChangeSessionRequest", port, reason)));
}

// A child process that becomes another user, sends the datagrams from a loopback socket of its own and
// keeps that socket until told to end, so that the kernel still lists it while the server looks.
class OtherUserSender
{
public:
    OtherUserSender(const passwd& user, quint16 target, const QList<QByteArray>& datagrams)
    {
        int ports[2] = {-1, -1};
        int hold[2] = {-1, -1};
        if (::pipe(ports) != 0 || ::pipe(hold) != 0)
            return;
        m_child = ::fork();
        if (m_child == 0) {
            // Only system calls from here on: the test process has threads.
            ::close(ports[0]);
            ::close(hold[1]);
            if (::setgroups(0, nullptr) != 0 || ::setgid(user.pw_gid) != 0 || ::setuid(user.pw_uid) != 0)
                ::_exit(2);
            const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in local{};
            local.sin_family = AF_INET;
            local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t size = sizeof local;
            if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
                ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) != 0)
                ::_exit(2);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(target);
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            for (const QByteArray& datagram : datagrams)
                ::sendto(fd, datagram.constData(), size_t(datagram.size()), 0, reinterpret_cast<const sockaddr*>(&to),
                         sizeof to);
            const quint16 port = ntohs(local.sin_port);
            if (::write(ports[1], &port, sizeof port) != sizeof port)
                ::_exit(2);
            char byte = 0;
            while (::read(hold[0], &byte, 1) > 0) {
            }
            ::_exit(0);
        }
        ::close(ports[1]);
        ::close(hold[0]);
        m_hold = hold[1];
        // The child answers at once, or ends (closing the pipe) when it could not become the user.
        if (m_child > 0 && ::read(ports[0], &m_port, sizeof m_port) != sizeof m_port)
            m_port = 0;
        ::close(ports[0]);
    }
    ~OtherUserSender()
    {
        if (m_hold >= 0)
            ::close(m_hold);
        if (m_child > 0)
            ::waitpid(m_child, nullptr, 0);
    }
    OtherUserSender(const OtherUserSender&) = delete;
    OtherUserSender& operator=(const OtherUserSender&) = delete;

    // The port it sent from; 0 when it could not send.
    quint16 port() const { return m_port; }

private:
    pid_t m_child = -1;
    int m_hold = -1;
    quint16 m_port = 0;
};

TEST_F(LocalSenderOwner, AnotherUsersDatagramsAreRefusedAndLogged)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs to run as root to send as another user (nobody)";
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody)
        GTEST_SKIP() << "there is no user nobody to send as";
    const passwd user = *nobody;

    OtherUserSender stranger(user, m_server.BasePort(), {LocalCommand(7), LocalCommand(2), HandOver()});
    ASSERT_NE(stranger.port(), 0) << "the child could not become nobody or send";
    const QString reason = QStringLiteral("sent by another user (uid %1)").arg(user.pw_uid);
    ASSERT_TRUE(m_log.waitForLine(refusal("ChangeSessionRequest", stranger.port(), reason)));
    ASSERT_TRUE(sentinel());
    EXPECT_TRUE(m_commands.empty());
    EXPECT_EQ(m_handOvers, 0);
    // Both commands were refused, each with its line (the same text twice: the sink counts the repeat).
    EXPECT_EQ(m_log.count(refusal("Local control datagram", stranger.port(), reason)), 2);

    // This user's datagrams are still obeyed meanwhile.
    send(m_own, LocalCommand(7));
    ASSERT_TRUE(sentinel());
    EXPECT_EQ(m_commands, std::vector<quint32>{7});
}

} // namespace
