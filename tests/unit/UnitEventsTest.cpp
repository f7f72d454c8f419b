// vidora-unit's event log and its answers to event searches.
#include "protocol/MessageType.h"
#include "protocol/SearchMessages.h"
#include "protocol/TraceDecoder.h"
#include "tests/support/RunningUnit.h"
#include "tests/support/UnitTestClient.h"
#include "unit/EventLog.h"
#include "unit/EventService.h"
#include "unit/PictureSource.h"
#include "unit/UnitOptions.h"
#include "unit/UnitServer.h"

#include <QJsonArray>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Message type codes of the three replies the Viewer helper below waits for on its UDP peer; each
// wait matches on the type alone.
constexpr quint32 FilterReplyType = 24;
constexpr quint32 EventReplyType = 26;
constexpr quint32 EventDataReplyType = 52;
constexpr qint32 Start = 1700000000; // 2023-11-14 22:13:20

// Wraps received bytes for reading in wire byte order, the form every Messages::Read call below
// takes.
Wire::MessageView View(const QByteArray& bytes)
{
    return Wire::MessageView(bytes, Wire::ByteOrder::Wire);
}

// Builds a fresh log from a seed and returns its events oldest first; the first test checks that
// these arguments give at least 200 events, and the default start is the shared Start.
QList<EventLog::Event> Generated(quint32 seed, qint32 start = Start)
{
    EventLog log;
    log.generate(seed, 200, start, 16, 100, 16);
    return log.events();
}

TEST(UnitEventLog, TheSameSeedGivesTheSameLogWithinTheHourAndAnotherSeedAnother)
{
    const QList<EventLog::Event> first = Generated(7);
    // A start 1200 s later must still give the very same times, so the generated times do not
    // follow the start to the second.
    const QList<EventLog::Event> again = Generated(7, Start + 1200);
    ASSERT_GE(first.size(), 200);
    ASSERT_EQ(first.size(), again.size());
    for (qsizetype i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].time, again[i].time);
        EXPECT_EQ(first[i].source, again[i].source);
        EXPECT_EQ(first[i].text, again[i].text);
    }
    const QList<EventLog::Event> other = Generated(8);
    // Seed 8 counts as different if the size differs or any time or source differs at some index;
    // the texts are left out of this comparison.
    bool differs = other.size() != first.size();
    for (qsizetype i = 0; !differs && i < first.size(); ++i)
        differs = first[i].time != other[i].time || first[i].source != other[i].source;
    EXPECT_TRUE(differs);
}

TEST(UnitEventLog, TheLogHoldsEveryKindOverTheDayBeforeTheStartOldestFirst)
{
    const QList<EventLog::Event> events = Generated(1);
    QSet<int> kinds;
    // Starting at 0 lets the first event pass; after that each time must be no earlier than the
    // one before, which is the oldest-first order.
    qint32 previous = 0;
    for (const EventLog::Event& e : events) {
        EXPECT_GE(e.time, previous);
        previous = e.time;
        EXPECT_LE(e.time, Start + 720); // an alarm's clear or a camera's return may follow its start
        // 25 * 3600 s is the day before Start plus an hour of slack.
        EXPECT_GE(e.time, Start - 25 * 3600);
        kinds.insert(Messages::DecodeEventSource(e.source).kind);
    }
    // Each of these kinds, decoded from the event's source field, must appear at least once in
    // seed 1's log.
    for (int kind : {0, 2, 3, 4, 5, 7, 9, 11})
        EXPECT_TRUE(kinds.contains(kind)) << kind;
}

TEST(UnitEventLog, ActivityFallsWhereTheMovingElementStartsAcross)
{
    // frameAt takes milliseconds, so an event second t is looked up at t * 1000.
    PictureSource pictures(16, 70);
    int activity = 0;
    for (const EventLog::Event& e : Generated(3)) {
        if (Messages::DecodeEventSource(e.source).kind != Messages::ActivitySource)
            continue;
        ++activity;
        // The picture of that second is the first of the pool: the element at its starting place.
        EXPECT_EQ(pictures.frameAt(qint64(e.time) * 1000, 100), 0) << e.time;
        // 100 ms earlier a different picture shows, so the event second is exactly where the pool
        // starts over, not just somewhere inside its first picture.
        EXPECT_NE(pictures.frameAt(qint64(e.time) * 1000 - 100, 100), 0) << e.time;
    }
    // More than ten activity events, so the loop checked a real sample and did not pass on an
    // empty set.
    EXPECT_GT(activity, 10);
}

