// vidora-unit's POS tills, the text in its pictures and its answers to POS searches.
#include "protocol/ImageRecordReader.h"
#include "protocol/SearchMessages.h"
#include "protocol/SessionMessages.h"
#include "protocol/TraceDecoder.h"
#include "tests/support/RunningUnit.h"
#include "tests/support/UnitTestClient.h"
#include "unit/PosService.h"
#include "unit/PosTill.h"
#include "unit/UnitOptions.h"
#include "unit/UnitServer.h"

#include <gtest/gtest.h>

namespace {

// Message type numbers the tests wait for: image records on the video connection, and the tick and
// the filter, lines and data replies on the UDP peer.
constexpr quint32 ImageType = 6;
constexpr quint32 PosTickType = 81;
constexpr quint32 PosFilterReplyType = 82;
constexpr quint32 PosLinesReplyType = 84;
constexpr quint32 PosDataReplyType = 86;
// A fixed present handed to PosTill, so generated receipts are reproducible from run to run.
constexpr qint32 Start = 1700000000; // 2023-11-14 22:13:20

// Wraps received bytes in the protocol's wire byte order, which every reply reader used here
// expects.
Wire::MessageView View(const QByteArray& bytes)
{
    return Wire::MessageView(bytes, Wire::ByteOrder::Wire);
}

// Only the texts of a receipt, so receipts can be compared without times or serials.
QList<QByteArray> Texts(const PosTill::Receipt& receipt)
{
    QList<QByteArray> texts;
    for (const PosTill::Line& line : receipt.lines)
        texts << line.text;
    return texts;
}

TEST(UnitPosTill, ReceiptsComeEverySlotLookLikeReceiptsAndAreTheSameForTheSameSeed)
{
    // Seed 5 with Start as the present; the receipts of till 2 over the last 600 seconds must fill
    // one slot each.
    const PosTill till(5, 4, Start);
    const QList<PosTill::Receipt> receipts = till.receiptsBetween(2, Start - 600, Start);
    ASSERT_EQ(receipts.size(), 600 / PosTill::SlotSeconds);
    int cash = 0;
    for (qsizetype i = 0; i < receipts.size(); ++i) {
        const PosTill::Receipt& r = receipts[i];
        if (i > 0) {
            EXPECT_EQ(r.start - receipts[i - 1].start, PosTill::SlotSeconds);
        }
        const QList<QByteArray> t = Texts(r);
        // The bounds allow three header lines, up to MaxItems items and six closing lines.
        ASSERT_GE(t.size(), 9);
        ASSERT_LE(t.size(), 3 + PosTill::MaxItems + 6);
        EXPECT_TRUE(t[1].startsWith("TILL 02")) << t[1].constData();
        EXPECT_TRUE(t[1].contains("CASHIER")) << t[1].constData();
        EXPECT_TRUE(t[2].contains("RCPT 02-")) << t[2].constData();
        EXPECT_TRUE(t.last().contains("THANK YOU"));
        // Subtotal, tax and total add up; cash comes with its change.
        const auto amount = [](const QByteArray& row) {
            // Reads the last space-separated token as a decimal amount rounded to whole cents, so
            // 12.34 becomes 1234 and the sums compare exactly.
            return qRound(row.mid(row.lastIndexOf(' ') + 1).toDouble() * 100);
        };
        // Index of the SUBTOTAL line; it must come after the three header lines and at least one
        // item.
        const qsizetype sub =
            std::find_if(t.begin(), t.end(), [](const QByteArray& row) { return row.startsWith("SUBTOTAL"); }) -
            t.begin();
        ASSERT_GT(sub, 3);
        EXPECT_TRUE(t[sub + 1].startsWith("TAX 7%"));
        EXPECT_TRUE(t[sub + 2].startsWith("TOTAL"));
        EXPECT_EQ(amount(t[sub]) + amount(t[sub + 1]), amount(t[sub + 2]));
        // A cash line is followed by the change, so cash - total = change; other payments skip
        // this check.
        if (t[sub + 3].startsWith("CASH")) {
            ++cash;
            EXPECT_EQ(amount(t[sub + 3]) - amount(t[sub + 2]), amount(t[sub + 4]));
        }
        // Printed two lines a second, all within the slot.
        EXPECT_EQ(r.lines.last().time - r.start, (t.size() - 1) / PosTill::LinesPerSecond);
        // With integer division, a receipt of 11 lines ends (11-1)/2 = 5 seconds after its start,
        // and its last line must still fall inside the slot.
        EXPECT_LT(r.lines.last().time, r.start + PosTill::SlotSeconds);
    }
    // Both cash and non-cash receipts must occur in the window.
    EXPECT_GT(cash, 0);
    EXPECT_LT(cash, receipts.size());

    // The same seed within the same hour gives the same text; another seed another.
    const PosTill again(5, 4, Start + 900);
    // A present 900 seconds later must give the same receipts, and seed 6 different ones.
    const PosTill other(6, 4, Start);
    const QList<PosTill::Receipt> same = again.receiptsBetween(2, Start - 600, Start);
    const QList<PosTill::Receipt> different = other.receiptsBetween(2, Start - 600, Start);
    ASSERT_EQ(same.size(), receipts.size());
    bool differs = false;
    for (qsizetype i = 0; i < receipts.size(); ++i) {
        EXPECT_EQ(Texts(same[i]), Texts(receipts[i]));
        // value(i) yields an empty receipt when the other list is shorter, which also counts as a
        // difference.
        differs = differs || Texts(different.value(i)) != Texts(receipts[i]);
    }
    EXPECT_TRUE(differs);
}

TEST(UnitPosTill, TheScreenShowsTheNewestTwentyLinesAndItsCounterFollowsEveryLine)
{
    const PosTill till(1, 2, Start);
    // The first receipt of a window starting 100 seconds back, and the screen at the moment its
    // third line prints.
    const PosTill::Receipt receipt = till.receiptsBetween(1, Start - 100, Start - 100 + PosTill::SlotSeconds).first();
    const PosTill::Line& third = receipt.lines[2];
    const PosTill::Screen screen = till.screenAt(1, third.time);
    // Slot 0 is the newest line printed by then (two lines share a second).
    const int newest = (third.time - receipt.start) * PosTill::LinesPerSecond + 1;
    EXPECT_EQ(screen.slots[0], receipt.lines[newest].text);
    // Slots run newest first, so the receipt's first line sits newest slots down, and the slot
    // after it holds the previous receipt's closing line.
    EXPECT_EQ(screen.slots[size_t(newest)], receipt.lines[0].text);
    // The older slots hold the previous receipt's lines.
    EXPECT_TRUE(screen.slots[size_t(newest + 1)].contains("THANK YOU"));
    // The counter is the newest line's serial, so the next second's lines change it.
    EXPECT_EQ(screen.counter, receipt.lines[newest].serial);
    EXPECT_NE(till.screenAt(1, third.time + 1).counter, screen.counter);
    // Between receipts the text stands still.
    const qint32 idle = receipt.lines.last().time + 1;
    EXPECT_EQ(till.screenAt(1, idle).counter, till.screenAt(1, idle + 1).counter);
    // Before the stored text begins there is nothing.
    EXPECT_EQ(till.screenAt(1, till.openingSeconds() - 100).counter, 0u);
}

TEST(UnitPosTill, ScriptedReceiptsAreReadOrRefusedAndTakeTheirSlot)
{
    // A script is camera:time:items, where time is a negative offset from the present or a compact
    // timestamp and items are comma-separated; the timestamp case must give 1699999200, 800
    // seconds before Start.
    const struct
    {
        const char* script;
        bool ok;
        int camera;
        qint32 time;
        int items;
    } cases[] = {
        {"3:-300:ZEBRA CAKE,zebra cake,MILK 1L", true, 3, Start - 300, 3},
        {"16:20231114T220000:TEA BAGS 80", true, 16, 1699999200, 1},
        {"0:-300:MILK 1L", false, 0, 0, 0},
        {"17:-300:MILK 1L", false, 0, 0, 0},
        {"3:soon:MILK 1L", false, 0, 0, 0},
        {"3:-300:", false, 0, 0, 0},
        {"3:-300", false, 0, 0, 0},
        {"3:-300:A,B,C,D,E,F,G,H,I,J,K,L,M", false, 0, 0, 0},
    };
    // Refusals cover cameras 0 and 17, a time that is not a number, an empty or missing item field
    // and thirteen items, and each error must quote the script.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        QString error;
        const auto script = PosTill::ParseScript(QString::fromLatin1(c.script), Start, &error);
        ASSERT_EQ(script.has_value(), c.ok) << error.toStdString();
        if (!script) {
            EXPECT_TRUE(error.contains(QString::fromLatin1(c.script)));
            continue;
        }
        // Items keep the count as given: ZEBRA CAKE twice, once in lower case, makes two of the
        // three entries.
        EXPECT_EQ(script->camera, c.camera);
        EXPECT_EQ(script->time, c.time);
        EXPECT_EQ(script->items.size(), c.items);
    }

