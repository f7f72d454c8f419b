/*
 * Checks the unit's data channel, a login in ConnectModes::Data that answers a DataRequest range
 * with Data messages of recorded pictures, ended by one NoData with an end status. The tests cover
 * the order and content of an export, and byte-for-byte repeats compared with playback. They also
 * cover refused and empty ranges, AbortData over UDP, pacing at the recording's rate with a pace
 * Nudge, the trace log, and holding back when the viewer stops reading. DataChannel wraps the
 * login, the request and collection up to the NoData. Request times are whole seconds of the
 * unit's clock taken from NowSeconds.
 */
#include "protocol/ConnectModes.h"
#include "protocol/DataChannelPace.h"
#include "protocol/ImageRecord.h"
#include "protocol/SessionMessages.h"
#include "protocol/StatusMessages.h"
#include "tests/support/RunningUnit.h"
#include "tests/support/UnitTestClient.h"
#include "tests/support/WaitFor.h"
#include "unit/UnitServer.h"
#include "unit/UnitState.h"
#include "unit/VideoSession.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr quint32 ImageType = 6;
constexpr quint32 NudgeType = 7;
constexpr quint32 DataType = 48;
constexpr quint32 NoDataType = 49;

Wire::MessageView View(const QByteArray& bytes)
{
    return Wire::MessageView(bytes, Wire::ByteOrder::Wire);
}

QByteArray PayloadOf(const QByteArray& data)
{
    return Messages::ReadData(View(data)).payload;
}

ImageRecord::PictureInfo InfoOf(const QByteArray& payload)
{
    // A payload without an info block yields an all-zero info, so the camera and time checks fail
    // instead of reading an empty optional.
    return ImageRecord::ReadInfoBlock(payload).value_or(ImageRecord::PictureInfo{0, {}, 0, 0, 0, {}});
}

qint32 StatusOf(const QByteArray& noData)
{
    return qint32(Messages::ReadNoData(View(noData)).endStatus);
}

UnitClock::UnitTime At(qint32 seconds)
{
    // Request times carry only seconds, with the daylight-saving state marked unknown.
    return UnitClock::UnitTime{seconds, UnitClock::DstUnknownFlag};
}

// A data channel logged in to the unit as u/p.
struct DataChannel
{
    UnitTestClient client;

    bool open(RunningUnit& unit, const QByteArray& user = "u", const QByteArray& password = "p")
    {
        if (!client.connectTo(unit.address(), unit.port()))
            return false;
        // Port 0 is passed for UDP, and any answer except type 2 counts as logged in.
        const auto answer = client.login(user, password, 0, ConnectModes::Data);
        return answer && UnitTestClient::TypeOf(*answer) != 2;
    }
    void request(quint32 cameras, qint32 from, qint32 to)
    {
        client.send(Messages::BuildDataRequest(client.channelId(), Messages::DataRequest{At(from), At(to), cameras}));
    }
    // Everything up to and including NoData.
    std::optional<QList<QByteArray>> untilEnd(int timeoutMs = 10000)
    {
        return client.takeThrough(NoDataType, timeoutMs);
    }
};

qint32 NowSeconds(RunningUnit& unit)
{
    // Truncates the unit's millisecond clock to whole seconds, the unit of request times.
    return qint32(unit.unit().state().nowMs() / 1000);
}

} // namespace

TEST(UnitDataChannel, ExportSendsTheRecordedPicturesOfTheRangeInTimeOrderThenComplete)
{
    RunningUnit unit({"--user", "u:p", "--cameras", "4", "--fps", "10", "--export-pace", "fast"});
    ASSERT_TRUE(unit.ok()) << unit.error().toStdString();
    DataChannel data;
    ASSERT_TRUE(data.open(unit));
    // Twenty seconds back lies in the recorded past. The range from..from+2 includes both ends, so
    // it spans three seconds.
    const qint32 from = NowSeconds(unit) - 20;
    data.request(0b101, from, from + 2);
    const auto messages = data.untilEnd();
    ASSERT_TRUE(messages);
    const QList<QByteArray> pictures = UnitTestClient::OfType(*messages, DataType);
    // Three whole seconds at ten pictures a second for cameras 1 and 3, camera by camera at each moment.
    ASSERT_EQ(pictures.size(), 60);
    // At 20 pictures per second across both cameras, index i belongs to second from + i / 20 and
    // alternates camera 1 then 3. For example, i = 25 is camera 3 at from + 1.
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        const ImageRecord::PictureInfo info = InfoOf(PayloadOf(pictures[i]));
        EXPECT_EQ(info.cameraByte, i % 2 == 0 ? 1 : 3) << i;
        EXPECT_EQ(info.time.seconds, from + qint32(i / 20)) << i;
        // Every Data message carries the data channel's own id.
        EXPECT_EQ(View(pictures[i]).header().channelId, data.client.channelId());
    }
    EXPECT_EQ(StatusOf(messages->constLast()), Messages::DataEndStatus::Complete);
}

