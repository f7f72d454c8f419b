/*
 * Drives TUDPMessageServer over loopback. A test socket writes wire-format datagrams to the
 * server's base port, where they are validated, converted to host order and dispatched to their
 * type's handler slot with the owner object, transport 2 and sender address. Rejected datagrams
 * are dropped with one log line. Datagrams with the internal magic are local control commands,
 * passed to OnLocalCommand only from loopback. Outgoing requests and broadcasts are read back from
 * test sockets. Because handling is asynchronous, DeliverSentinelAndWait ends input with a known
 * reply whose dispatch shows everything before it was processed.
 */
#include "protocol/TUDPMessageServer.h"

#include "protocol/MessageConversion.h"
#include "protocol/MessageType.h"
#include "protocol/SharedUdpPort.h"
#include "protocol/StatusMessages.h"
#include "protocol/TUDPBroadcast.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestApplication.h"
#include "tests/support/WaitFor.h"

#include <QUdpSocket>
#include <gtest/gtest.h>

namespace {

// One handler call as the handler saw it: slot, owner, transport, type, header length, first body
// word and sender address.
struct Dispatch
{
    int slot;
    QObject* sender;
    int transport;
    quint32 type;
    quint32 length;
    quint32 firstBodyWord; // in host order, as the handler reads it
    QString address;
};

// Builds a unit message in wire order with the given type and header length and writes
// firstBodyWord at offset 28, right behind the header. The datagram is length + 4 bytes, so length
// 28 gives 32 bytes holding a single body word.
QByteArray UnitMessage(quint32 type, quint32 length, quint32 firstBodyWord = 0)
{
    return Wire::MessageWriter(type, length, 3).u32(28, firstBodyWord).take();
}

// Builds a local control datagram: the internal magic at offset 0, the command where a unit
// message has its type (offset 24), and the argument behind the header. The length field counts
// header and argument but not the optional NUL.
QByteArray LocalControl(quint32 command, const QByteArray& argument, bool terminated = true)
{
    QByteArray bytes(Wire::HeaderSize, '\0');
    Wire::WriteBE32(bytes, 0, Wire::InternalMagic);
    Wire::WriteBE32(bytes, 4, quint32(Wire::HeaderSize + argument.size()));
    Wire::WriteBE32(bytes, 24, command);
    bytes += argument;
    if (terminated)
        bytes += '\0';
    return bytes;
}

// Binding port 0 asks the system for a free port; the probe releases it when it is destroyed on
// return.
quint16 FreeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::AnyIPv4, 0);
    return probe.localPort();
}

class TUDPMessageServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureApplication();
        qputenv("VIDORA_BROADCAST_ADDRESS", "127.255.255.255");
        // Unit port 0 selects the default; the base port, where the server receives, must have
        // been bound.
        m_server.Initialise(0);
        ASSERT_NE(m_server.BasePort(), 0);
        ASSERT_TRUE(m_unit.bind(QHostAddress::LocalHost, 0));
        // Collects message box texts instead of showing them, so tests can compare them.
        m_server.OnMessageBox = [this](const QString& text) {
            m_messageBoxes << text;
        };
    }

    void InstallAllHandlers()
    {
        for (int slot = 0; slot < TUDPMessageServer::SlotCount; ++slot) {
            m_server.Handlers[std::size_t(slot)] =
                [this, slot](QObject* sender, int transport, const Wire::MessageView& message, const QString& address) {
                    // Each installed handler also checks that the view it gets is already in host
                    // order.
                    EXPECT_EQ(message.order(), Wire::ByteOrder::Host);
                    m_dispatched.push_back(
                        {slot, sender, transport, message.type(), message.header().length, message.u32(28), address});
                };
        }
    }

    void Deliver(const QByteArray& datagram)
    {
        // A short write would only show up later as a timed-out wait, so the whole datagram must
        // be accepted here.
        ASSERT_EQ(m_unit.writeDatagram(datagram, QHostAddress::LocalHost, m_server.BasePort()), datagram.size());
    }

    // Sends an ImageControlReply behind whatever was delivered before and waits for it: once it has been
    // dispatched, everything sent earlier has been processed too.
    bool DeliverSentinelAndWait()
    {
        const size_t before = m_dispatched.size();
        Deliver(UnitMessage(TypeNumber(MessageType::ImageControlReply), 28, 0x5E5E));
        // The body word 0x5E5E marks the sentinel; requiring it in the last dispatch keeps an
        // earlier ImageControlReply from satisfying the wait.
        return WaitFor([&] { return m_dispatched.size() > before && m_dispatched.back().firstBodyWord == 0x5E5E; });
    }

    QObject m_owner;
    // Declared after m_owner so the owner is constructed before the server and destroyed after it.
    TUDPMessageServer m_server{&m_owner};
    QUdpSocket m_unit;
    std::vector<Dispatch> m_dispatched;
    QStringList m_messageBoxes;
};