TEST(UnitEventLog, ScriptedEventsAreReadOrRefusedWithAReason)
{
    // Each row gives the script, whether it parses, then the expected source, type bit, state,
    // time and text. The refused rows cover a number out of range for its kind (keyword 17, alarm
    // 0, source 40000), a state word the parser does not know, a time that is not a number, an
    // unknown kind and a missing time.
    const struct
    {
        const char* script;
        bool ok;
        quint16 source;
        quint32 typeBit;
        quint32 state;
        qint32 time;
        const char* text;
    } cases[] = {
        {"keyword:3:on:-100:NO SALE", true, 103, 8, 1, Start - 100, "NO SALE"},
        {"alarm:1:off:-5", true, 0, 4, 0, Start - 5, ""},
        {"activity:16:1:20231114T000000", true, 33, 2, 1, 1699920000, ""},
        {"camfail:2:on:-1:LOST", true, 54, 1, 1, Start - 1, "LOST"},
        {"system:0:on:-1", true, 16, 1, 1, Start - 1, ""},
        {"system:12:on:-1:DISK: FULL", true, 80, 1, 1, Start - 1, "DISK: FULL"},
        {"power:0:off:-1", true, 36, 1, 0, Start - 1, ""},
        {"timechange:0:on:-1", true, 35, 1, 1, Start - 1, ""},
        {"panic:0:on:-1", true, 34, 1, 1, Start - 1, ""},
        {"source:17:on:-1", true, 17, 1, 1, Start - 1, ""},
        {"keyword:17:on:-1", false, 0, 0, 0, 0, ""},
        {"alarm:0:on:-1", false, 0, 0, 0, 0, ""},
        {"source:40000:on:-1", false, 0, 0, 0, 0, ""},
        {"alarm:1:maybe:-1", false, 0, 0, 0, 0, ""},
        {"alarm:1:on:yesterday", false, 0, 0, 0, 0, ""},
        {"siren:1:on:-1", false, 0, 0, 0, 0, ""},
        {"alarm:1:on", false, 0, 0, 0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        QString error;
        // A leading minus gives seconds before the given start, so "-100" becomes Start - 100.
        // Fields end at the fourth colon, so the text may hold colons itself, as "DISK: FULL"
        // shows, and "1" is read like "on". Worked: keyword 3 gives source 103 and alarm 1 gives
        // source 0.
        const auto event = EventLog::ParseScript(QString::fromLatin1(c.script), Start, &error);
        // On a mismatch the parser's error is printed; a refused script must also leave a
        // non-empty error.
        ASSERT_EQ(event.has_value(), c.ok) << error.toStdString();
        if (!event) {
            EXPECT_FALSE(error.isEmpty());
            continue;
        }
        EXPECT_EQ(event->source, c.source);
        EXPECT_EQ(event->typeBit, c.typeBit);
        EXPECT_EQ(event->state, c.state);
        EXPECT_EQ(event->time, c.time);
        EXPECT_EQ(event->text, QByteArray(c.text));
    }
}

TEST(UnitEventLog, AFilterMatchesByTypeStatePeriodAndCamera)
{
    // The third argument is the camera: alarm3 is an alarm that is on at time 1000 on camera 3,
    // which is bit 0x4 of a camera mask.
    const EventLog::Event alarm3 = EventLog::Make(4, 2, 3, 1, 1000, "A");
    const EventLog::Event power = EventLog::Make(1, 36, 0, 0, 1000, "P");
    // Filter fields are type bits, state mask, period start, period end and camera mask. In the
    // state mask, 1 lets off events through and 2 lets on events through, so 3 takes both. 0xB has
    // bits 0, 1 and 3 but not bit 2, so camera 3 is left out.
    const struct
    {
        EventLog::Event event;
        EventLog::Filter filter;
        bool matches;
    } cases[] = {
        {alarm3, {4, 3, 0, 2000, 0x4}, true},     {alarm3, {2, 3, 0, 2000, 0x4}, false}, // type
        {alarm3, {4, 1, 0, 2000, 0x4}, false},                                           // off only
        {alarm3, {4, 2, 1000, 1000, 0x4}, true},  // the bounds belong to the period
        {alarm3, {4, 3, 1001, 2000, 0x4}, false}, // before the period
        {alarm3, {4, 3, 0, 999, 0x4}, false},     // after it
        {alarm3, {4, 3, 0, 2000, 0xB}, false},    // another camera
        {power, {1, 1, 0, 2000, 0}, true},        // not a camera event: no camera needed
        {power, {1, 2, 0, 2000, 0xFFFF}, false},  // on only
    };
    for (const auto& c : cases)
        EXPECT_EQ(EventLog::Matches(c.event, c.filter), c.matches) << c.filter.types << " " << c.filter.state;
}

// Pairs a TCP video client with a UDP peer. Event searches go out over UDP tagged with the video
// channel id, and replies come back to the UDP port given at login.
struct Viewer
{
    UnitTestClient video;
    UdpTestPeer udp;
    bool login(RunningUnit& unit, const QByteArray& user)
    {
        // Logs in with password p and tells the unit the UDP peer's port, which is where every
        // later reply is sent.
        return video.connectTo(unit.address(), unit.port()) && video.login(user, "p", udp.port());
    }
    std::optional<Messages::EventFilterReply> filter(RunningUnit& unit, quint32 number, quint32 types)
    {
        // Only the filter number and type bits vary; the other fields are fixed for every search
        // here. Returns nothing if no reply comes within the wait.
        Messages::EventFilterRequest request{number, types, 3, {}, {0x7FFFFFFF, 0}, 0xFFFF, 3};
        udp.send(Messages::BuildEventFilterRequest(video.channelId(), request), unit.address(), unit.port());
        const auto reply = udp.waitFor(FilterReplyType);
        if (!reply)
            return std::nullopt;
        return Messages::ReadEventFilterReply(View(*reply));
    }
    QList<Messages::EventReply> events(RunningUnit& unit, quint32 first, quint32 count, qsizetype expected)
    {
        // Reads replies until expected have come or one wait times out, so a short list means the
        // unit sent fewer.
        udp.send(Messages::BuildEventsRequest(video.channelId(), {first, count}), unit.address(), unit.port());
        QList<Messages::EventReply> replies;
        for (qsizetype i = 0; i < expected; ++i) {
            const auto reply = udp.waitFor(EventReplyType);
            if (!reply)
                break;
            replies << Messages::ReadEventReply(View(*reply));
        }
        return replies;
    }
    std::optional<Messages::EventDataReply> eventData(RunningUnit& unit, quint32 number)
    {
        // Asks about one event number and returns the decoded reply, or nothing on a timeout.
        udp.send(Messages::BuildEventDataRequest(video.channelId(), {number}), unit.address(), unit.port());
        const auto reply = udp.waitFor(EventDataReplyType);
        if (!reply)
            return std::nullopt;
        return Messages::ReadEventDataReply(View(*reply));
    }
};

QStringList UnitWithThirtyEvents()
{
    // Both users have password p, and guest's rights string is what gets its search refused below.
    // With --events 0 only the thirty scripted alarms are in the log. Event n lies 4000 - n
    // seconds before the start, on alarm 1 + n % 16, titled IN n, so n = 1 is the oldest and event
    // numbers follow n. Worked: event 25 is 3975 s back, on alarm 10, titled IN 25.
    QStringList args{QStringLiteral("--user"),   QStringLiteral("u:p"),
                     QStringLiteral("--user"),   QStringLiteral("guest:p:110011111111"),
                     QStringLiteral("--events"), QStringLiteral("0")};
    for (int n = 1; n <= 30; ++n)
        args << QStringLiteral("--event")
             << QStringLiteral("alarm:%1:on:-%2:IN %3").arg(1 + n % 16).arg(4000 - n).arg(n);
    return args;
}

TEST(UnitEvents, AnAcceptedSearchIsReadAPageAtATimeWithTheEndMarkedInvalid)
{
    RunningUnit unit(UnitWithThirtyEvents());
    ASSERT_TRUE(unit.ok());
    Viewer viewer;
    ASSERT_TRUE(viewer.login(unit, "u"));
    const auto accepted = viewer.filter(unit, 41, Messages::AlarmEventBit);
    ASSERT_TRUE(accepted.has_value());
    // 41 is an arbitrary filter number; replies must echo it.
    EXPECT_EQ(accepted->filterNumber, 41u);
    EXPECT_EQ(accepted->result, 0u);
    // 30: every scripted alarm matched.
    EXPECT_EQ(accepted->firstValue, 30u);

    // Exactly as many replies as asked for; past the end they are invalid; the filter number is echoed.
    const QList<Messages::EventReply> last = viewer.events(unit, 25, 12, 12);
    ASSERT_EQ(last.size(), 12);
    for (qsizetype i = 0; i < last.size(); ++i) {
        EXPECT_EQ(last[i].eventNumber, quint32(25 + i));
        EXPECT_EQ(last[i].reserved, 41u);
        // Of the numbers 25 to 36 only 25 to 30 exist, so from i = 6 on the replies are invalid.
        EXPECT_EQ(last[i].invalid(), i >= 6);
    }
    EXPECT_EQ(last[0].title, QByteArray("IN 25"));
    // Alarm 1 + 25 % 16 = 10, and alarm k has source k - 1 (alarm:1 parses to source 0), which
    // gives 9 = 25 % 16.
    EXPECT_EQ(last[0].source, quint32(25 % 16));
    // Nothing further was sent: the answer to the next search is the next thing to come.
    ASSERT_TRUE(viewer.filter(unit, 42, Messages::AlarmEventBit).has_value());
    EXPECT_TRUE(UnitTestClient::OfType(viewer.udp.takeAll(), EventReplyType).isEmpty());

    // A request for more than a unit sends at once is answered with its limit.
    EXPECT_EQ(viewer.events(unit, 1, 1000, EventService::MaxEventsPerRequest).size(),
              qsizetype(EventService::MaxEventsPerRequest));
}

TEST(UnitEvents, ASearchIsRefusedWithoutTheEventRightAndWhenNothingMatches)
{
    RunningUnit unit(UnitWithThirtyEvents());
    ASSERT_TRUE(unit.ok());
    Viewer guest;
    ASSERT_TRUE(guest.login(unit, "guest"));
    const auto refused = guest.filter(unit, 5, Messages::AlarmEventBit);
    ASSERT_TRUE(refused.has_value());
    // The filter number is echoed even in a refusal.
    EXPECT_EQ(refused->filterNumber, 5u);
    EXPECT_EQ(refused->result, EventService::NotAuthorised);
    // Nothing can be read without the right.
    const QList<Messages::EventReply> none = guest.events(unit, 1, 2, 2);
    // A reply still comes for each number asked, only marked invalid.
    ASSERT_EQ(none.size(), 2);
    EXPECT_TRUE(none[0].invalid());

    Viewer user;
    ASSERT_TRUE(user.login(unit, "u"));
    // All thirty events are alarms, so a keyword search matches none.
    const auto empty = user.filter(unit, 6, Messages::KeywordEventBit);
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(empty->result, EventService::NothingFound);
}

TEST(UnitEvents, ScriptedEventsComeFromTheIniFileAndBadOnesStopTheUnit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("unit.ini"));
    {
        // The inner scope destroys QSettings, which writes the file before the unit reads it.
        QSettings ini(path, QSettings::IniFormat);
        ini.setValue(QStringLiteral("user"), QStringLiteral("u:p"));
        ini.setValue(QStringLiteral("events"), 0);
        // A seed is given, but with events at 0 nothing is generated and only the two scripted
        // events are in the log.
        ini.setValue(QStringLiteral("events-seed"), 9);
        ini.setValue(QStringLiteral("event"),
                     QStringList{QStringLiteral("panic:0:on:-60:HOLD UP"), QStringLiteral("keyword:2:on:-30:VOID")});
    }
    RunningUnit unit({QStringLiteral("--config"), path});
    ASSERT_TRUE(unit.ok()) << unit.error().toStdString();
    const QList<EventLog::Event>& events = unit.unit().events().log().events();
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0].text, QByteArray("HOLD UP"));
    // keyword:2 parses to source 102; the offsets -60 and -30 put the two events 30 s apart.
    EXPECT_EQ(events[1].source, 102);
    EXPECT_EQ(events[1].time - events[0].time, 30);

    QString error;
    // A bad script stops option parsing, and the error quotes the script; alarm 99 is out of range
    // just as alarm 0 is.
    EXPECT_FALSE(UnitOptions::Parse({QStringLiteral("vidora-unit"), QStringLiteral("--no-login"),
                                     QStringLiteral("--event"), QStringLiteral("alarm:99:on:-1")},
                                    &error)
                     .has_value());
    EXPECT_TRUE(error.contains(QStringLiteral("alarm:99:on:-1")));
}

