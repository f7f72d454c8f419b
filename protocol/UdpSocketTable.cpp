/*
 * Turns the kernel's UDP socket tables into Socket records and answers questions about them. Read
 * opens the two tables under a folder, reads each up to a size bound and hands the text to Parse.
 * Parse drops the first line as the column names and passes every other non-blank line to
 * ParseLine, which decodes the hex address with Hex32 and WordBytes and folds IPv4-mapped IPv6
 * addresses into IPv4 with Unmapped. The query functions (SenderOwners, CountBound, WaitingAt)
 * keep no state: each takes the list that Read or Parse returned and scans it once.
 */
#include "protocol/UdpSocketTable.h"

#include "diagnostics/DebugLog.h"

#include <QFile>
#include <QtEndian>
#include <array>
#include <cstring>
#include <optional>

namespace {

// A machine with a few hundred thousand sockets fits; a table larger than this is read up to here.
constexpr qint64 MaxTableBytes = 32 * 1024 * 1024;
// Socket lines are about 150 characters; a longer line is not one of them.
constexpr qsizetype MaxLineLength = 1024;
// sl, local address, remote address, st, tx:rx queue, tr:when, retrnsmt, uid, timeout, inode.
constexpr qsizetype QueueField = 4; // "<tx>:<rx>" in hex
constexpr qsizetype UidField = 7;
constexpr qsizetype InodeField = 9;

// Accepts exactly eight hex digits, the width of one address word; any other width or a non-hex
// digit gives nullopt.
std::optional<quint32> Hex32(QByteArrayView digits)
{
    if (digits.size() != 8)
        return std::nullopt;
    bool ok = false;
    const uint value = digits.toByteArray().toUInt(&ok, 16);
    return ok ? std::optional<quint32>(value) : std::nullopt;
}

// The kernel prints each 32-bit word of the address as the number its bytes (in network order) make on
// this machine, so storing the number back in this machine's order gives the address bytes again.
void WordBytes(quint32 word, quint8* out)
{
    // On a little-endian machine the word 0x0100007F is stored as 7F 00 00 01, which is 127.0.0.1.
    std::memcpy(out, &word, sizeof word);
}

std::optional<QHostAddress> Address(QByteArrayView hex)
{
    if (hex.size() == 8) {
        const std::optional<quint32> word = Hex32(hex);
        if (!word)
            return std::nullopt;
        std::array<quint8, 4> bytes{};
        WordBytes(*word, bytes.data());
        // QHostAddress's quint32 constructor takes the IPv4 number in host order, so the four
        // address bytes are read as a big-endian number.
        return QHostAddress(qFromBigEndian<quint32>(bytes.data()));
    }
    // 8 digits is an IPv4 table entry and 32 digits is an IPv6 entry; any other width is rejected.
    if (hex.size() != 32)
        return std::nullopt;
    Q_IPV6ADDR bytes{};
    for (int group = 0; group < 4; ++group) {
        const std::optional<quint32> word = Hex32(hex.sliced(group * 8, 8));
        if (!word)
            return std::nullopt;
        WordBytes(*word, &bytes.c[group * 4]);
    }
    return QHostAddress(bytes);
}

// An IPv4-mapped IPv6 address as the IPv4 address it stands for; any other address unchanged.
QHostAddress Unmapped(const QHostAddress& address)
{
    if (address.protocol() != QAbstractSocket::IPv6Protocol)
        return address;
    const Q_IPV6ADDR bytes = address.toIPv6Address();
    // Only ::ffff:a.b.c.d is unmapped (ten zero bytes, then two 0xFF bytes); its last four bytes
    // are the IPv4 address.
    for (int i = 0; i < 10; ++i)
        if (bytes.c[i] != 0)
            return address;
    if (bytes.c[10] != 0xFF || bytes.c[11] != 0xFF)
        return address;
    return QHostAddress(qFromBigEndian<quint32>(&bytes.c[12]));
}

std::optional<UdpSocketTable::Socket> ParseLine(QByteArrayView line)
{
    if (line.size() > MaxLineLength)
        return std::nullopt;
    // simplified() trims the line and collapses runs of spaces, so the padded columns split into
    // one field each with no empty fields.
    const QList<QByteArray> fields = line.toByteArray().simplified().split(' ');
    // A socket line needs at least the ten columns up to the inode, and its first column is the
    // slot number ending in ':'.
    if (fields.size() <= InodeField || !fields[0].endsWith(':'))
        return std::nullopt;
    const QByteArray& local = fields[1];
    const qsizetype colon = local.indexOf(':');
    // The port must be exactly four hex digits after the colon, so a value such as "1388" gives
    // port 5000.
    if (colon < 0 || local.size() - colon - 1 != 4)
        return std::nullopt;
    const std::optional<QHostAddress> address = Address(QByteArrayView(local).first(colon));
    bool portOk = false;
    const uint port = local.mid(colon + 1).toUInt(&portOk, 16);
    bool uidOk = false;
    const uint uid = fields[UidField].toUInt(&uidOk, 10);
    bool inodeOk = false;
    const qulonglong inode = fields[InodeField].toULongLong(&inodeOk, 10);
    const QList<QByteArray> queues = fields[QueueField].split(':');
    bool queueOk = false;
    // Only the receive half of "<tx>:<rx>" is kept, and it must be eight digits. Otherwise queueOk
    // stays false and the line is rejected.
    const uint receiveQueue = queues.size() == 2 && queues[1].size() == 8 ? queues[1].toUInt(&queueOk, 16) : 0;
    if (!address || !portOk || port > 0xFFFF || !uidOk || !inodeOk || !queueOk)
        return std::nullopt;
    return UdpSocketTable::Socket{Unmapped(*address), quint16(port), quint32(uid), quint64(inode),
                                  quint32(receiveQueue)};
}

} // namespace

