/*
 * Tests how UDP ports are shared between the viewer's TUDPMessageServer, a running unit and
 * sockets bound through SharedUdpPort::Bind. It inspects the process's real sockets through the
 * operating system. One test finds each shared socket among the open descriptors and reads its
 * reuse options, and another sends datagrams to two sockets bound to one port number. The
 * remaining tests force a bind failure and, when run as root, try to take the viewer's port from a
 * child process running as the user nobody.
 */
#include "protocol/SharedUdpPort.h"

#include "protocol/TUDPMessageServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RunningUnit.h"
#include "tests/support/TestApplication.h"
#include "unit/UnitServer.h"

#include <QDir>
#include <QUdpSocket>
#include <arpa/inet.h>
#include <cerrno>
#include <grp.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The native UDP socket of this process bound to the address and port, found among its open files: the
// sockets under test are private to the classes that own them. -1 when there is none.
int NativeUdpSocket(const QHostAddress& address, quint16 port)
{
    // Not a socket, or not UDP: getsockopt says so.
    const QStringList names =
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        bool ok = false;
        const int fd = name.toInt(&ok);
        int type = 0;
        socklen_t typeSize = sizeof type;
        sockaddr_in local{};
        socklen_t localSize = sizeof local;
        // Only IPv4 datagram sockets are compared; an IPv6 socket fails the sin_family check and
        // is skipped.
        if (!ok || ::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &typeSize) != 0 || type != SOCK_DGRAM ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0 || local.sin_family != AF_INET)
            continue;
        // Port and address are compared in host order. A socket bound to the wildcard matches
        // AnyIPv4, whose IPv4 value is 0.
        if (ntohs(local.sin_port) == port && ntohl(local.sin_addr.s_addr) == address.toIPv4Address())
            return fd;
    }
    return -1;
}

// Reads one integer SOL_SOCKET option. A failed call returns -1, which never equals the 0 or 1 the
// tests expect.
int SocketOption(int fd, int option)
{
    int value = -1;
    socklen_t size = sizeof value;
    if (::getsockopt(fd, SOL_SOCKET, option, &value, &size) != 0)
        return -1;
    return value;
}

// Binding port 0 lets the kernel pick a free number. The probe releases it when it goes out of
// scope, and the caller reuses that number.
quint16 FreeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::AnyIPv4, 0);
    return probe.localPort();
}

const QHostAddress Wildcard(QHostAddress::AnyIPv4);