TEST(UnitEvents, AnEventWithPicturesNamesItsCameraAndTheRangeAroundIt)
{
    // noexport is refused export further down; otherwise it searches like u.
    RunningUnit unit({QStringLiteral("--user"), QStringLiteral("u:p"), QStringLiteral("--user"),
                      QStringLiteral("noexport:p:111111111011"), QStringLiteral("--events"), QStringLiteral("0"),
                      QStringLiteral("--event"), QStringLiteral("alarm:2:on:-100"), QStringLiteral("--event"),
                      QStringLiteral("camfail:3:on:-90"), QStringLiteral("--event"), QStringLiteral("keyword:4:on:-80"),
                      QStringLiteral("--event"), QStringLiteral("activity:1:on:-5")});
    ASSERT_TRUE(unit.ok()) << unit.error().toStdString();
    const QList<EventLog::Event>& log = unit.unit().events().log().events();
    // The log is in the scripts' time order, so alarm, camfail, keyword and activity become event
    // numbers 1 to 4 once a search has run.
    ASSERT_EQ(log.size(), 4);
    const qint32 alarmTime = log[0].time;
    const qint32 keywordTime = log[2].time;

    Viewer viewer;
    ASSERT_TRUE(viewer.login(unit, "u"));
    // Before any search no event number means anything.
    const auto early = viewer.eventData(unit, 1);
    ASSERT_TRUE(early.has_value());
    EXPECT_EQ(early->result, EventService::UnknownEvent);
    // Type bits 0xF take all four kinds here: the parse rows give alarm 4, keyword 8, activity 2
    // and camfail 1.
    ASSERT_TRUE(viewer.filter(unit, 3, 0xF).has_value());

    // Camera n gives selector bit n - 1, so the alarm on 2 gives 0x2 and the keyword on 4 gives
    // 0x8. The range runs from 10 s before the event to 20 s after. The camera failure has no
    // footage, and numbers 0 and 5 lie outside the four results.
    const struct
    {
        quint32 number;
        quint32 result;
        quint32 cameras;
        qint32 from;
        qint32 to;
    } cases[] = {
        {1, EventService::FootageAvailable, 0x2, alarmTime - 10, alarmTime + 20},
        {2, EventService::NoFootage, 0, 0, 0},
        {3, EventService::FootageAvailable, 0x8, keywordTime - 10, keywordTime + 20},
        {5, EventService::UnknownEvent, 0, 0, 0},
        {0, EventService::UnknownEvent, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const auto reply = viewer.eventData(unit, c.number);
        ASSERT_TRUE(reply.has_value()) << c.number;
        EXPECT_EQ(reply->result, c.result) << c.number;
        EXPECT_EQ(reply->selector, c.cameras) << c.number;
        // From and to are compared only for result 0, which is the footage case in these rows; any
        // other result must leave them at 0.
        EXPECT_EQ(reply->from.seconds, c.result == 0 ? c.from : 0) << c.number;
        EXPECT_EQ(reply->to.seconds, c.result == 0 ? c.to : 0) << c.number;
    }
    // An event of the last seconds: its range ends at the unit's present, where the recording does.
    const auto recent = viewer.eventData(unit, 4);
    ASSERT_TRUE(recent.has_value());
    EXPECT_EQ(recent->result, EventService::FootageAvailable);
    EXPECT_EQ(recent->selector, 0x1u);
    // At 5 s old, the event's 20 s after would lie in the future, so to is cut to the unit's
    // present: at least 4 s after the event and short of 20.
    EXPECT_EQ(recent->from.seconds, log[3].time - 10);
    EXPECT_GE(recent->to.seconds, log[3].time + 4);
    EXPECT_LT(recent->to.seconds, log[3].time + 20);

    // The same search, but the user may not export.
    Viewer noExport;
    ASSERT_TRUE(noExport.login(unit, "noexport"));
    // This user's own session must run a search before its event numbers mean anything.
    ASSERT_TRUE(noExport.filter(unit, 4, 0xF).has_value());
    const auto refused = noExport.eventData(unit, 1);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->result, EventService::NoExportRight);
    EXPECT_EQ(refused->selector, 0u);
}