TEST_F(TUDPMessageServerTest, InitialiseTakesTheUnitPortOrTheDefault)
{
    // Initialise keeps the low 16 bits of its argument and takes 8234 when they are zero: 0x10000
    // has zero low bits and gets 8234, while 0x12345 gives 0x2345.
    const std::vector<std::pair<quint32, quint16>> cases = {
        {0, 8234}, {9000, 9000}, {0x10000, 8234}, {0x12345, 0x2345}};
    for (const auto& [argument, expected] : cases) {
        TUDPMessageServer server(&m_owner);
        EXPECT_EQ(server.UnitPort(), 0);
        server.Initialise(argument);
        EXPECT_EQ(server.UnitPort(), expected) << argument;
        // The local broadcast port stays 0 until discovery sets it.
        EXPECT_EQ(server.LocalBroadcastPort(), 0);
    }
}

TEST_F(TUDPMessageServerTest, EveryTypeReachesItsSlotWithTransportAndSender)
{
    InstallAllHandlers();
    for (int slot = 0; slot < TUDPMessageServer::SlotCount; ++slot) {
        const quint32 type = TUDPMessageServer::SlotTypes[std::size_t(slot)];
        // SlotTypes and SlotForType must be inverse to each other for each slot.
        EXPECT_EQ(TUDPMessageServer::SlotForType(type), slot);
        const quint32 standard = Wire::StandardMessageLength(type);
        // Two body words at least, so that a text body holds its NUL behind the first word.
        const quint32 length = standard == Wire::PlaceholderLength ? 32 : std::max<quint32>(standard, 32);
        m_dispatched.clear();
        Deliver(UnitMessage(type, length, 0x01020304));
        // Each type is delivered and waited for alone, so the first dispatch belongs to it.
        ASSERT_TRUE(WaitFor([&] { return !m_dispatched.empty(); })) << "type " << type;
        const Dispatch& d = m_dispatched.front();
        EXPECT_EQ(d.slot, slot);
        EXPECT_EQ(d.type, type);
        EXPECT_EQ(d.transport, 2);
        EXPECT_EQ(d.sender, &m_owner);
        EXPECT_EQ(d.length, length); // header converted to host order
        EXPECT_EQ(d.address, QStringLiteral("127.0.0.1"));
    }
    // A body word that the table converts arrives in host order.
    m_dispatched.clear();
    // MsgFail's first body word is one the conversion table converts, so 4 written in wire order
    // must read back as 4.
    Deliver(UnitMessage(TypeNumber(MessageType::MsgFail), 28, 4));
    ASSERT_TRUE(WaitFor([&] { return !m_dispatched.empty(); }));
    EXPECT_EQ(m_dispatched.front().firstBodyWord, 4u);
}

// A datagram the server must drop and the one log line that dropping must write.
struct DropCase
{
    const char* name;
    QByteArray datagram;
    QString line;
};

