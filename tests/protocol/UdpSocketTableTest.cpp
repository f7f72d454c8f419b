/*
 * Checks UdpSocketTable, which turns /proc/net/udp and udp6 text into Socket records of address,
 * port, owner uid, inode and receive queue, counting lines it cannot parse. It answers queries on
 * such lists: queued bytes at a port, the owners of sockets that could have sent from an address
 * and port, and the count bound to exactly one address and port. Read loads both tables of a
 * folder and logs the malformed counts. The fixture tables use little-endian hex words, so tests
 * on them skip elsewhere; the last test reads the machine's own table.
 */
#include "protocol/UdpSocketTable.h"

#include "tests/support/LogCapture.h"

#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The tables as the kernel of a little-endian machine writes them: each 32-bit word of an address printed
// as the number its network-order bytes make in memory (127.0.0.1 is 0100007F), ports in plain hex.
const QByteArray Udp4Table =
    "   sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode ref pointer "
    "drops\n"
    "  101: 0100007F:2031 00000000:0000 07 00000000:00000000 00:00000000 00000000  1000        0 11 2 "
    "0000000000000000 0\n"
    "  102: 00000000:2032 00000000:0000 07 00000000:00000000 00:00000000 00000000  1001        0 12 2 "
    "0000000000000000 0\n"
    "  103: 0200007F:2033 00000000:0000 07 00000000:00000000 00:00000000 00000000  1002        0 13 2 "
    "0000000000000000 0\n"
    // Two users on one address and port (both asked for SO_REUSEADDR).
    "  104: 0100007F:2034 00000000:0000 07 00000000:00000000 00:00000000 00000000  1000        0 14 2 "
    "0000000000000000 0\n"
    "  105: 0100007F:2034 0100007F:1F90 01 00000000:00000340 00:00000000 00000000 65534        0 15 2 "
    "0000000000000000 0\n"
    // One user twice: the exact address and the wildcard at one port.
    "  106: 0100007F:2035 00000000:0000 07 00000000:00000000 00:00000000 00000000  1000        0 16 2 "
    "0000000000000000 0\n"
    "  107: 00000000:2035 00000000:0000 07 00000000:00000000 00:00000000 00000000  1000        0 17 2 "
    "0000000000000000 0\n"
    // Malformed: a port of two digits, a letter in the address, too few columns, a uid that is no number,
    // an address of the wrong width, a port beyond 16 bits, no colon after the slot number, garbage.
    "  108: 0100007F:20 00000000:0000 07 00000000:00000000 00:00000000 00000000  1000        0 18 2 0 0\n"
    "  109: 0100007Z:2031 00000000:0000 07 00000000:00000000 00:00000000 00000000  1000        0 19 2 0 0\n"
    "  110: 0100007F:2031 00000000:0000 07\n"
    "  111: 0100007F:2031 00000000:0000 07 00000000:00000000 00:00000000 00000000  abc        0 20 2 0 0\n"
    "  112: 00007F:2031 00000000:0000 07 00000000:00000000 00:00000000 00000000  1000        0 21 2 0 0\n"
    "  113: 0100007F:12031 00000000:0000 07 00000000:00000000 00:00000000 00000000  1000        0 22 2 0 0\n"
    "  114 0100007F:2031 00000000:0000 07 00000000:00000000 00:00000000 00000000  1000        0 23 2 0 0\n"
    "  115: 0100007F:2031 00000000:0000 07 00000000-00000000 00:00000000 00000000  1000        0 24 2 0 0\n"
    "\x01\x02 not a line at all\n"
    "\n";
// Rows 108 to 115 and the garbage line make 9; the header and the final empty line are not
// counted.
constexpr int Udp4Malformed = 9;

