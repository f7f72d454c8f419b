/*
 * Starts a unit process with a trace file, talks to it, then checks the JSON-lines trace it wrote.
 * The first test logs in, asks for live images, and sends two UDP status requests with a junk
 * datagram between them. It then looks up trace lines by direction and name and compares the
 * decoded header and field values with what was sent. The second test checks three things: the
 * file has mode 0600 even over an older world-readable file, and neither the login answer nor the
 * encoded password appears in it. The third runs TraceDecoder directly on built admin messages.
 * The helpers return empty results instead of failing, so a missing line shows up as a failed
 * expectation.
 */
#include "protocol/AdminMessages.h"
#include "protocol/LoginDigest.h"
#include "protocol/SessionMessages.h"
#include "protocol/StatusMessages.h"
#include "protocol/TraceDecoder.h"
#include "tests/support/RunningUnit.h"
#include "tests/support/UnitTestClient.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Reads the trace as one JSON object per line. A file that cannot be opened gives an empty list,
// so later lookups return null and the assertions report it. A line that does not parse is
// reported and still appended as an empty object.
QList<QJsonObject> ReadTrace(const QString& path)
{
    QFile file(path);
    QList<QJsonObject> lines;
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.constData();
        lines << doc.object();
    }
    return lines;
}

// Returns the first line whose "dir" and "name" both match, or null. The pointer refers into
// `lines`, so it is valid only while that list lives unchanged.
const QJsonObject* Find(const QList<QJsonObject>& lines, const QString& dir, const QString& name)
{
    for (const QJsonObject& line : lines) {
        if (line.value(QStringLiteral("dir")).toString() == dir &&
            line.value(QStringLiteral("name")).toString() == name)
            return &line;
    }
    return nullptr;
}

// Returns the "fields" object of a trace line, or an empty object for null. Chained lookups on a
// message that was never traced then give default values, and the expectation fails without
// dereferencing null.
QJsonObject Fields(const QJsonObject* line)
{
    return line ? line->value(QStringLiteral("fields")).toObject() : QJsonObject();
}

} // namespace