namespace UdpSocketTable {

// Walks the text one '\n' at a time. A last line without a newline is still parsed. The first line
// is always taken as the header, and blank lines are skipped without being counted as malformed.
QList<Socket> Parse(QByteArrayView text, int* skipped)
{
    QList<Socket> sockets;
    int bad = 0;
    qsizetype start = 0;
    bool header = true;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        const QByteArrayView line = text.sliced(start, end - start);
        start = end + 1;
        if (header) {
            header = false; // the column names
            continue;
        }
        if (line.trimmed().isEmpty())
            continue;
        if (const std::optional<Socket> socket = ParseLine(line))
            sockets.append(*socket);
        else
            ++bad;
    }
    // The count is written only when the caller passed a place for it.
    if (skipped)
        *skipped = bad;
    return sockets;
}

QList<Socket> Read(const QString& procNet)
{
    QList<Socket> sockets;
    // A table that cannot be opened, such as udp6 on a machine without IPv6, is skipped. The udp
    // entries come before the udp6 entries.
    for (const QLatin1StringView name : {QLatin1StringView("udp"), QLatin1StringView("udp6")}) {
        const QString path = procNet + QLatin1Char('/') + name;
        QFile file(path);
        // The kernel's tables report no size: they are read until their end, up to the bound.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // The read stops at MaxTableBytes, so a table cut at the bound can end in a partial line,
        // which is then counted as malformed.
        const QByteArray text = file.read(MaxTableBytes);
        int skipped = 0;
        sockets += Parse(text, &skipped);
        if (skipped > 0)
            WriteDebugLine(Diagnostics::BoundsCheck,
                           QStringLiteral("UdpSocketTable : %1 malformed lines of %2 skipped").arg(skipped).arg(path));
    }
    return sockets;
}

QList<quint32> SenderOwners(const QList<Socket>& sockets, const QHostAddress& sender, quint16 port)
{
    const QHostAddress from = Unmapped(sender);
    const bool ipv4 = from.protocol() == QAbstractSocket::IPv4Protocol;
    const QHostAddress anyIPv4(QHostAddress::AnyIPv4);
    const QHostAddress anyIPv6(QHostAddress::AnyIPv6);
    QList<quint32> owners;
    for (const Socket& socket : sockets) {
        if (socket.port != port)
            continue;
        const bool wildcard = socket.address == anyIPv6 || (ipv4 && socket.address == anyIPv4);
        // The contains check lists each uid once, even when several of its sockets match.
        if ((wildcard || socket.address == from) && !owners.contains(socket.uid))
            owners.append(socket.uid);
    }
    return owners;
}

qsizetype CountBound(const QList<Socket>& sockets, const QHostAddress& address, quint16 port)
{
    // The match is exact after unmapping, so a socket bound to a wildcard is not counted for a
    // specific address.
    const QHostAddress at = Unmapped(address);
    qsizetype count = 0;
    for (const Socket& socket : sockets)
        if (socket.port == port && socket.address == at)
            ++count;
    return count;
}

qint64 WaitingAt(const QList<Socket>& sockets, quint16 port)
{
    const QHostAddress loopback(QHostAddress::LocalHost);
    const QHostAddress anyIPv4(QHostAddress::AnyIPv4);
    const QHostAddress anyIPv6(QHostAddress::AnyIPv6);
    qint64 waiting = 0;
    // Sums in 64 bits, so many 32-bit queue sizes cannot overflow. A socket bound to ::1 is not
    // counted.
    for (const Socket& socket : sockets)
        if (socket.port == port &&
            (socket.address == loopback || socket.address == anyIPv4 || socket.address == anyIPv6))
            waiting += socket.receiveQueue;
    return waiting;
}

} // namespace UdpSocketTable