const QByteArray Udp6Table =
    "  sl  local_address                         remote_address                        st tx_queue rx_queue tr "
    "tm->when retrnsmt   uid  timeout inode ref pointer drops\n"
    // ::ffff:127.0.0.1 port 8246
    "  201: 0000000000000000FFFF00000100007F:2036 00000000000000000000000000000000:0000 07 00000000:00000000 "
    "00:00000000 00000000  1003        0 31 2 0000000000000000 0\n"
    // :: port 8247 (dual stack)
    "  202: 00000000000000000000000000000000:2037 00000000000000000000000000000000:0000 07 00000000:00000000 "
    "00:00000000 00000000  1004        0 32 2 0000000000000000 0\n"
    // ::1 port 8248
    "  203: 00000000000000000000000001000000:2038 00000000000000000000000000000000:0000 07 00000000:00000000 "
    "00:00000000 00000000  1005        0 33 2 0000000000000000 0\n"
    // an address of 31 digits
    "  204: 0000000000000000000000000100000:2038 00000000000000000000000000000000:0000 07 00000000:00000000 "
    "00:00000000 00000000  1005        0 34 2 0000000000000000 0\n";
// Only row 204 is malformed.
constexpr int Udp6Malformed = 1;

bool LittleEndian()
{
    return QSysInfo::ByteOrder == QSysInfo::LittleEndian;
}

QList<UdpSocketTable::Socket> BothTables()
{
    return UdpSocketTable::Parse(Udp4Table) + UdpSocketTable::Parse(Udp6Table);
}

TEST(UdpSocketTable, ParsesEveryWellFormedLineAndCountsTheRest)
{
    if (!LittleEndian())
        GTEST_SKIP() << "the fixture tables are those of a little-endian machine";
    // Starts at -1 so that a Parse leaving the count unset fails the check.
    int skipped = -1;
    const QList<UdpSocketTable::Socket> v4 = UdpSocketTable::Parse(Udp4Table, &skipped);
    EXPECT_EQ(skipped, Udp4Malformed);
    // Rows 101 to 107.
    ASSERT_EQ(v4.size(), 7);
    EXPECT_EQ(v4[0].address, QHostAddress(QStringLiteral("127.0.0.1")));
    EXPECT_EQ(v4[0].port, 0x2031);
    EXPECT_EQ(v4[0].uid, 1000u);
    EXPECT_EQ(v4[0].inode, 11u);
    // Row 105: owner 65534 with 0x340 bytes queued.
    EXPECT_EQ(v4[4].uid, 65534u);
    EXPECT_EQ(v4[4].receiveQueue, 0x340u);
    EXPECT_EQ(v4[3].receiveQueue, 0u);
    // At port 0x2034 row 105 holds 0x340 bytes and row 104 none, giving 0x340.
    EXPECT_EQ(UdpSocketTable::WaitingAt(v4, 0x2034), 0x340);
    EXPECT_EQ(UdpSocketTable::WaitingAt(v4, 0x2033), 0); // 127.0.0.2 does not hear 127.0.0.1

    const QList<UdpSocketTable::Socket> v6 = UdpSocketTable::Parse(Udp6Table, &skipped);
    EXPECT_EQ(skipped, Udp6Malformed);
    // Rows 201 to 203.
    ASSERT_EQ(v6.size(), 3);
    // A mapped address is the IPv4 address it stands for.
    EXPECT_EQ(v6[0].address, QHostAddress(QStringLiteral("127.0.0.1")));
    EXPECT_EQ(v6[0].address.protocol(), QAbstractSocket::IPv4Protocol);
    EXPECT_EQ(v6[1].address, QHostAddress(QHostAddress::AnyIPv6));
    EXPECT_EQ(v6[2].address, QHostAddress(QStringLiteral("::1")));
}

TEST(UdpSocketTable, TheOwnersOfTheSocketsThatCouldHaveSent)
{
    if (!LittleEndian())
        GTEST_SKIP() << "the fixture tables are those of a little-endian machine";
    const QList<UdpSocketTable::Socket> sockets = BothTables();
    struct Case
    {
        const char* name;
        const char* sender;
        quint16 port;
        QList<quint32> owners;
    };
    const Case cases[] = {
        {"exact address", "127.0.0.1", 0x2031, {1000}},
        {"IPv4 wildcard", "127.0.0.1", 0x2032, {1001}},
        {"another loopback address at the port", "127.0.0.1", 0x2033, {}},
        {"that address itself", "127.0.0.2", 0x2033, {1002}},
        {"two users share the port", "127.0.0.1", 0x2034, {1000, 65534}},
        {"one user twice", "127.0.0.1", 0x2035, {1000}},
        {"IPv6-mapped socket", "127.0.0.1", 0x2036, {1003}},
        {"IPv6-mapped sender", "::ffff:127.0.0.1", 0x2031, {1000}},
        {"dual-stack wildcard", "127.0.0.1", 0x2037, {1004}},
        {"IPv6 loopback is not IPv4 loopback", "127.0.0.1", 0x2038, {}},
        {"IPv6 loopback sender", "::1", 0x2038, {1005}},
        {"IPv4 wildcard does not hear IPv6", "::1", 0x2032, {}},
        {"nobody at the port", "127.0.0.1", 0x2039, {}},
        {"malformed line not counted", "127.0.0.1", 0x0020, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UdpSocketTable::SenderOwners(sockets, QHostAddress(QString::fromLatin1(c.sender)), c.port), c.owners);
    }
}