TEST_F(TUDPMessageServerTest, MalformedDatagramsAreDroppedWithTheirLine)
{
    InstallAllHandlers();
    int localCommands = 0;
    m_server.OnLocalCommand = [&](quint32, QByteArray, QHostAddress) {
        ++localCommands;
    };

    // Bad magic, type 0, type 87, a datagram shorter than a header and a local control with
    // command 90 all fail the same header check and share this line.
    const QString magicLine = QStringLiteral("TUDPMessageServer::HandleMessageFailure : magic number incorrect");
    QByteArray badMagic = UnitMessage(10, 28);
    Wire::WriteBE32(badMagic, 0, 0xDEADBEEF);
    // Length 2496 makes a 2500-byte datagram, one byte beyond the 2499 that
    // DatagramOf2499BytesIsProcessed shows to be accepted.
    QByteArray tooLarge = UnitMessage(TypeNumber(MessageType::MCIReply), 2500 - 4);
    QByteArray helloFull = UnitMessage(TypeNumber(MessageType::Hello), 80);
    // 24 bytes of '7' fill everything from offset 28 up to the name at 52, leaving the text at
    // offset 28 without a NUL.
    helloFull.replace(28, 24, QByteArray(24, '7'));
    QByteArray mciUnterminated = UnitMessage(TypeNumber(MessageType::MCIReply), 28 + 12);
    // Length 40 makes a 44-byte datagram whose 16 body bytes are all 'R', so the reply text has no
    // terminator.
    mciUnterminated.replace(28, 16, QByteArray(16, 'R'));

    const std::vector<DropCase> cases = {
        {"bad magic", badMagic, magicLine},
        {"type 0", UnitMessage(0, 28), magicLine},
        {"type 87", UnitMessage(87, 28), magicLine},
        {"shorter than a header", UnitMessage(10, 28).first(20), magicLine},
        {"local control of type 90", LocalControl(90, {}), magicLine},
        {"2,500 bytes", tooLarge, QStringLiteral("TUDPMessageServer::ReceiveUDPData : Buffer too small for data")},
        {"truncated body", UnitMessage(TypeNumber(MessageType::Hello), 80).first(60),
         QStringLiteral("TUDPMessageServer::ProcessMessage : Message truncated, Type = 19 dropped")},
        {"truncated system status", UnitMessage(TypeNumber(MessageType::SystemStatus), 564).first(300),
         QStringLiteral("TUDPMessageServer::ProcessMessage : Message truncated, Type = 12 dropped")},
        {"text without NUL", helloFull,
         QStringLiteral("TUDPMessageServer::ProcessMessage : Text without terminator at offset 28, Type = 19 dropped")},
        {"reply text without NUL", mciUnterminated,
         QStringLiteral("TUDPMessageServer::ProcessMessage : Text without terminator at offset 28, Type = 21 dropped")},
        {"a request type", UnitMessage(TypeNumber(MessageType::SystemStatusRequest), 28),
         QStringLiteral("UDPMessages : ProcessMessage : Invalid message type processed, Type = 11")},
    };
    for (const DropCase& c : cases) {
        // A fresh capture per case, so the count covers only that case's lines.
        LogCapture log;
        m_dispatched.clear();
        Deliver(c.datagram);
        ASSERT_TRUE(DeliverSentinelAndWait()) << c.name;
        // The sentinel alone means the dropped datagram reached no handler.
        EXPECT_EQ(m_dispatched.size(), 1u) << c.name << ": only the sentinel is dispatched";
        EXPECT_EQ(log.count(c.line), 1) << c.name;
    }
    // Not even the local control with command 90 reached the hook, since it failed validation
    // first.
    EXPECT_EQ(localCommands, 0);
}

TEST_F(TUDPMessageServerTest, InvalidTypeLineIsGeneralLevel)
{
    InstallAllHandlers();
    LogCapture log;
    Deliver(UnitMessage(TypeNumber(MessageType::SystemStatusRequest), 28));
    ASSERT_TRUE(DeliverSentinelAndWait());
    // The leading 1 is the log level the line must carry.
    EXPECT_TRUE(
        log.contains(1, QStringLiteral("UDPMessages : ProcessMessage : Invalid message type processed, Type = 11")));
}

TEST_F(TUDPMessageServerTest, DatagramOf2499BytesIsProcessed)
{
    InstallAllHandlers();
    QByteArray reply = UnitMessage(TypeNumber(MessageType::MCIReply), 2499 - 4);
    // "DONE" over the zero body leaves zeros behind it, so the reply text is terminated; length
    // 2495 plus 4 gives the 2499 bytes.
    reply.replace(28, 4, QByteArray("DONE"));
    ASSERT_EQ(reply.size(), 2499);
    Deliver(reply);
    ASSERT_TRUE(WaitFor([&] { return !m_dispatched.empty(); }));
    EXPECT_EQ(m_dispatched.front().slot, TUDPMessageServer::MCIReplySlot);
    EXPECT_EQ(m_dispatched.front().length, 2495u);
}