TEST(UnitEvents, TheTraceDecodesEveryEventMessage)
{
    // Every field is set so the decoder has a known value to show; the reserved field appears as
    // filter_number.
    Messages::EventReply reply;
    reply.eventNumber = 3;
    reply.reserved = 9;
    reply.state = 1;
    reply.source = 103;
    reply.time = {1700000000, 0x80};
    reply.title = "NO SALE";
    const QJsonObject decoded = TraceDecoder::Decode(Messages::BuildEventReply(1, reply));
    EXPECT_EQ(decoded.value(QStringLiteral("name")).toString(), QStringLiteral("EventReply"));
    const QJsonObject fields = decoded.value(QStringLiteral("fields")).toObject();
    EXPECT_EQ(fields.value(QStringLiteral("event_number")).toInteger(), 3);
    EXPECT_EQ(fields.value(QStringLiteral("filter_number")).toInteger(), 9);
    EXPECT_EQ(fields.value(QStringLiteral("source")).toInteger(), 103);
    EXPECT_EQ(fields.value(QStringLiteral("title")).toString(), QStringLiteral("NO SALE"));
    // The time's flags come out as a member of a nested time object.
    EXPECT_EQ(fields.value(QStringLiteral("time")).toObject().value(QStringLiteral("flags")).toInteger(), 0x80);

    // Each event message type decodes under its own name and shows at least the named field.
    const struct
    {
        QByteArray message;
        const char* name;
        const char* field;
    } cases[] = {
        {Messages::BuildEventFilterRequest(1, {7, 6, 2, {}, {}, 0xF, 3}), "EventFilterRequest", "event_types"},
        {Messages::BuildEventFilterReply(1, {7, 0, 30, 40}), "EventFilterReply", "second_value"},
        {Messages::BuildEventsRequest(1, {13, 12}), "EventsRequest", "first_event"},
        {Messages::BuildEventDataRequest(1, {13}), "EventDataRequest", "event_number"},
        {Messages::BuildEventDataReply(1, {0, 3, 0x4, {}, {}}), "EventDataReply", "to"},
    };
    for (const auto& c : cases) {
        const QJsonObject d = TraceDecoder::Decode(c.message);
        EXPECT_EQ(d.value(QStringLiteral("name")).toString(), QLatin1String(c.name));
        EXPECT_TRUE(d.value(QStringLiteral("fields")).toObject().contains(QLatin1String(c.field))) << c.name;
    }
    // second_value is given as the text "40", not as a number.
    EXPECT_EQ(TraceDecoder::Decode(Messages::BuildEventFilterReply(1, {7, 0, 30, 40}))
                  .value(QStringLiteral("fields"))
                  .toObject()
                  .value(QStringLiteral("second_value"))
                  .toString(),
              QStringLiteral("40"));
}

} // namespace