TEST(UdpSocketTable, CountsTheSocketsBoundToExactlyOneAddressAndPort)
{
    if (!LittleEndian())
        GTEST_SKIP() << "the fixture tables are those of a little-endian machine";
    const QList<UdpSocketTable::Socket> sockets = BothTables();
    const QHostAddress wildcard(QHostAddress::AnyIPv4);
    // Only sockets bound to exactly the given address count: at 0x2035 the wildcard query finds
    // row 107 but not row 106 on 127.0.0.1.
    EXPECT_EQ(UdpSocketTable::CountBound(sockets, wildcard, 0x2032), 1);
    EXPECT_EQ(UdpSocketTable::CountBound(sockets, wildcard, 0x2035), 1);
    // Rows 104 and 105.
    EXPECT_EQ(UdpSocketTable::CountBound(sockets, QHostAddress(QStringLiteral("127.0.0.1")), 0x2034), 2);
    // The mapped IPv6 socket is bound to 127.0.0.1 as well.
    EXPECT_EQ(UdpSocketTable::CountBound(sockets, QHostAddress(QStringLiteral("127.0.0.1")), 0x2036), 1);
    EXPECT_EQ(UdpSocketTable::CountBound(sockets, wildcard, 0x2031), 0);
}

TEST(UdpSocketTable, ReadsBothTablesOfAFolderAndLogsMalformedLines)
{
    if (!LittleEndian())
        GTEST_SKIP() << "the fixture tables are those of a little-endian machine";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    LogCapture log;
    // A folder without the tables: nothing is known, nothing breaks.
    EXPECT_TRUE(UdpSocketTable::Read(dir.path()).isEmpty());
    EXPECT_TRUE(
        UdpSocketTable::SenderOwners(UdpSocketTable::Read(dir.path()), QHostAddress::LocalHost, 0x2031).isEmpty());

    for (const auto& [name, text] : {std::pair{"udp", Udp4Table}, std::pair{"udp6", Udp6Table}}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    const QList<UdpSocketTable::Socket> sockets = UdpSocketTable::Read(dir.path());
    // 7 IPv4 plus 3 IPv6 sockets.
    EXPECT_EQ(sockets.size(), 10);
    // One line per file, naming its malformed count and its path.
    EXPECT_TRUE(log.contains(
        QStringLiteral("UdpSocketTable : %1 malformed lines of %2/udp skipped").arg(Udp4Malformed).arg(dir.path())));
    EXPECT_TRUE(log.contains(
        QStringLiteral("UdpSocketTable : %1 malformed lines of %2/udp6 skipped").arg(Udp6Malformed).arg(dir.path())));
}

TEST(UdpSocketTable, TheMachinesTableKnowsASocketOfThisProcess)
{
    // The real table: a socket just bound is listed with this process's user.
    QFile probe(QStringLiteral("/proc/net/udp"));
    if (!probe.exists())
        GTEST_SKIP() << "this machine has no /proc/net/udp";
    // A plain system socket bound to loopback port 0.
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof local;
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local), 0);
    // getsockname reports the port the system chose.
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size), 0);
    const quint16 port = ntohs(local.sin_port);
    // The owner found is this process's effective uid.
    EXPECT_EQ(UdpSocketTable::SenderOwners(UdpSocketTable::Read(), QHostAddress::LocalHost, port),
              QList<quint32>{quint32(::geteuid())});
    ::close(fd);
    // Once closed, the socket leaves the table and has no owner.
    EXPECT_TRUE(UdpSocketTable::SenderOwners(UdpSocketTable::Read(), QHostAddress::LocalHost, port).isEmpty());
}

} // namespace