TEST(UnitDataChannel, ARecordingIsTheSameBytesExportedTwiceAndPlayedBack)
{
    RunningUnit unit({"--user", "u:p", "--cameras", "2", "--fps", "10", "--export-pace", "fast"});
    ASSERT_TRUE(unit.ok()) << unit.error().toStdString();
    const qint32 from = NowSeconds(unit) - 30;
    QList<QList<QByteArray>> exports;
    for (int i = 0; i < 2; ++i) {
        DataChannel data;
        ASSERT_TRUE(data.open(unit));
        // A one-second range of camera 2 alone gives the 10 pictures asserted below; both exports
        // must have equal payloads in equal order.
        data.request(0b10, from, from);
        const auto messages = data.untilEnd();
        ASSERT_TRUE(messages);
        QList<QByteArray> payloads;
        for (const QByteArray& m : UnitTestClient::OfType(*messages, DataType))
            payloads << PayloadOf(m);
        exports << payloads;
    }
    ASSERT_EQ(exports[0].size(), 10);
    EXPECT_EQ(exports[0], exports[1]);

    // Playback paused at the same second, one frame step forward: the picture of the second moment.
    UnitTestClient video;
    ASSERT_TRUE(video.connectTo(unit.address(), unit.port()));
    ASSERT_TRUE(video.login("u", "p"));
    video.send(Messages::BuildPlayRequest(video.channelId(), Messages::PlayRequest{0b10, 3, 1, At(from), At(from)}));
    const auto image = video.waitFor(ImageType, 5000);
    ASSERT_TRUE(image);
    // The played record must equal the export's second payload, byte for byte.
    EXPECT_EQ(Messages::ReadImage(View(*image)).record, exports[0][1]);
}

TEST(UnitDataChannel, RefusedAndEmptyExportsEndWithTheirStatus)
{
    struct Case
    {
        const char* name;
        const char* user;
        quint32 cameras;
        qint32 fromOffset; // from the unit's present time
        qint32 status;
    };
    // The first case's rights string is what yields NoExportRight. 0b10000 asks for camera 5 on a
    // 4-camera unit. A range starting 100 s ahead ends Complete with no pictures.
    const Case cases[] = {
        {"no Export right", "u:p:111111111011", 0b1, -10, Messages::DataEndStatus::NoExportRight},
        {"camera the unit lacks", "u:p", 0b10000, -10, Messages::DataEndStatus::UnknownCamera},
        {"no camera at all", "u:p", 0, -10, Messages::DataEndStatus::UnknownCamera},
        {"range not yet recorded", "u:p", 0b1, 100, Messages::DataEndStatus::Complete},
    };
    // Each case runs a new unit, since the user and its rights come from the command line.
    for (const Case& c : cases) {
        RunningUnit unit({"--user", c.user, "--cameras", "4", "--export-pace", "fast"});
        ASSERT_TRUE(unit.ok()) << unit.error().toStdString();
        DataChannel data;
        ASSERT_TRUE(data.open(unit)) << c.name;
        const qint32 from = NowSeconds(unit) + c.fromOffset;
        data.request(c.cameras, from, from + 5);
        const auto messages = data.untilEnd();
        ASSERT_TRUE(messages) << c.name;
        EXPECT_TRUE(UnitTestClient::OfType(*messages, DataType).isEmpty()) << c.name;
        EXPECT_EQ(StatusOf(messages->constLast()), c.status) << c.name;
    }
}