    PosTill till(1, 4, Start);
    QString error;
    // The scripted receipt takes the slot at Start - 300 on camera 3 in place of a generated one.
    till.addScript(*PosTill::ParseScript(QStringLiteral("3:-300:ZEBRA CAKE,ZEBRA CAKE,MILK 1L"), Start, &error));
    // A 60-second window around Start - 300 collects the scripted receipt and its neighbours.
    const QList<PosTill::Receipt> around = till.receiptsBetween(3, Start - 330, Start - 270);
    QList<QByteArray> zebra;
    for (const PosTill::Receipt& r : around) {
        // No generated receipt prints while the scripted one does.
        if (r.start != Start - 300) {
            EXPECT_GE(qAbs(r.start - (Start - 300)), PosTill::SlotSeconds);
        }
        for (const PosTill::Line& line : r.lines)
            if (line.text.contains("ZEBRA"))
                zebra << line.text;
    }
    ASSERT_EQ(zebra.size(), 1);
    // Repeated items print as one line with their count, so the two ZEBRA CAKE entries give a
    // single 2 x line.
    EXPECT_TRUE(zebra[0].startsWith("2 x ZEBRA CAKE @")) << zebra[0].constData();
    // Only that camera's till printed it.
    EXPECT_EQ(till.search(Start - 400, Start, 0xF, "zebra", Start, 100).size(), 1);
    // Masks use bit n-1 for camera n: 0xF includes camera 3 and finds the line, while 0xB leaves
    // out bit 0x4 and finds nothing.
    EXPECT_EQ(till.search(Start - 400, Start, 0xB, "zebra", Start, 100).size(), 0);
}