// Every UDP socket of the viewer and of vidora-unit that shares its port: SO_REUSEPORT (the kernel lets only
// the same user join it), never SO_REUSEADDR (which lets anyone bind a more specific address and take the
// datagrams).
TEST(SharedUdpPortTest, EverySharedSocketSharesWithTheSameUserOnly)
{
    EnsureApplication();
    TUDPMessageServer server(nullptr);
    ASSERT_TRUE(server.Initialise(0));
    const quint16 broadcastPort = FreeUdpPort();
    // Gives the server a known free port for discovery answers, so the test can find the socket
    // the server opens there.
    server.SetLocalBroadcastPort(broadcastPort);
    RunningUnit unit({"--no-login"});
    ASSERT_TRUE(unit.ok()) << qPrintable(unit.error());

    struct Case
    {
        const char* name;
        QHostAddress address;
        quint16 port;
    };
    // Wildcard sockets are looked up with address 0. The unit's discovery socket is bound to the
    // loopback broadcast address on the unit's own port.
    const Case cases[] = {
        {"viewer base port", Wildcard, server.BasePort()},
        {"viewer discovery answers", Wildcard, broadcastPort},
        {"unit", unit.address(), unit.port()},
        {"unit discovery", QHostAddress(QStringLiteral("127.255.255.255")), unit.port()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int fd = NativeUdpSocket(c.address, c.port);
        // A socket that is not found stops the test, since its options could not be read.
        ASSERT_GE(fd, 0);
        EXPECT_EQ(SocketOption(fd, SO_REUSEADDR), 0);
        EXPECT_EQ(SocketOption(fd, SO_REUSEPORT), 1);
    }
}

TEST(SharedUdpPortTest, ViewerAndUnitOnOneNumberEachHearTheirOwn)
{
    EnsureApplication();
    QUdpSocket unit;
    ASSERT_TRUE(SharedUdpPort::Bind(unit, QHostAddress(QStringLiteral("127.0.0.2")), 0));
    QUdpSocket viewer;
    QString error;
    ASSERT_TRUE(SharedUdpPort::Bind(viewer, Wildcard, unit.localPort(), &error)) << qPrintable(error);
    ASSERT_EQ(viewer.localPort(), unit.localPort());

    QUdpSocket sender;
    sender.writeDatagram(QByteArray("to the unit"), QHostAddress(QStringLiteral("127.0.0.2")), unit.localPort());
    sender.writeDatagram(QByteArray("to the viewer"), QHostAddress::LocalHost, unit.localPort());
    const auto next = [](QUdpSocket& socket) {
        // A datagram already queued counts even if the wait times out. After five seconds with
        // nothing, the empty array fails the check.
        if (!socket.waitForReadyRead(5000) && !socket.hasPendingDatagrams())
            return QByteArray();
        QByteArray datagram(int(socket.pendingDatagramSize()), '\0');
        socket.readDatagram(datagram.data(), datagram.size());
        return datagram;
    };
    EXPECT_EQ(next(unit), QByteArray("to the unit"));
    EXPECT_EQ(next(viewer), QByteArray("to the viewer"));
}

TEST(SharedUdpPortTest, BindFailureIsLoggedAndReported)
{
    EnsureApplication();
    QUdpSocket occupant;
    // DontShareAddress holds the port exclusively, so a later bind to it fails with EADDRINUSE.
    ASSERT_TRUE(occupant.bind(QHostAddress::AnyIPv4, 0, QAbstractSocket::DontShareAddress));
    LogCapture log;
    TUDPMessageServer server(nullptr);
    // Initialise fails, BasePort reads 0 afterwards, and the logged line names the port and the
    // system text for EADDRINUSE.
    EXPECT_FALSE(server.Initialise(0, occupant.localPort()));
    EXPECT_EQ(server.BasePort(), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("TUDPMessageServer::Initialise : Could not bind port %1 : %2")
                                 .arg(occupant.localPort())
                                 .arg(QString::fromLocal8Bit(std::strerror(EADDRINUSE)))));

    QUdpSocket second;
    QString error;
    // Bind reports the failure both through its result and a non-empty error, and leaves the
    // socket unbound.
    EXPECT_FALSE(SharedUdpPort::Bind(second, Wildcard, occupant.localPort(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(second.state(), QAbstractSocket::UnconnectedState);
}

// What a bind by another user ends in, run in a child process that has become that user.
enum class Outcome
{
    // Refused is child exit status 0 and Bound is status 1. Failed is any other status or an
    // abnormal end.
    Refused,
    Bound,
    Failed // could not become the user or make the socket
};

Outcome BindAsUser(uid_t uid, gid_t gid, const QHostAddress& address, quint16 port, bool reuseAddress, bool reusePort)
{
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    target.sin_addr.s_addr = htonl(address.toIPv4Address());
    const pid_t child = ::fork();
    if (child < 0)
        return Outcome::Failed;
    // The child drops its supplementary groups, then the group id, then the user id, because after
    // setuid it could no longer change its groups. Any failure exits with 2.
    if (child == 0) {
        // Only system calls from here: the test process has threads.
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(2);
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        const int on = 1;
        if (fd < 0 || (reuseAddress && ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) ||
            (reusePort && ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0))
            ::_exit(2);
        // Only EADDRINUSE counts as a refusal. Any other error is reported as a failure, not as
        // proof that the port is protected.
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0)
            ::_exit(1);
        ::_exit(errno == EADDRINUSE ? 0 : 2);
    }
    int status = 0;
    // A child killed by a signal, or one that was not reaped, is Failed and never Refused.
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return Outcome::Failed;
    return WEXITSTATUS(status) == 0 ? Outcome::Refused : (WEXITSTATUS(status) == 1 ? Outcome::Bound : Outcome::Failed);
}

TEST(SharedUdpPortTest, AnotherUserCannotTakeTheViewersPort)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs to run as root to bind as another user (nobody)";
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody)
        GTEST_SKIP() << "there is no user nobody to bind as";
    EnsureApplication();
    TUDPMessageServer server(nullptr);
    ASSERT_TRUE(server.Initialise(0));
    const quint16 port = server.BasePort();

    struct Case
    {
        const char* address;
        bool reuseAddress;
        bool reusePort;
    };
    // Each combination of the two reuse options, on loopback and on the wildcard, plus a plain
    // bind with neither. Every bind by nobody must be refused.
    const Case cases[] = {
        {"127.0.0.1", true, false}, {"127.0.0.1", false, true}, {"127.0.0.1", true, true},   {"0.0.0.0", true, false},
        {"0.0.0.0", false, true},   {"0.0.0.0", true, true},    {"127.0.0.1", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.address << " SO_REUSEADDR " << c.reuseAddress << " SO_REUSEPORT "
                                        << c.reusePort);
        EXPECT_EQ(BindAsUser(nobody->pw_uid, nobody->pw_gid, QHostAddress(QString::fromLatin1(c.address)), port,
                             c.reuseAddress, c.reusePort),
                  Outcome::Refused);
    }
    // The same user still joins the port: sharing works, only strangers are kept out.
    QUdpSocket sameUser;
    EXPECT_TRUE(SharedUdpPort::Bind(sameUser, QHostAddress::LocalHost, port));
}

} // namespace