TEST(UnitTrace, EveryMessageInAndOutIsDecodedFieldByField)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("trace.jsonl"));
    // The camera count given here is what the traced connect reply and the length of the status
    // titles array are later checked against.
    RunningUnit unit(QStringList{QStringLiteral("--user"), QStringLiteral("u:p"), QStringLiteral("--trace"), path,
                                 QStringLiteral("--cameras"), QStringLiteral("2"), QStringLiteral("--status-period"),
                                 QStringLiteral("0")});
    ASSERT_TRUE(unit.ok());
    UnitTestClient client;
    UdpTestPeer udp;
    ASSERT_TRUE(client.connectTo(unit.address(), unit.port()));
    // The UDP port passed with the login is expected back as the udp_port field of the traced
    // Connect.
    ASSERT_TRUE(client.login("u", "p", udp.port()).has_value());
    // Camera mask 0x2 and resolution 1 are what the traced LiveRequest must show, the mask as a
    // zero-padded hex string.
    client.send(Messages::BuildLiveRequest(client.channelId(), {0x2, 1}));
    ASSERT_TRUE(client.waitFor(6).has_value());
    udp.send(Messages::BuildSystemStatusRequest(client.channelId(), {}), unit.address(), unit.port());
    ASSERT_TRUE(udp.waitFor(12).has_value());
    // The junk datagram must appear in the trace as an inbound line named "malformed".
    udp.send(QByteArray("junk"), unit.address(), unit.port());
    // The unit handles its datagrams in order: once the next request is answered, the junk is traced.
    udp.send(Messages::BuildSystemStatusRequest(client.channelId(), {}), unit.address(), unit.port());
    ASSERT_TRUE(udp.waitFor(12).has_value());

    // The trace is read only after the last UDP reply, relying on the in-order handling noted
    // above so that every earlier message is already traced.
    const QList<QJsonObject> lines = ReadTrace(path);
    // Find returns the earliest match, so this checks the first Connect of the login, whose header
    // channel id and UDP port are compared.
    const QJsonObject* connect = Find(lines, QStringLiteral("in"), QStringLiteral("Connect"));
    ASSERT_NE(connect, nullptr);
    EXPECT_EQ(connect->value(QStringLiteral("channel")).toString(), QStringLiteral("video"));
    EXPECT_EQ(connect->value(QStringLiteral("unit")).toString(), QStringLiteral("127.0.0.2"));
    EXPECT_EQ(connect->value(QStringLiteral("header")).toObject().value(QStringLiteral("channel_id")).toInteger(),
              0xFFFFFFFE);
    EXPECT_EQ(Fields(connect).value(QStringLiteral("udp_port")).toInteger(), udp.port());

    const QJsonObject reject = Fields(Find(lines, QStringLiteral("out"), QStringLiteral("ConnectReject")));
    // The reject that opens the login is expected with reason 2 and a challenge traced as a
    // 12-character string.
    EXPECT_EQ(reject.value(QStringLiteral("reason")).toInteger(), 2);
    EXPECT_EQ(reject.value(QStringLiteral("challenge")).toString().size(), 12);

    const QJsonObject reply = Fields(Find(lines, QStringLiteral("out"), QStringLiteral("FeatureConnectReply")));
    EXPECT_EQ(reply.value(QStringLiteral("cameras")).toInteger(), 2);
    EXPECT_EQ(reply.value(QStringLiteral("rights")).toString(), QStringLiteral("111111111111"));

    const QJsonObject live = Fields(Find(lines, QStringLiteral("in"), QStringLiteral("LiveRequest")));
    // The mask 0x2 sent above appears as "0x00000002": eight hex digits, zero-padded.
    EXPECT_EQ(live.value(QStringLiteral("cameras")).toString(), QStringLiteral("0x00000002"));
    EXPECT_EQ(live.value(QStringLiteral("resolution")).toInteger(), 1);

    const QJsonObject image = Fields(Find(lines, QStringLiteral("out"), QStringLiteral("Image")));
    // The mask 0x2 is expected to yield images from camera 2, traced with that camera's title.
    EXPECT_EQ(image.value(QStringLiteral("camera")).toInt(), 2);
    EXPECT_EQ(image.value(QStringLiteral("title")).toString(), QStringLiteral("Camera 2"));

    const QJsonObject* status = Find(lines, QStringLiteral("out"), QStringLiteral("SystemStatus"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->value(QStringLiteral("channel")).toString(), QStringLiteral("udp"));
    EXPECT_EQ(status->value(QStringLiteral("peer")).toString(), QStringLiteral("127.0.0.1:%1").arg(udp.port()));
    // One title per configured camera, so two here.
    EXPECT_EQ(Fields(status).value(QStringLiteral("titles")).toArray().size(), 2);

    EXPECT_NE(Find(lines, QStringLiteral("in"), QStringLiteral("malformed")), nullptr);
}