TEST_F(TUDPMessageServerTest, HandlerKeepsItsMessageThroughANestedEventLoop)
{
    // A handler that shows a dialog runs a nested event loop in which datagrams of the other socket
    // (the broadcaster's) are read.
    const quint16 broadcastPort = FreeUdpPort();
    // Gives the server a second receiving port, the other socket whose datagram the nested loop
    // reads.
    m_server.SetLocalBroadcastPort(broadcastPort);
    std::vector<quint32> words;
    m_server.Handlers[TUDPMessageServer::ImageControlReplySlot] = [&](QObject*, int, const Wire::MessageView& message,
                                                                      const QString&) {
        const quint32 word = message.u32(28);
        words.push_back(word);
        if (word == 1) {
            // The second reply goes to the other socket and is dispatched while this handler is
            // still running inside WaitFor.
            m_unit.writeDatagram(UnitMessage(TypeNumber(MessageType::ImageControlReply), 28, 2),
                                 QHostAddress::LocalHost, broadcastPort);
            EXPECT_TRUE(WaitFor([&] { return words.size() == 2; }));
            // After the nested dispatch the view must still show the first message, not the bytes
            // read for the second.
            EXPECT_EQ(message.u32(28), 1u);
            EXPECT_EQ(message.type(), TypeNumber(MessageType::ImageControlReply));
        }
    };
    Deliver(UnitMessage(TypeNumber(MessageType::ImageControlReply), 28, 1));
    ASSERT_TRUE(WaitFor([&] { return words.size() == 2; }));
    EXPECT_EQ(words, (std::vector<quint32>{1, 2}));
}

TEST_F(TUDPMessageServerTest, HelloRequestIsDroppedSilently)
{
    InstallAllHandlers();
    LogCapture log;
    // Unlike SystemStatusRequest, a HelloRequest neither reaches a handler nor writes the invalid
    // type line.
    Deliver(UnitMessage(TypeNumber(MessageType::HelloRequest), 28, 8234));
    ASSERT_TRUE(DeliverSentinelAndWait());
    EXPECT_EQ(m_dispatched.size(), 1u);
    EXPECT_FALSE(log.anyStartsWith(QStringLiteral("UDPMessages : ProcessMessage : Invalid message type")));
}

TEST_F(TUDPMessageServerTest, EmptySlotWritesHandlerNotDefined)
{
    InstallAllHandlers();
    // With its slot emptied, the status message is logged as having no handler and dispatched
    // nowhere else.
    m_server.Handlers[TUDPMessageServer::SystemStatusSlot] = nullptr;
    LogCapture log;
    Deliver(UnitMessage(TypeNumber(MessageType::SystemStatus), 564, 4));
    ASSERT_TRUE(DeliverSentinelAndWait());
    EXPECT_EQ(m_dispatched.size(), 1u);
    EXPECT_EQ(log.count(QStringLiteral("Handler not defined")), 1);
}

TEST_F(TUDPMessageServerTest, BroadcastWithoutLocalPortIsRefused)
{
    // LocalBroadcastPort is still 0 after Initialise, so both broadcast forms of the destination
    // are refused with one message box each.
    const QByteArray hello = Messages::BuildHelloRequest(0, {1234});
    // Refused before anything is sent: no datagram leaves for either broadcast name.
    m_server.Send(TUDPMessageServer::BroadcastName, hello);
    m_server.Send(TUDPMessageServer::BroadcastDottedAddress, hello);
    EXPECT_EQ(m_messageBoxes, QStringList(2, QStringLiteral("Local Broadcast Base Port not set")));
}

TEST_F(TUDPMessageServerTest, MessageBoxTextIsLoggedWithoutHook)
{
    // Without a hook the message box text goes to the log instead.
    m_server.OnMessageBox = nullptr;
    LogCapture log;
    m_server.Send(QStringLiteral("BROADCAST"), Messages::BuildHelloRequest(0, {1234}));
    EXPECT_TRUE(log.contains(QStringLiteral("Local Broadcast Base Port not set")));
}