TEST(UnitPosTill, ASearchFindsTheLinesOfThePeriodAndCamerasInAnyCaseOldestFirst)
{
    const PosTill till(2, 4, Start);
    // Mask 0x5 selects cameras 1 and 3; an empty text matches every line, giving the full set to
    // count TOTAL lines from.
    const QList<PosTill::Line> all = till.search(Start - 120, Start - 61, 0x5, QByteArray(), Start, 100000);
    ASSERT_FALSE(all.isEmpty());
    // Matching ignores case: total must find exactly the lines containing TOTAL in the unfiltered
    // list.
    const QList<PosTill::Line> totals = till.search(Start - 120, Start - 61, 0x5, "total", Start, 100000);
    int expected = 0;
    for (const PosTill::Line& line : all) {
        EXPECT_TRUE(line.camera == 1 || line.camera == 3);
        EXPECT_GE(line.time, Start - 120);
        EXPECT_LE(line.time, Start - 61);
        expected += line.text.contains("TOTAL") ? 1 : 0;
    }
    EXPECT_EQ(totals.size(), expected);
    // Results come oldest first.
    for (qsizetype i = 1; i < totals.size(); ++i)
        EXPECT_LE(totals[i - 1].time, totals[i].time);
    // Nothing after the present, nothing before the stored text, and no more than the limit.
    EXPECT_TRUE(till.search(Start + 1, Start + 600, 0xF, QByteArray(), Start, 100).isEmpty());
    // The second call asks only for times before the till's opening.
    EXPECT_TRUE(till.search(0, till.openingSeconds() - 1, 0xF, QByteArray(), Start, 100).isEmpty());
    // The last argument caps the result: an hour of four tills holds at least ten lines, and
    // exactly ten come back.
    EXPECT_EQ(till.search(Start - 3600, Start, 0xF, QByteArray(), Start, 10).size(), 10);
}

