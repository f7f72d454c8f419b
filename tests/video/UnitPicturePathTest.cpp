// The picture path against a real vidora-unit: login on the video channel, a live request, and pictures
// that travel socket -> reassembler -> display thread -> decoder -> GUI thread into the right tiles.
#include "VideoTestSupport.h"
#include "protocol/LoginDigest.h"
#include "protocol/SessionMessages.h"
#include "tests/support/RunningUnit.h"
#include "video/TTCPClient.h"

#include <QNetworkProxy>
#include <gtest/gtest.h>
#include <set>

using namespace VideoTest;

namespace {

constexpr quint32 LoginRequired = 2;
constexpr quint32 HighResolution = 2;

// The unit's sockets would otherwise ask the system proxy configuration, whose helper threads run in
// uninstrumented libraries and only add noise under the thread sanitizer.
void NoProxies()
{
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
}

TileLayoutSnapshot Quad(QSize tileSize)
{
    TileLayoutSnapshot quad;
    quad.displayMode = 1;
    quad.tileCount = 4;
    quad.tileCameras = {1, 2, 3, 4};
    quad.tileSizes.fill(tileSize);
    return quad;
}

// Wires a client as the session controller does for a live session: fresh connect, login on the
// challenge, live request on the reply.
struct LiveSession
{
    PictureStats stats;
    TTCPClient client{nullptr, stats};
    std::optional<Messages::ConnectReject> lastReject;
    int rejects = 0;
    bool replied = false;
    std::vector<DecodedPicture> shown;

    LiveSession(const RunningUnit& unit, const QByteArray& user, const QByteArray& password, quint32 cameraMask)
    {
        client.control().address = unit.address().toString();
        client.control().port = unit.port();
        client.OnTCPConnectReject = [this, user, password](TTCPClient& sender, const QString&,
                                                           const Wire::MessageView& message) {
            lastReject = Messages::ReadConnectReject(message);
            ++rejects;
            if (lastReject->reason == LoginRequired)
                sender.AccessConnection(
                    user, LoginDigest::MakeDigestResponse(user, password, lastReject->digestParameter,
                                                          lastReject->challenge, lastReject->applicationVersion));
        };
        const auto onReply = [this, cameraMask](TTCPClient& sender, const QString&, const Wire::MessageView&) {
            replied = true;
            sender.FreshConnection = 0;
            sender.RequestLive(cameraMask, HighResolution);
        };
        client.OnTCPConnectReply = onReply;
        client.OnTCPFeatureConnectReply = onReply;
        client.OnTCPImageDisplayNudge = [](TTCPClient&, const QString&) {
        };
        client.OnTCPReportImageData = [](TTCPClient&, quint8, quint64) {
        };
        client.OnTCPNudge = [](TTCPClient&, const QString&, const Wire::MessageView&) {
        };
        QObject::connect(&client.displayThread(), &TDisplayThread::showPicture, &client,
                         [this](const DecodedPicture& picture) { shown.push_back(picture); });
    }

    std::set<int> camerasShown() const
    {
        std::set<int> cameras;
        for (const DecodedPicture& picture : shown) {
            if (!picture.image.isNull())
                cameras.insert(picture.camera);
        }
        return cameras;
    }
};

} // namespace

TEST(UnitPicturePath, LiveStreamFromTheUnitIsDecodedIntoTheRightTiles)
{
    NoProxies();
    RunningUnit unit({"--user", "viewer:secret", "--cameras", "6", "--fps", "10"});
    ASSERT_TRUE(unit.ok()) << unit.error().toStdString();
    LiveSession session(unit, "viewer", "secret", 0x3F);
    session.client.displayThread().setLayout(Quad({176, 144}));
    session.client.OpenConnection();

    ASSERT_TRUE(WaitFor([&] { return session.replied; }, 10000));
    ASSERT_TRUE(session.lastReject.has_value()); // the unit asked for a login first
    EXPECT_NE(session.client.control().channelId, 0u);
    ASSERT_TRUE(WaitFor([&] { return session.camerasShown() == std::set<int>{1, 2, 3, 4}; }, 20000));

    for (const DecodedPicture& picture : session.shown) {
        if (picture.image.isNull())
            continue;
        // Each picture only in the tile of its camera, decoded at a quarter of 704x576.
        for (int tile = 1; tile <= 16; ++tile)
            EXPECT_EQ(picture.tiles[size_t(tile - 1)], tile == picture.camera) << picture.camera << " in " << tile;
        EXPECT_EQ(picture.image.size(), QSize(176, 144));
        EXPECT_EQ(picture.details.cameraNumber, QString::number(picture.camera));
        EXPECT_FALSE(picture.jpeg.isEmpty());
    }
    // Cameras 5 and 6 stream too, and are decoded without being shown anywhere.
    EXPECT_GT(session.stats.received.load(), 0u);
    EXPECT_GE(session.stats.decoded.load(), session.shown.size());
    // Once the stream ends, every picture received has been decoded or dropped, none both.
    session.client.CloseSocket();
    EXPECT_TRUE(WaitFor(
        [&] { return session.stats.received.load() == session.stats.decoded.load() + session.stats.dropped.load(); }));
}

TEST(UnitPicturePath, WrongPasswordIsRejectedAndNoPictureArrives)
{
    NoProxies();
    RunningUnit unit({"--user", "viewer:secret", "--cameras", "2"});
    ASSERT_TRUE(unit.ok()) << unit.error().toStdString();
    LiveSession session(unit, "viewer", "wrong", 0x3);
    session.client.displayThread().setLayout(Quad({352, 288}));
    session.client.OpenConnection();

    ASSERT_TRUE(WaitFor([&] { return session.lastReject && session.lastReject->reason != LoginRequired; }, 10000));
    // Asking once more brings another reject: whatever the unit sent after the first came before it.
    const int rejected = session.rejects;
    const Messages::ConnectReject& last = *session.lastReject;
    session.client.AccessConnection("viewer", LoginDigest::MakeDigestResponse("viewer", "wrong", last.digestParameter,
                                                                              last.challenge, last.applicationVersion));
    ASSERT_TRUE(WaitFor([&] { return session.rejects > rejected; }, 10000));
    EXPECT_NE(session.lastReject->reason, LoginRequired);
    EXPECT_FALSE(session.replied);
    EXPECT_EQ(session.stats.received.load(), 0u);
}