TEST_F(TUDPMessageServerTest, DiscoveryBroadcastsAndHearsTheAnswer)
{
    // The unit hears discovery on its port; the answer goes to the port the request carries.
    QUdpSocket unitDiscovery;
    ASSERT_TRUE(unitDiscovery.bind(QHostAddress::AnyIPv4, 0, QAbstractSocket::ShareAddress));
    TUDPMessageServer server(&m_owner);
    // The unit port is the discovery socket's port, so the broadcast to it is heard there.
    server.Initialise(unitDiscovery.localPort());
    std::vector<QByteArray> hellos;
    server.Handlers[TUDPMessageServer::HelloSlot] = [&](QObject*, int transport, const Wire::MessageView& message,
                                                        const QString&) {
        EXPECT_EQ(transport, 2);
        hellos.push_back(message.text(52, 32));
    };
    const quint16 answerPort = FreeUdpPort();
    // Also records answerPort as the local broadcast port, where the server then receives the
    // answer.
    server.SendUDPHelloRequest(answerPort);
    EXPECT_EQ(server.LocalBroadcastPort(), answerPort);

    ASSERT_TRUE(WaitFor([&] { return unitDiscovery.hasPendingDatagrams(); }));
    QByteArray request(int(unitDiscovery.pendingDatagramSize()), '\0');
    QHostAddress from;
    unitDiscovery.readDatagram(request.data(), request.size(), &from);
    // The request is a 32-byte HelloRequest with 0 at offset 8 and the answer port as its one body
    // word.
    ASSERT_EQ(request.size(), 32);
    EXPECT_EQ(Wire::ReadBE32(request, 24), TypeNumber(MessageType::HelloRequest));
    EXPECT_EQ(Wire::ReadBE32(request, 8), 0u);
    EXPECT_EQ(Wire::ReadBE32(request, 28), answerPort);

    Messages::Hello hello;
    hello.address = "127.0.0.2";
    hello.name = "Yard";
    unitDiscovery.writeDatagram(Messages::BuildHello(0, hello), QHostAddress::LocalHost, answerPort);
    ASSERT_TRUE(WaitFor([&] { return !hellos.empty(); }));
    // The handler read the name as text of width 32 at offset 52.
    EXPECT_EQ(hellos, std::vector<QByteArray>{"Yard"});
}

TEST_F(TUDPMessageServerTest, RequestsGoToTheUnitPortAndChannelCloseNeedsAChannel)
{
    QUdpSocket unit;
    ASSERT_TRUE(unit.bind(QHostAddress::LocalHost, 0));
    TUDPMessageServer server(&m_owner);
    server.Initialise(unit.localPort());
    LogCapture log;

    // With channel 0 no ChannelClose is sent, so only the two requests for channel 9 arrive, in
    // sending order.
    server.SendChannelClose(QStringLiteral("127.0.0.1"), 0, {0});
    server.SendEventFilterRequest(QStringLiteral("127.0.0.1"), 9, {});
    server.SendChannelClose(QStringLiteral("127.0.0.1"), 9, {1});

    std::vector<quint32> types;
    ASSERT_TRUE(WaitFor([&] {
        // Both datagrams may be pending at one check, so each pass drains the socket.
        while (unit.hasPendingDatagrams()) {
            QByteArray datagram(int(unit.pendingDatagramSize()), '\0');
            unit.readDatagram(datagram.data(), datagram.size());
            EXPECT_EQ(Wire::ReadBE32(datagram, 8), 9u);
            // The length field counts the bytes behind it, 4 fewer than the datagram holds.
            EXPECT_EQ(qint64(Wire::ReadBE32(datagram, 4)) + 4, datagram.size());
            types.push_back(Wire::ReadBE32(datagram, 24));
        }
        return types.size() >= 2;
    }));
    EXPECT_EQ(types, (std::vector<quint32>{TypeNumber(MessageType::EventFilterRequest),
                                           TypeNumber(MessageType::ChannelClose)}));
    EXPECT_TRUE(log.contains(QStringLiteral("TUDPMessageServer::SendUDPEventFilterRequest : Sending Filter "
                                            "Request#########################################")));
}