// A test viewer: a TCP client that logs in and takes live pictures, and a UDP peer, whose port is
// given at login, that carries the POS messages.
struct Viewer
{
    UnitTestClient video;
    UdpTestPeer udp;
    bool login(RunningUnit& unit, const QByteArray& user)
    {
        return video.connectTo(unit.address(), unit.port()) && video.login(user, "p", udp.port());
    }
    // Sends a filter request with the period converted to unit time and waits for its reply;
    // nullopt means none arrived. The default mask asks for every camera.
    std::optional<Messages::PosFilterReply> filter(RunningUnit& unit, quint32 number, const QByteArray& text,
                                                   qint32 from, qint32 to, quint32 mask = 0xFFFF)
    {
        Messages::PosFilterRequest request{number, UnitClock::TimeTToUnitTime(from), UnitClock::TimeTToUnitTime(to),
                                           mask, text};
        udp.send(Messages::BuildPosFilterRequest(video.channelId(), request), unit.address(), unit.port());
        const auto reply = udp.waitFor(PosFilterReplyType);
        if (!reply)
            return std::nullopt;
        return Messages::ReadPosFilterReply(View(*reply));
    }
    // Only sends the request; the replies are read with lines(), since a running search delays
    // them.
    void askLines(RunningUnit& unit, quint32 number, qint32 first, qint32 count)
    {
        udp.send(Messages::BuildPosLinesRequest(video.channelId(), {number, first, count}), unit.address(),
                 unit.port());
    }
    // Collects up to expected lines replies and stops at the first wait that times out, so a short
    // list shows replies missing.
    QList<Messages::PosLinesReply> lines(qsizetype expected, int timeoutMs = 5000)
    {
        QList<Messages::PosLinesReply> replies;
        for (qsizetype i = 0; i < expected; ++i) {
            const auto reply = udp.waitFor(PosLinesReplyType, timeoutMs);
            if (!reply)
                break;
            replies << Messages::ReadPosLinesReply(View(*reply));
        }
        return replies;
    }
};

// A POS unit on four cameras with a full user u, a user notext and two scripted receipts: camera 2
// at -500 with two ZEBRA items and camera 4 at -400 with one; extra arguments are appended.
QStringList PosUnit(std::initializer_list<const char*> more = {})
{
    QStringList args{QStringLiteral("--pos"), QStringLiteral("--cameras"), QStringLiteral("4"),
                     QStringLiteral("--user"), QStringLiteral("u:p"), QStringLiteral("--user"),
                     // Every right but Text.
                     QStringLiteral("notext:p:111111111110"), QStringLiteral("--pos-receipt"),
                     QStringLiteral("2:-500:ZEBRA CAKE,MILK 1L,ZEBRA STRIPES"), QStringLiteral("--pos-receipt"),
                     QStringLiteral("4:-400:ZEBRA CAKE")};
    for (const char* a : more)
        args << QString::fromLatin1(a);
    return args;
}