TEST(UnitDataChannel, AbortDataStopsTheExportAtOnce)
{
    // At recording pace, 600 seconds of four cameras is far from done when the abort arrives.
    RunningUnit unit({"--user", "u:p", "--cameras", "4", "--interval", "3", "--export-pace", "recording"});
    ASSERT_TRUE(unit.ok()) << unit.error().toStdString();
    DataChannel data;
    ASSERT_TRUE(data.open(unit));
    const qint32 from = NowSeconds(unit) - 3600;
    data.request(0b1111, from, from + 600);
    ASSERT_TRUE(data.client.waitFor(DataType, 5000));

    UdpTestPeer udp;
    // The abort comes by UDP from a separate socket and names the data channel's id, yet it ends
    // the TCP export with NoData status Aborted.
    udp.send(Messages::BuildAbortData(data.client.channelId(), {}), unit.address(), unit.port());
    const auto messages = data.untilEnd(5000);
    ASSERT_TRUE(messages);
    EXPECT_EQ(StatusOf(messages->constLast()), Messages::DataEndStatus::Aborted);
    // Nothing more of the export: up to the next keep-alive, only keep-alives come.
    data.client.clearReceived();
    // After clearReceived, everything up to the next keep-alive, within 3 s, must be free of Data.
    const auto after = data.client.takeThrough(NudgeType, 3000);
    ASSERT_TRUE(after);
    EXPECT_TRUE(UnitTestClient::OfType(*after, DataType).isEmpty());
}

TEST(UnitDataChannel, AtTheRecordingsPaceTheExportTakesItsTime)
{
    // While the same viewer watches live pictures, the export keeps to one recorded second per second.
    RunningUnit unit({"--user", "u:p", "--cameras", "1", "--fps", "10", "--interval", "3"});
    ASSERT_TRUE(unit.ok()) << unit.error().toStdString();
    UnitTestClient video;
    ASSERT_TRUE(video.connectTo(unit.address(), unit.port()));
    ASSERT_TRUE(video.login("u", "p"));
    video.send(Messages::BuildLiveRequest(video.channelId(), Messages::LiveRequest{0b1, 0}));
    ASSERT_TRUE(video.waitFor(ImageType, 5000));

    DataChannel data;
    ASSERT_TRUE(data.open(unit));
    const qint32 from = NowSeconds(unit) - 600;
    // from..from+60 includes both ends: 61 seconds at 10 pictures a second are the 610 pictures
    // counted below.
    data.request(0b1, from, from + 60);
    // A second of recording arrives in about a second: far from the 610 pictures of the range.
    // The unit says why it keeps the pace before the first picture; the keep-alive after it closes the batch.
    const auto isPace = [](const QByteArray& m) {
        // A pace nudge is a Nudge whose kind has text in DataChannelPace; ordinary keep-alives
        // have none, which is how the first batch below ends at an ordinary one.
        return UnitTestClient::TypeOf(m) == NudgeType &&
               !DataChannelPace::Text(Messages::ReadNudge(View(m)).kind).isEmpty();
    };
    const auto pace = data.client.takeThrough(isPace, 5000);
    ASSERT_TRUE(pace);
    // The pace reason must be ViewerWatchingNudge while the same user watches live on the video
    // connection.
    EXPECT_EQ(Messages::ReadNudge(View(pace->last())).kind, DataChannelPace::ViewerWatchingNudge);
    ASSERT_TRUE(data.client.waitFor(DataType, 5000));
    // The first batch runs to the next ordinary keep-alive. Fewer than 200 pictures and no NoData
    // show the export is held to the recording's pace.
    const auto firstBatch = data.client.takeThrough(
        [&](const QByteArray& m) { return UnitTestClient::TypeOf(m) == NudgeType && !isPace(m); }, 5000);
    ASSERT_TRUE(firstBatch);
    EXPECT_LT(UnitTestClient::OfType(*firstBatch, DataType).size(), 200);
    EXPECT_TRUE(UnitTestClient::OfType(*firstBatch, NoDataType).isEmpty());
}