TEST_F(TUDPMessageServerTest, LocalControlFromLoopbackReachesTheHook)
{
    InstallAllHandlers();
    struct Command
    {
        quint32 command;
        QByteArray argument;
        QHostAddress sender;
    };
    std::vector<Command> commands;
    m_server.OnLocalCommand = [&](quint32 command, QByteArray argument, QHostAddress sender) {
        commands.push_back({command, argument, sender});
    };
    LogCapture log;
    Deliver(LocalControl(2, "127.0.0.3"));
    Deliver(LocalControl(8, "12", false)); // no NUL: the argument ends with the datagram
    Deliver(LocalControl(7, {}));
    // Once the sentinel is dispatched, all three commands have been handled.
    ASSERT_TRUE(DeliverSentinelAndWait());
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].command, 2u);
    EXPECT_EQ(commands[0].argument, QByteArray("127.0.0.3"));
    EXPECT_EQ(commands[0].sender, QHostAddress(QHostAddress::LocalHost));
    EXPECT_EQ(commands[1].command, 8u);
    EXPECT_EQ(commands[1].argument, QByteArray("12"));
    EXPECT_EQ(commands[2].command, 7u);
    EXPECT_TRUE(commands[2].argument.isEmpty());
    EXPECT_EQ(m_dispatched.size(), 1u); // never dispatched as unit messages
    // Each local control still writes the magic line once, although it is then obeyed.
    EXPECT_EQ(log.count(QStringLiteral("TUDPMessageServer::HandleMessageFailure : magic number incorrect")), 3);
}

TEST_F(TUDPMessageServerTest, LocalControlFromAnotherHostIsLoggedAndDropped)
{
    int commands = 0;
    m_server.OnLocalCommand = [&](quint32, QByteArray, QHostAddress) {
        ++commands;
    };
    LogCapture log;
    const QByteArray datagram = LocalControl(1, {});
    // Called directly so the sender address can be one that is not loopback; the result is
    // LocalControlDatagram either way, but only the loopback sender reaches the hook.
    EXPECT_EQ(m_server.ValidateMessage(datagram, QHostAddress(QStringLiteral("192.168.7.9")), m_unit.localPort()),
              Wire::LocalControlDatagram);
    EXPECT_EQ(commands, 0);
    EXPECT_TRUE(log.contains(QStringLiteral("TUDPMessageServer : Local control message from 192.168.7.9 ignored")));
    // From the loopback socket of this test (this user's): obeyed.
    EXPECT_EQ(m_server.ValidateMessage(datagram, QHostAddress(QStringLiteral("127.0.0.1")), m_unit.localPort()),
              Wire::LocalControlDatagram);
    EXPECT_EQ(commands, 1);
}

TEST_F(TUDPMessageServerTest, BasePortIsSharedWithAUnitOnAnotherLoopbackAddress)
{
    // A unit on 127.0.0.2 and a viewer whose base port has the same number coexist.
    QUdpSocket unit;
    // SharedUdpPort::Bind lets this port number be bound again by the server on another address.
    ASSERT_TRUE(SharedUdpPort::Bind(unit, QHostAddress(QStringLiteral("127.0.0.2")), 0));
    TUDPMessageServer server(&m_owner);
    // The second argument is the base port, here the same number as the unit's port on 127.0.0.2.
    server.Initialise(unit.localPort(), unit.localPort());
    ASSERT_EQ(server.BasePort(), unit.localPort());
    std::vector<QString> addresses;
    server.Handlers[TUDPMessageServer::RelayReplySlot] = [&](QObject*, int, const Wire::MessageView&,
                                                             const QString& address) {
        addresses.push_back(address);
    };

    // Requests reach the unit, the unit's replies reach the viewer.
    server.SendRelayRequest(QStringLiteral("127.0.0.2"), 4);
    ASSERT_TRUE(WaitFor([&] { return unit.hasPendingDatagrams(); }));
    QByteArray request(int(unit.pendingDatagramSize()), '\0');
    unit.readDatagram(request.data(), request.size());
    EXPECT_EQ(Wire::ReadBE32(request, 24), TypeNumber(MessageType::RelayRequest));
    unit.writeDatagram(UnitMessage(TypeNumber(MessageType::RelayReply), 28), QHostAddress::LocalHost,
                       server.BasePort());
    ASSERT_TRUE(WaitFor([&] { return !addresses.empty(); }));
    EXPECT_EQ(addresses.front(), QStringLiteral("127.0.0.2"));
}

} // namespace