TEST(UnitPos, ASearchTicksWhileItRunsThenAnswersEachLineWithTheEndMarkedInvalid)
{
    // A nonzero --pos-search keeps the search running for a while, so the lines request must wait
    // and ticks arrive meanwhile.
    RunningUnit unit(PosUnit({"--pos-search", "900"}));
    ASSERT_TRUE(unit.ok()) << unit.error().toStdString();
    const qint32 now = qint32(QDateTime::currentSecsSinceEpoch());
    Viewer viewer;
    ASSERT_TRUE(viewer.login(unit, "u"));
    const auto accepted = viewer.filter(unit, 7, "zebra", now - 3600, now);
    ASSERT_TRUE(accepted.has_value());
    EXPECT_EQ(accepted->filterNumber, 7u);
    EXPECT_EQ(accepted->result, PosService::Accepted);
    viewer.askLines(unit, 7, 1, 8);
    // The page waits for the search; the ticks name it.
    const auto tick = viewer.udp.waitFor(PosTickType);
    ASSERT_TRUE(tick.has_value());
    EXPECT_EQ(Messages::ReadPosTick(View(*tick)).filterNumber, 7u);
    const QList<Messages::PosLinesReply> page = viewer.lines(8);
    ASSERT_EQ(page.size(), 8);
    for (qsizetype i = 0; i < page.size(); ++i) {
        EXPECT_EQ(page[i].filterNumber, 7u);
        EXPECT_EQ(page[i].lineNumber, quint32(1 + i));
        EXPECT_EQ(page[i].invalid(), i >= 3) << i;
    }
    // Camera 2's receipt at -500 comes first with its two zebra items, then camera 4's at -400.
    EXPECT_EQ(page[0].camera, 2);
    EXPECT_TRUE(page[0].text.startsWith("ZEBRA CAKE"));
    EXPECT_TRUE(page[1].text.startsWith("ZEBRA STRIPES"));
    EXPECT_EQ(page[2].camera, 4);
    EXPECT_LT(page[0].time.seconds, page[2].time.seconds);

    // A later page comes at once; a request for more than a unit sends at once gets its limit.
    viewer.askLines(unit, 7, 2, 1000);
    // The search has finished, so the reply comes at once, and a count of 1000 is cut to
    // MaxLinesPerRequest replies.
    EXPECT_EQ(viewer.lines(PosService::MaxLinesPerRequest).size(), qsizetype(PosService::MaxLinesPerRequest));
}

TEST(UnitPos, TheSearchIsRefusedWithoutTheTextRightAnswersNothingFoundAndStopsWhenAsked)
{
    // A long --pos-search keeps a search running, which leaves time to stop it below.
    RunningUnit unit(PosUnit({"--pos-search", "60000"}));
    ASSERT_TRUE(unit.ok());
    const qint32 now = qint32(QDateTime::currentSecsSinceEpoch());
    Viewer guest;
    ASSERT_TRUE(guest.login(unit, "notext"));
    // notext lacks the Text right, so its filter is answered NotAuthorised.
    const auto refused = guest.filter(unit, 3, "zebra", now - 3600, now);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->result, PosService::NotAuthorised);

    Viewer user;
    ASSERT_TRUE(user.login(unit, "u"));
    // Nothing stored in the period, no stored line that matches, or none on the cameras asked for: said at
    // once, and no line of it has footage.
    struct Empty
    {
        quint32 filter;
        const char* text;
        qint32 from;
        qint32 to;
        quint32 cameras;
    };
    for (const Empty& e :
         {Empty{40, "zebra", now + 3600, now + 7200, 0xFFFF}, Empty{41, "NO SUCH ITEM", now - 3600, now, 0xFFFF},
          Empty{42, "zebra", now - 3600, now, 0x1}}) {
        const auto empty = user.filter(unit, e.filter, e.text, e.from, e.to, e.cameras);
        ASSERT_TRUE(empty.has_value()) << e.filter;
        EXPECT_EQ(empty->filterNumber, e.filter);
        EXPECT_EQ(empty->result, PosService::NothingFound) << e.filter;
        user.udp.send(Messages::BuildPosDataRequest(user.video.channelId(), {e.filter, 1}), unit.address(),
                      unit.port());
        const auto data = user.udp.waitFor(PosDataReplyType);
        ASSERT_TRUE(data.has_value()) << e.filter;
        EXPECT_TRUE(Messages::ReadPosDataReply(View(*data)).refused()) << e.filter;
    }

    // A real search; its first tick proves it is running before the stop.
    ASSERT_TRUE(user.filter(unit, 5, "zebra", now - 3600, now).has_value());
    ASSERT_TRUE(user.udp.waitFor(PosTickType).has_value());
    // A line and count of -1 ask the unit to stop the current search.
    user.askLines(unit, 5, -1, -1);
    // Stopped: the ticks end; the answer to the next search is the next thing to come.
    user.udp.takeAll();
    // takeAll drained ticks already received, so anything seen now was sent after the stop; the
    // reply to filter 6 must arrive with no tick alongside it.
    const auto next = user.filter(unit, 6, "zebra", now + 3600, now + 7200);
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->filterNumber, 6u);
    EXPECT_TRUE(UnitTestClient::OfType(user.udp.takeAll(), PosTickType).isEmpty());
}