TEST(UnitDataChannel, TraceDecodesEveryDataChannelMessage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("trace.jsonl"));
    // --trace writes one JSON line per message to a file in a QTemporaryDir, which deletes it when
    // the test ends.
    RunningUnit unit(
        {"--user", "u:p", "--cameras", "2", "--export-pace", "fast", "--trace", path.toUtf8().constData()});
    ASSERT_TRUE(unit.ok()) << unit.error().toStdString();
    DataChannel data;
    ASSERT_TRUE(data.open(unit));
    const qint32 from = NowSeconds(unit) - 60;
    data.request(0b11, from, from);
    ASSERT_TRUE(data.untilEnd());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray trace = file.readAll();
    // The camera mask 0b11 appears as 0x00000003; the names cover the request, the pictures, the
    // final NoData and the DataEnded entry.
    EXPECT_TRUE(trace.contains(R"("name":"DataRequest")"));
    EXPECT_TRUE(trace.contains(R"("cameras":"0x00000003")"));
    EXPECT_TRUE(trace.contains(R"("name":"Data")"));
    EXPECT_TRUE(trace.contains(R"("payload_size")"));
    EXPECT_TRUE(trace.contains(R"("name":"NoData")"));
    EXPECT_TRUE(trace.contains(R"("status":0)"));
    EXPECT_TRUE(trace.contains(R"("name":"DataEnded")"));
}

TEST(UnitDataChannel, AViewerThatStopsReadingHoldsTheExportBackInsteadOfQueuingWithoutBound)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("trace.jsonl"));
    // Sixteen cameras at recording pace over 600 seconds give far more data than socket buffers
    // hold once the viewer stops reading.
    RunningUnit unit({"--user", "u:p", "--cameras", "16", "--interval", "3", "--export-pace", "recording", "--trace",
                      path.toUtf8().constData()});
    ASSERT_TRUE(unit.ok()) << unit.error().toStdString();
    DataChannel data;
    ASSERT_TRUE(data.open(unit));
    // Reading stops before the request, so all output backs up into the unit's queue.
    data.client.stopReading();
    const qint32 from = NowSeconds(unit) - 3600;
    data.request(0xFFFF, from, from + 600);
    VideoSession* session = nullptr;
    // Waits up to 15 s for a data-channel session with at least 1 MiB queued, and keeps a pointer
    // to it for the final size check.
    ASSERT_TRUE(WaitFor(
        [&] {
            for (VideoSession* s : unit.unit().sessions())
                if (s->isDataChannel() && s->queuedBytes() >= 1024 * 1024)
                    session = s;
            return session != nullptr;
        },
        15000));
    // Messages of that name the unit has sent so far, by its trace.
    const auto count = [&](const char* name) {
        QFile file(path);
        qsizetype n = 0;
        if (!file.open(QIODevice::ReadOnly))
            return n;
        // The closing quote keeps "Data" from matching names that only start with it, such as
        // DataEnded; only lines marked outgoing count.
        const QByteArray wanted = QByteArray(R"("name":")") + name + '"';
        while (!file.atEnd()) {
            const QByteArray line = file.readLine();
            if (line.contains(R"("dir":"out")") && line.contains(wanted))
                ++n;
        }
        return n;
    };
    // The system's socket buffers take what they can in the first keep-alive periods (more of them on a
    // slow run); from then on, two keep-alives later (one a second), no more pictures have been queued.
    const auto afterTwoKeepAlives = [&] {
        // Measures one period as two more Nudge lines in the trace, waiting up to 10 s for them.
        const qsizetype before = count("Nudge");
        return WaitFor([&] { return count("Nudge") >= before + 2; }, 10000);
    };
    bool stopped = false;
    // Up to 10 rounds of two keep-alives each; the export counts as stopped once a round adds no
    // Data line.
    for (int round = 0; round < 10 && !stopped; ++round) {
        const qsizetype sentBefore = count("Data");
        ASSERT_TRUE(afterTwoKeepAlives());
        stopped = count("Data") == sentBefore;
    }
    EXPECT_TRUE(stopped) << "the unit kept sending to a viewer that does not read";
    // The queue must stay under 1 MiB + 64 KiB = 1,114,112 bytes, so the unit stops adding to it
    // near the 1 MiB it was first seen to hold.
    EXPECT_LT(session->queuedBytes(), 1024 * 1024 + 64 * 1024);
}
