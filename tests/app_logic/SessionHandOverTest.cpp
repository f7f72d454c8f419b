/*
 * Checks the change-session hand-over between running viewers. A SessionRequest is packed into a
 * fixed 328-byte message with a big-endian 28-byte header and a host-order body. It is read back
 * from a Wire::MessageView in either header order, with texts and camera bounded. A received
 * request is then merged into the current one according to its mode. Around that, the tests cover
 * which senders are accepted, how other running viewers are found from window titles and given a
 * port, and when a start should be handed over.
 */
#include "session/SessionHandOver.h"

#include "protocol/Wire.h"

#include <QtEndian>
#include <gtest/gtest.h>

namespace {

using namespace SessionHandOver;

// A request with every text field filled in goto mode, used as the message source throughout; its
// "secret" is also what the log test looks for.
SessionRequest GotoRequest()
{
    SessionRequest r;
    r.address = QStringLiteral("127.0.0.2");
    r.camera = 3;
    r.mode = SessionRequest::ConnectModeGoto;
    r.gotoTime = QStringLiteral("10:20:30");
    r.gotoDate = QStringLiteral("15/03/04");
    r.userName = QStringLiteral("admin");
    r.password = QStringLiteral("secret");
    r.customCaption = QStringLiteral("Tills");
    r.customAction = QStringLiteral("Till Monitor");
    return r;
}

// The message as a receiving viewer's handler sees it: header converted to host order, body untouched.
QByteArray WithHeaderInHostOrder(QByteArray message)
{
    // The header is 7 words of 4 bytes, bytes 0 to 27. Each word is read big-endian and written
    // back in host order, and the body from byte 28 on is left alone.
    for (int word = 0; word < 7; ++word)
        Wire::WriteHost32(message, 4 * word, Wire::ReadBE32(message, 4 * word));
    return message;
}

TEST(SessionHandOver, MessageLayoutHeaderBigEndianBodyHostOrder)
{
    const QByteArray message = BuildChangeSessionRequest(GotoRequest());
    // The size is 328 bytes whatever the texts, since every field is fixed in size; the header's
    // length of 324 is 4 less than the whole.
    ASSERT_EQ(message.size(), 328);
    const Wire::MessageHeader header = Wire::ReadHeader(message, Wire::ByteOrder::Wire);
    EXPECT_EQ(header.magic, 0xFACED0FFu);
    EXPECT_EQ(header.length, 324u);
    EXPECT_EQ(header.channelId, 0xFFFFFFFFu);
    EXPECT_EQ(header.sequence, 0u);
    EXPECT_EQ(header.version, 1u);
    EXPECT_EQ(header.check, 0u);
    EXPECT_EQ(header.type, 46u);
    // Body integers lie in the host's order: on this little-endian host camera 3 is 03 00 00 00.
    EXPECT_EQ(qFromUnaligned<quint32>(message.constData() + 60), 3u);
    // The mode at byte 64 is signed, and goto is -2.
    EXPECT_EQ(qint32(qFromUnaligned<quint32>(message.constData() + 64)), -2);
    EXPECT_EQ(qFromUnaligned<quint32>(message.constData() + 100), 0u);
    // Text fields are the address at byte 28 (32 bytes), the time at 68 and date at 84 (16 bytes
    // each), then the user name, password, caption and action at 104, 136, 168 and 200 (32 bytes
    // each).
    EXPECT_EQ(Wire::ReadText(message, 28, 32), QByteArray("127.0.0.2"));
    EXPECT_EQ(Wire::ReadText(message, 68, 16), QByteArray("10:20:30"));
    EXPECT_EQ(Wire::ReadText(message, 84, 16), QByteArray("15/03/04"));
    EXPECT_EQ(Wire::ReadText(message, 104, 32), QByteArray("admin"));
    EXPECT_EQ(Wire::ReadText(message, 136, 32), QByteArray("secret"));
    EXPECT_EQ(Wire::ReadText(message, 168, 32), QByteArray("Tills"));
    EXPECT_EQ(Wire::ReadText(message, 200, 32), QByteArray("Till Monitor"));
}

TEST(SessionHandOver, RoundTripInEitherHeaderOrder)
{
    for (const qint32 mode :
         {0, 2, SessionRequest::ConnectModePlay, SessionRequest::ConnectModeGoto, SessionRequest::ConnectModeAdmin}) {
        SessionRequest sent = GotoRequest();
        sent.mode = mode;
        sent.camera = 16;
        const QByteArray wire = BuildChangeSessionRequest(sent);
        const QByteArray host = WithHeaderInHostOrder(wire);
        for (const auto& [bytes, order] :
             {std::pair{wire, Wire::ByteOrder::Wire}, std::pair{host, Wire::ByteOrder::Host}}) {
            // The same message must decode identically whether its header is still in wire order
            // or already converted to host order.
            const std::optional<SessionRequest> read = ReadChangeSessionRequest(Wire::MessageView(bytes, order));
            ASSERT_TRUE(read.has_value());
            SessionRequest expected = sent;
            EXPECT_EQ(*read, expected) << mode;
        }
    }
}

TEST(SessionHandOver, ConnectionFileStartsAlwaysGoAsGoto)
{
    SessionRequest request = GotoRequest();
    request.mode = 1;
    request.connectionFileStart = true;
    const QByteArray message = BuildChangeSessionRequest(request);
    // A request started from a connection file is sent as goto whatever mode it holds, so mode 1
    // goes out as -2.
    EXPECT_EQ(qint32(Wire::ReadHost32(message, Field::Mode)), SessionRequest::ConnectModeGoto);
}

TEST(SessionHandOver, TextsAreCutToTheirFields)
{
    SessionRequest request = GotoRequest();
    request.address = QString(40, u'a');
    request.gotoTime = QString(30, u't');
    request.userName = QString(49, u'u');
    // A multi-byte character straddling the field's end is left out whole, not split.
    request.password = QString(30, u'p') + QStringLiteral("\u00e9\u00e9");
    const QByteArray message = BuildChangeSessionRequest(request);
    ASSERT_EQ(message.size(), 328);
    // The 40-character address keeps 19, the 30-character time keeps 15 of its 16 bytes, and the
    // 49-character user name keeps 31 of 32, leaving room for a terminator each time.
    EXPECT_EQ(Wire::ReadText(message, Field::Address, 32), QByteArray(19, 'a'));
    EXPECT_EQ(Wire::ReadText(message, Field::GotoTime, 16), QByteArray(15, 't'));
    EXPECT_EQ(Wire::ReadText(message, Field::UserName, 32), QByteArray(31, 'u'));
    // 30 'p' plus two 2-byte 'é' make 34 bytes, and only 31 fit. The first 'é' would need bytes 30
    // and 31, so both are dropped and 30 bytes remain.
    EXPECT_EQ(Wire::ReadText(message, Field::Password, 32), QByteArray(30, 'p'));
    // The date field next to the time is untouched by the long time.
    EXPECT_EQ(Wire::ReadText(message, Field::GotoDate, 16), QByteArray("15/03/04"));
}

TEST(SessionHandOver, ShortOrForeignMessagesAreDropped)
{
    const QByteArray message = BuildChangeSessionRequest(GotoRequest());
    // One byte short of 328 is refused, as is a bare 28-byte header.
    EXPECT_FALSE(ReadChangeSessionRequest(Wire::MessageView(message.first(327), Wire::ByteOrder::Wire)));
    EXPECT_FALSE(ReadChangeSessionRequest(Wire::MessageView(message.first(28), Wire::ByteOrder::Wire)));
    QByteArray other = message;
    // The word at byte 24 is the header's type, and changing it from 46 to 45 makes the message
    // foreign.
    Wire::WriteBE32(other, 24, 45);
    EXPECT_FALSE(ReadChangeSessionRequest(Wire::MessageView(other, Wire::ByteOrder::Wire)));
}

TEST(SessionHandOver, ReceivedTextsAndCameraAreBounded)
{
    QByteArray message = BuildChangeSessionRequest(GotoRequest());
    // Fields filled to their last byte without a terminator.
    for (int i = 0; i < 32; ++i)
        message[Field::Address + i] = 'x';
    // Written in host order like every body integer. Like 17 below, this camera falls outside the
    // kept range, and the reader puts 1 in its place.
    Wire::WriteHost32(message, Field::Camera, 0xFFFFFFF0u);
    const std::optional<SessionRequest> read =
        ReadChangeSessionRequest(Wire::MessageView(message, Wire::ByteOrder::Wire));
    ASSERT_TRUE(read);
    // An unterminated 32-byte address is read only up to 19 characters, the same limit the writer
    // cuts to.
    EXPECT_EQ(read->address, QString(19, u'x'));
    EXPECT_EQ(read->camera, 1);
    Wire::WriteHost32(message, Field::Camera, 17);
    EXPECT_EQ(ReadChangeSessionRequest(Wire::MessageView(message, Wire::ByteOrder::Wire))->camera, 1);
}

// The viewer's present state, live with command-line credentials and a defined custom button; a
// change that is not acted on must return it unchanged.
SessionRequest Current()
{
    SessionRequest r;
    r.address = QStringLiteral("old.unit");
    r.camera = 9;
    r.mode = 1;
    r.gotoTime = QStringLiteral("01:01:01");
    r.gotoDate = QStringLiteral("01/01/01");
    r.userName = QStringLiteral("olduser");
    r.password = QStringLiteral("oldpw");
    r.commandLineCredentials = true;
    r.customCaption = QStringLiteral("Old");
    r.customAction = QStringLiteral("Old Action");
    r.customButtonDefined = true;
    return r;
}

TEST(SessionHandOver, ApplyChangeSessionByMode)
{
    struct Case
    {
        const char* title;
        qint32 mode;
        const char* user;
        const char* password;
        bool actedOn;
        bool playback;
        bool credentials;
        const char* expectedUser;
        const char* expectedTime;
    };
    // Live modes 0 to 2 keep the current time, goto takes the received time and play clears it.
    // Admin (-3), unknown modes and 3 are not acted on. A user name without a password is still
    // taken in live and play, but in goto the old user stays and commandLineCredentials drops.
    // With no user name the old user stays.
    const Case cases[] = {
        {"live", 2, "admin", "secret", true, false, true, "admin", "01:01:01"},
        {"live user without password", 0, "admin", "", true, false, true, "admin", "01:01:01"},
        {"live without user", 1, "", "", true, false, false, "olduser", "01:01:01"},
        {"goto", -2, "admin", "secret", true, true, true, "admin", "10:20:30"},
        {"goto user without password", -2, "admin", "", true, true, false, "olduser", "10:20:30"},
        {"play", -1, "admin", "", true, true, true, "admin", ""},
        {"admin is not acted on", -3, "admin", "secret", false, false, true, "olduser", "01:01:01"},
        {"unknown mode", -7, "admin", "secret", false, false, true, "olduser", "01:01:01"},
        {"resolution out of range", 3, "admin", "secret", false, false, true, "olduser", "01:01:01"},
    };
    for (const Case& c : cases) {
        SessionRequest received = GotoRequest();
        received.mode = c.mode;
        received.userName = QString::fromUtf8(c.user);
        received.password = QString::fromUtf8(c.password);
        // Current() is built afresh for each case, so no case sees another's merge.
        const ChangeSessionOutcome outcome = ApplyChangeSession(Current(), received);
        const SessionRequest& r = outcome.request;
        SCOPED_TRACE(c.title);
        EXPECT_EQ(outcome.actedOn, c.actedOn);
        if (!c.actedOn) {
            EXPECT_EQ(r, Current());
            continue;
        }
        EXPECT_EQ(outcome.playback, c.playback);
        EXPECT_EQ(r.address, QStringLiteral("127.0.0.2"));
        EXPECT_EQ(r.camera, 3);
        EXPECT_EQ(r.mode, c.mode);
        // In every acted-on case the change connects at once, and the address, camera, caption and
        // action all come from the received request.
        EXPECT_TRUE(r.autoConnect);
        EXPECT_EQ(r.commandLineCredentials, c.credentials);
        EXPECT_EQ(r.userName, QString::fromUtf8(c.expectedUser));
        EXPECT_EQ(r.gotoTime, QString::fromUtf8(c.expectedTime));
        EXPECT_EQ(r.customCaption, QStringLiteral("Tills"));
        EXPECT_EQ(r.customAction, QStringLiteral("Till Monitor"));
        EXPECT_TRUE(r.customButtonDefined);
    }
}

TEST(SessionHandOver, NoCustomCaptionUndefinesTheButton)
{
    SessionRequest received = GotoRequest();
    received.customCaption.clear();
    // An empty received caption marks the button undefined but leaves the old caption text in
    // place.
    const ChangeSessionOutcome outcome = ApplyChangeSession(Current(), received);
    EXPECT_FALSE(outcome.request.customButtonDefined);
    EXPECT_EQ(outcome.request.customCaption, QStringLiteral("Old"));
}

TEST(SessionHandOver, OnlyLoopbackSendersAreAccepted)
{
    // Accepted senders are literal loopback addresses: any 127.x.x.x, ::1 and the IPv4-mapped form
    // of 127.0.0.1. Host names such as localhost, text that only starts like a loopback address,
    // private and link-local addresses, and the empty string are all refused.
    for (const char* address : {"127.0.0.1", "127.0.0.2", "127.255.255.254", "::1", "::ffff:127.0.0.1"})
        EXPECT_TRUE(IsAcceptedSender(QString::fromUtf8(address))) << address;
    for (const char* address :
         {"192.168.1.10", "10.0.0.1", "0.0.0.0", "::ffff:10.0.0.1", "fe80::1", "", "localhost", "127.0.0.1.evil"})
        EXPECT_FALSE(IsAcceptedSender(QString::fromUtf8(address))) << address;
}

TEST(SessionHandOver, InstanceListFromTitles)
{
    // Only titles of the exact form "Vidora (NN)" with two digits count; a suffix, another program
    // or letters inside the brackets drop the title, and the numbers kept stay in title order.
    const QStringList titles{QStringLiteral("Vidora (01)"), QStringLiteral("Vidora (02)"),
                             QStringLiteral("Vidora"),      QStringLiteral("Vidora (03) - long"),
                             QStringLiteral("Other (04)"),  QStringLiteral("Vidora (ab)"),
                             QStringLiteral("Vidora (12)")};
    EXPECT_EQ(CreateInstanceList(titles),
              (QStringList{QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("12")}));
}

TEST(SessionHandOver, TargetIsTheFirstOtherInstance)
{
    const auto list = [](std::initializer_list<const char*> entries) {
        QStringList l;
        for (const char* e : entries)
            l << QString::fromUtf8(e);
        return l;
    };
    // The port is 8233 plus the first listed instance other than the caller's own. Own 2 picks 01
    // for 8234, and own 1 picks 02 for 8235. With 03 listed first, own 1 picks 03 for 8236, and
    // own 2 among 02 and 05 gets 8238.
    EXPECT_EQ(HandOverPort(list({"01", "02"}), 2), std::optional<quint16>(8234));
    EXPECT_EQ(HandOverPort(list({"01", "02"}), 1), std::optional<quint16>(8235));
    EXPECT_EQ(HandOverPort(list({"03", "01", "02"}), 1), std::optional<quint16>(8236));
    EXPECT_EQ(HandOverPort(list({"02", "05"}), 2), std::optional<quint16>(8238));
    // Alone: no hand-over at all (not to this viewer itself).
    EXPECT_EQ(HandOverPort(list({"01"}), 1), std::nullopt);
    EXPECT_EQ(HandOverPort(list({}), 1), std::nullopt);
    // Entries such as 00 and xx are passed over, so here no target is left.
    EXPECT_EQ(HandOverPort(list({"00", "xx"}), 1), std::nullopt);
}

TEST(SessionHandOver, StartChoice)
{
    // The second argument says whether another instance runs. If one does, an explicit start asks
    // first unless a connection file also carries an override, which hands over without asking. An
    // empty request starts here.
    SessionRequest none;
    SessionRequest commandLine;
    commandLine.autoConnect = true;
    commandLine.overrideSession = 1; // only a connection file's override counts
    SessionRequest file;
    file.connectionFileStart = true;
    SessionRequest silentFile = file;
    silentFile.overrideSession = 1;

    EXPECT_EQ(ChooseStart(none, true), StartChoice::StartHere);
    EXPECT_EQ(ChooseStart(commandLine, true), StartChoice::AskFirst);
    EXPECT_EQ(ChooseStart(file, true), StartChoice::AskFirst);
    EXPECT_EQ(ChooseStart(silentFile, true), StartChoice::HandOverWithoutAsking);
    // Alone, nothing is asked and nothing is handed over.
    for (const SessionRequest& request : {none, commandLine, file, silentFile})
        EXPECT_EQ(ChooseStart(request, false), StartChoice::StartHere);
}

TEST(SessionRequest, LogDescriptionNeverCarriesThePassword)
{
    // The password must never appear in the log line, while the address and user name do.
    const QString line = GotoRequest().describeForLog();
    EXPECT_FALSE(line.contains(u"secret"));
    EXPECT_TRUE(line.contains(u"127.0.0.2"));
    EXPECT_TRUE(line.contains(u"admin"));
}

} // namespace