TEST(UnitPos, ALinesFootageIsItsCameraAroundItsTimeAndOtherLinesAreRefused)
{
    // With --pos-search 0 the search finishes at once, and noexport has one right fewer than u.
    RunningUnit unit(PosUnit({"--pos-search", "0", "--user", "noexport:p:111111111011"}));
    ASSERT_TRUE(unit.ok());
    const qint32 now = qint32(QDateTime::currentSecsSinceEpoch());
    Viewer viewer;
    ASSERT_TRUE(viewer.login(unit, "u"));
    ASSERT_EQ(viewer.filter(unit, 9, "zebra", now - 3600, now)->result, PosService::Accepted);
    viewer.askLines(unit, 9, 1, 8);
    const QList<Messages::PosLinesReply> page = viewer.lines(8);
    ASSERT_EQ(page.size(), 8);
    // Sends a data request for one line of a filter and reads the reply, or nullopt if none came.
    const auto data = [&](Viewer& v, quint32 filter, quint32 line) {
        v.udp.send(Messages::BuildPosDataRequest(v.video.channelId(), {filter, line}), unit.address(), unit.port());
        const auto reply = v.udp.waitFor(PosDataReplyType);
        return reply ? std::optional(Messages::ReadPosDataReply(View(*reply))) : std::nullopt;
    };
    const auto third = data(viewer, 9, 3);
    ASSERT_TRUE(third.has_value());
    EXPECT_FALSE(third->refused());
    EXPECT_EQ(third->camera, 4u);
    EXPECT_EQ(third->lineNumber, 3u);
    EXPECT_EQ(third->from.seconds, page[2].time.seconds - PosService::FootageBeforeSeconds);
    EXPECT_EQ(third->to.seconds, page[2].time.seconds + PosService::FootageAfterSeconds);
    // Past the end of the result, no line at all, and lines of a filter that is not the current one.
    for (const auto& [filter, line] : {std::pair{9u, 4u}, {9u, 0xFFFFFFFFu}, {9u, 0u}, {8u, 1u}, {10u, 3u}}) {
        const auto refused = data(viewer, filter, line);
        ASSERT_TRUE(refused.has_value());
        EXPECT_TRUE(refused->refused()) << filter << " " << line;
    }
    Viewer noExport;
    ASSERT_TRUE(noExport.login(unit, "noexport"));
    // noexport may search, but the footage of its lines is refused.
    ASSERT_EQ(noExport.filter(unit, 1, "zebra", now - 3600, now)->result, PosService::Accepted);
    const auto refused = data(noExport, 1, 1);
    ASSERT_TRUE(refused.has_value());
    EXPECT_TRUE(refused->refused());
}