TEST(UnitTrace, FileIsTheOwnersAloneAndHoldsNoLoginAnswerNorEncodedPassword)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("trace.jsonl"));
    // A trace left from before, readable by everyone: replaced, not reused with its mode.
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old\n");
        ASSERT_TRUE(old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                       QFileDevice::ReadOther));
    }
    // The user must change the password at login, so both a digest answer and an encoded new
    // password pass through the trace.
    RunningUnit unit(QStringList{QStringLiteral("--user"), QStringLiteral("carol:first"),
                                 QStringLiteral("--must-change-password"), QStringLiteral("carol"),
                                 QStringLiteral("--trace"), path});
    ASSERT_TRUE(unit.ok());
    struct stat status = {};
    ASSERT_EQ(::stat(path.toLocal8Bit().constData(), &status), 0);
    // Only the permission bits are compared: the owner may read and write, group and others get
    // nothing.
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    UnitTestClient client;
    ASSERT_TRUE(client.connectTo(unit.address(), unit.port()));
    // The login by hand, so that the answer the trace must not hold is the one actually sent.
    client.send(Messages::BuildConnect(Messages::FreshConnectChannelId, {}));
    const auto challenge = client.waitFor(2);
    ASSERT_TRUE(challenge.has_value());
    const Messages::ConnectReject reject =
        Messages::ReadConnectReject(Wire::MessageView(*challenge, Wire::ByteOrder::Wire));
    // The answer is built from the challenge, digest parameter and version in the first reject and
    // kept as raw bytes, so the file can be searched for it verbatim.
    Messages::Connect access;
    access.userName = "carol";
    access.response = LoginDigest::MakeDigestResponse("carol", "first", reject.digestParameter, reject.challenge,
                                                      reject.applicationVersion);
    const QByteArray response = access.response;
    client.send(Messages::BuildConnect(0, access));
    const auto changeRequired = client.waitFor(2);
    ASSERT_TRUE(changeRequired.has_value());
    // Reason 6 here is the reject the required password change brings, which the next message
    // answers.
    ASSERT_EQ(Messages::ReadConnectReject(Wire::MessageView(*changeRequired, Wire::ByteOrder::Wire)).reason, 6u);
    // The new password is encoded with the first reject's challenge; only its raw bytes matter,
    // since the file must not contain them.
    const QByteArray encoded = LoginDigest::EncodePassword("carol", "second", reject.challenge, 0x202002);
    client.send(Messages::BuildPasswordChange(0, {encoded}));
    // The file is read only after the unit has answered the password change.
    ASSERT_TRUE(client.waitFor(66).has_value());

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Content not starting with the old line shows the earlier file was replaced or truncated.
    EXPECT_FALSE(text.startsWith("old"));
    EXPECT_FALSE(text.contains(response));
    EXPECT_FALSE(text.contains(encoded));
    const QList<QJsonObject> lines = ReadTrace(path);
    // Collects the fields of every line named Connect, in file order, whatever its direction.
    const QList<QJsonObject> connects = [&] {
        QList<QJsonObject> found;
        for (const QJsonObject& line : lines)
            if (line.value(QStringLiteral("name")).toString() == QStringLiteral("Connect"))
                found << Fields(&line);
        return found;
    }();
    // Exactly two Connects: the bare first one, traced with an empty response, and the one
    // carrying the answer.
    ASSERT_EQ(connects.size(), 2);
    EXPECT_EQ(connects.at(0).value(QStringLiteral("response")).toString(), QString()) << "no answer to hide";
    EXPECT_EQ(connects.at(1).value(QStringLiteral("response")).toString(), QStringLiteral("redacted"));
    EXPECT_EQ(connects.at(1).value(QStringLiteral("user")).toString(), QStringLiteral("carol"));
    EXPECT_EQ(Fields(Find(lines, QStringLiteral("in"), QStringLiteral("PasswordChange")))
                  .value(QStringLiteral("encoded_password"))
                  .toString(),
              QStringLiteral("redacted"));
}

// Decodes built messages directly, without a running unit, for each message type that carries an
// encoded password.
TEST(UnitTrace, AdministeredPasswordsAreRedacted)
{
    // A recognisable 32-byte value, so its raw or hex form can be searched for in the JSON.
    const QByteArray encoded = "0123456789abcdef0123456789abcdef";
    struct Case
    {
        const char* name;
        QByteArray wire;
    };
    // Each message is built for channel 7 with the same encoded password, and the decoded name
    // must match the case's name.
    const Case cases[] = {
        {"AddUserRequest", Messages::BuildAddUserRequest(7, {"dave", encoded, {}})},
        {"ChangePasswordRequest", Messages::BuildChangePasswordRequest(7, {"dave", encoded, 1})},
        {"ChangeOwnPasswordRequest", Messages::BuildChangeOwnPasswordRequest(7, {encoded})},
        {"PasswordChange", Messages::BuildPasswordChange(7, {encoded})},
    };
    for (const Case& c : cases) {
        const QJsonObject decoded = TraceDecoder::Decode(c.wire);
        EXPECT_EQ(decoded.value(QStringLiteral("name")).toString(), QString::fromLatin1(c.name));
        EXPECT_EQ(decoded.value(QStringLiteral("fields")).toObject().value(QStringLiteral("encoded_password")),
                  QStringLiteral("redacted"))
            << c.name;
        // The serialized JSON is searched both for the raw bytes and for the first 16 hex digits
        // (the first 8 bytes in hex), so neither plain nor hex-encoded output may leak the
        // password.
        const QByteArray json = QJsonDocument(decoded).toJson();
        EXPECT_FALSE(json.contains(encoded)) << c.name;
        EXPECT_FALSE(json.contains(encoded.toHex().left(16))) << c.name;
    }
}