TEST(UnitPos, PicturesCarryTheTillsTextOnlyForTheTextRight)
{
    RunningUnit unit(PosUnit());
    ASSERT_TRUE(unit.ok());
    for (const auto& [user, withText] : {std::pair{"u", true}, {"notext", false}}) {
        Viewer viewer;
        ASSERT_TRUE(viewer.login(unit, user));
        // A live request with mask 0x2, camera 2, whose till holds the scripted receipt.
        viewer.video.send(Messages::BuildLiveRequest(viewer.video.channelId(), {0x2, 0}));
        const auto picture = viewer.video.waitFor(ImageType);
        ASSERT_TRUE(picture.has_value());
        // The image record starts right after the wire header.
        const QByteArrayView record = QByteArrayView(*picture).sliced(Wire::HeaderSize);
        const ImageRecordReader::FixedFields fixed = ImageRecordReader::ReadFixedFields(record);
        const auto text = ImageRecordReader::FindPosTextBlock(record);
        // The text flag and the POS text block appear together, and only for the user with the
        // Text right.
        EXPECT_EQ(fixed.textPresent(), withText) << user;
        ASSERT_EQ(text.has_value(), withText) << user;
        // The camera byte stays the camera's number.
        EXPECT_EQ(fixed.cameraByte, 2);
        if (!withText)
            continue;
        const auto info = ImageRecordReader::FindInfoBlock(record);
        ASSERT_TRUE(info.has_value());
        // The expected screen is the till's at the picture's own time from its info block, so
        // every slot and the change counter must match exactly.
        const PosTill::Screen screen = unit.unit().pos().till()->screenAt(2, info->time.seconds);
        EXPECT_EQ(text->changeCounter, screen.counter);
        for (int slot = 0; slot < PosTill::ScreenLines; ++slot)
            EXPECT_EQ(text->lines[size_t(slot)], screen.slots[size_t(slot)]) << slot;
        // The first picture of a camera is news to the viewer.
        EXPECT_TRUE(fixed.textChanged());
        // The trace shows the newest line.
        const QJsonObject traced = TraceDecoder::Decode(*picture);
        EXPECT_EQ(traced.value(QStringLiteral("fields")).toObject().value(QStringLiteral("pos_line")).toString(),
                  QString::fromLatin1(screen.slots[0]));
    }
}

TEST(UnitPos, TheTraceDecodesThePosMessages)
{
    // Channel 5, filter 12, cameras 0x3 and text VOID; the decoder must name the message and give
    // its fields under snake_case keys.
    const QByteArray request = Messages::BuildPosFilterRequest(
        5, {12, UnitClock::TimeTToUnitTime(100), UnitClock::TimeTToUnitTime(200), 0x3, "VOID"});
    const QJsonObject fields = TraceDecoder::Decode(request).value(QStringLiteral("fields")).toObject();
    EXPECT_EQ(TraceDecoder::Decode(request).value(QStringLiteral("name")).toString(),
              QStringLiteral("PosFilterRequest"));
    EXPECT_EQ(fields.value(QStringLiteral("filter_number")).toInt(), 12);
    EXPECT_EQ(fields.value(QStringLiteral("search_text")).toString(), QStringLiteral("VOID"));
    // A lines reply for filter 12 with the values 3, 4 and 1: the decoder must report 4 as
    // line_number and 1 as flags.
    const QByteArray reply = Messages::BuildPosLinesReply(5, {12, 3, 4, 1, UnitClock::TimeTToUnitTime(150), "TOTAL"});
    const QJsonObject line = TraceDecoder::Decode(reply).value(QStringLiteral("fields")).toObject();
    EXPECT_EQ(line.value(QStringLiteral("line_number")).toInt(), 4);
    EXPECT_EQ(line.value(QStringLiteral("flags")).toInt(), 1);
    EXPECT_EQ(line.value(QStringLiteral("text")).toString(), QStringLiteral("TOTAL"));
}

} // namespace
