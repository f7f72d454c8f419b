/*
 * Exercises the event search's protocol flow without a unit. List clicks send a filter request.
 * The unit's filter and event replies are encoded and fed to the UDP server's ProcessMessage, and
 * the reply table routes them to the search. The fake session records filter and page requests,
 * and the shared countdowns are ticked by hand to drive the filter and page waits, retries and
 * timeouts. Notices, field focus and replays are collected as text, so each test can compare what
 * the user would see.
 */
#include "search/EventSearch.h"

#include "protocol/MessageType.h"
#include "protocol/TTCPControlClient.h"
#include "protocol/TUDPMessageServer.h"
#include "session/ReplyTable.h"
#include "session/SessionState.h"
#include "tests/support/FakeFeatureSession.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>
#include <span>

namespace {

constexpr auto Unit = "127.0.0.2";

// The search over a reply table fed as the UDP server's socket would feed it, its own countdowns and a
// session that records the requests sent.
class EventSearchTest : public ::testing::Test
{
protected:
    EventSearchTest()
    {
        facts.loginState = SessionState::LoggedIn;
        facts.cameraCount = 4;
        facts.viewableMask = 0xC; // cameras 3 and 4
        for (int i = 0; i < 16; ++i)
            facts.titles[size_t(i)] = QStringLiteral("Cam%1").arg(i + 1);
        search = std::make_unique<EventSearch>(session);
        QObject::connect(search.get(), &EventSearch::notice, &owner, [this](const QString& t) { notices << t; });
        QObject::connect(search.get(), &EventSearch::focusField, &owner, [this](int f) { focused << f; });
        QObject::connect(search.get(), &EventSearch::replayRequested, &owner,
                         [this](int camera, UnitClock::UnitTime from, bool still) {
                             replays << QStringLiteral("%1 %2 %3").arg(camera).arg(from.seconds).arg(still);
                         });
        search->cmdEventClick();
    }

    void receive(QByteArray datagram, const QString& from = QLatin1String(Unit))
    {
        udp.ProcessMessage(from, std::span<char>(datagram.data(), size_t(datagram.size())));
    }
    void filterReply(quint32 number, quint32 result)
    {
        // The last two values are echoed in the ACK log line as "30, 40". Result 0 accepts; any
        // other result is a refusal code.
        receive(Messages::BuildEventFilterReply(1, {number, result, 30, 40}));
    }
    // Source 20 is activity on camera 3, and invalid sets flag 1. The time 1000000 + number lets a
    // replay line name its event.
    static Messages::EventReply Event(quint32 number, quint32 source = 20, bool invalid = false)
    {
        Messages::EventReply e;
        e.eventNumber = number;
        e.flags = invalid ? 1 : 0;
        e.state = 1;
        e.source = source;
        e.time = {1000000 + qint32(number), 0};
        return e;
    }
    void eventReply(const Messages::EventReply& e) { receive(Messages::BuildEventReply(1, e)); }
    // Complete From and To fields (day/month/year).
    static EventSearch::BoundTexts Texts(const char* time, const char* date)
    {
        return {QLatin1String(time), QLatin1String(date), true, true};
    }
    // From is midnight at 01/01/00 and To is noon at 01/06/20; both bounds are complete.
    void list() { search->cmdEventListClick(Texts("00:00:00", "01/01/00"), Texts("12:00:00", "01/06/20")); }
    // Lists and has the unit accept the search.
    void listAccepted()
    {
        list();
        ASSERT_EQ(filters.size(), 1u);
        filterReply(filters.back().filterNumber, 0);
        ASSERT_EQ(pages.size(), 1u);
    }

    LogCapture log;
    QObject owner;
    TUDPMessageServer udp{&owner};
    TTCPControlClient tcp{&owner};
    FakeSessionUnit sessionUnit{QLatin1String(Unit)};
    ReplyTable table{udp, tcp, sessionUnit};
    RequestCountdowns countdowns;
    SessionState facts;
    FakeFeatureSession session{facts, table, countdowns};
    std::vector<Messages::EventFilterRequest>& filters = session.eventFilters;
    std::vector<Messages::EventsRequest>& pages = session.eventPages;
    QStringList notices;
    QList<int> focused;
    QStringList replays;
    std::unique_ptr<EventSearch> search;
};

TEST_F(EventSearchTest, ListSendsTheFilterAndAnAcceptanceAsksForTheFirstPage)
{
    list();
    ASSERT_EQ(filters.size(), 1u);
    const Messages::EventFilterRequest& f = filters.front();
    EXPECT_EQ(f.filterNumber, search->filterNumber());
    // The defaults sent are types 6, state 2, all sixteen camera bits even though only 0xC is
    // viewable, and storage 3.
    EXPECT_EQ(f.eventTypes, 6u);
    EXPECT_EQ(f.state, 2u);
    EXPECT_EQ(f.cameraMask, 0xFFFFu);
    EXPECT_EQ(f.storage, 3u);
    // As typed, with the daylight-saving state unknown.
    EXPECT_EQ(f.from.seconds, 946684800);
    // The To bound is midnight of the typed day plus the 12 hours of 12:00:00. Its flags mark
    // daylight saving as unknown.
    EXPECT_EQ(f.to.seconds, 1590969600 + 12 * 3600);
    EXPECT_EQ(f.to.flags, UnitClock::DstUnknownFlag);
    // The filter wait starts at 31 ticks. An acceptance disarms it and arms the page wait at 21
    // for the first page: twelve events from event 1.
    EXPECT_EQ(countdowns.value(search->filterWait()), 31);

    filterReply(f.filterNumber, 0);
    EXPECT_TRUE(log.contains(8, QStringLiteral("UDP : Event Filter Reply message received : ACK : 30, 40")));
    EXPECT_FALSE(countdowns.isArmed(search->filterWait()));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages.front(), (Messages::EventsRequest{1, 12}));
    EXPECT_EQ(countdowns.value(search->pageWait()), 21);
}

TEST_F(EventSearchTest, AFilterReplyOfAnAbandonedSearchIsIgnored)
{
    list();
    const quint32 old = filters.back().filterNumber;
    // Going back to the filter abandons the search and takes the next filter number. The reply to
    // the old number is therefore logged and dropped without asking for a page.
    search->cmdEventFilterClick();
    EXPECT_EQ(search->filterNumber(), old + 1);
    search->cmdEventListClick(Texts("00:00:00", "01/01/00"), Texts("12:00:00", "01/06/20"));
    filterReply(old, 0);
    EXPECT_TRUE(log.contains(8, QStringLiteral("Event Filter Reply received : This has been superceeded - ignoring")));
    EXPECT_TRUE(pages.empty());
    filterReply(search->filterNumber(), 0);
    EXPECT_EQ(pages.size(), 1u);
}

TEST_F(EventSearchTest, ARefusedSearchShowsTheCodesTextAndGoesBackToTheFilter)
{
    const std::pair<quint32, const char*> cases[] = {
        {2, "Event request not authorised"},
        {6, "Event request not authorised"},
        {8, "Event request not authorised"},
        {9, "Event request not authorised"},
        {7, "No events found"},
        {4, "Event request refused by the unit (code 4)"},
    };
    // Each case lists anew and refuses the current number. The search returns to the filter page,
    // shows the code's text and logs the NAK; no page is ever requested.
    for (const auto& [code, text] : cases) {
        notices.clear();
        list();
        filterReply(search->filterNumber(), code);
        EXPECT_EQ(notices, QStringList{QLatin1String(text)}) << code;
        EXPECT_EQ(search->view().page, EventSearch::Page::Filter);
        EXPECT_TRUE(log.contains(4, QStringLiteral("UDP : Event Filter Reply message received : NAK : error code = ") +
                                        QString::number(code)));
    }
    EXPECT_TRUE(pages.empty());
}

TEST_F(EventSearchTest, RepliesOutsideThePageAreDroppedAndDoNotRestartTheWait)
{
    listAccepted();
    // One tick takes the page wait from 21 down to 20.
    countdowns.tick();
    ASSERT_EQ(countdowns.value(search->pageWait()), 20);
    // Numbers below, above and far past the page 1 to 12 are each logged once and leave the wait
    // untouched.
    for (quint32 number : {0u, 13u, 0xFFFFFFFFu}) {
        eventReply(Event(number));
        EXPECT_EQ(countdowns.value(search->pageWait()), 20) << number;
    }
    EXPECT_EQ(log.countContaining(QStringLiteral("is outside the page 1 to 12 - ignoring")), 3);
    // A reply on the page restarts it.
    eventReply(Event(12));
    EXPECT_EQ(countdowns.value(search->pageWait()), 21);
    // With only one of the twelve replies in, no row is shown yet.
    EXPECT_TRUE(search->rows().isEmpty());
}

TEST_F(EventSearchTest, APageWithInvalidRepliesEndsTheResultAndUnknownSourcesAreNotReplayed)
{
    listAccepted();
    for (quint32 n = 1; n <= 12; ++n)
        eventReply(n == 2 ? Event(n, 0x8000) : Event(n, 20 + n % 2, n > 5));
    EXPECT_TRUE(log.contains(8, QStringLiteral("UDP : All 12 event replies received")));
    EXPECT_FALSE(countdowns.isArmed(search->pageWait()));
    ASSERT_EQ(search->rows().size(), 5);
    // An invalid reply ended the result and this is the first page, so neither paging direction is
    // enabled.
    EXPECT_FALSE(search->view().nextEnabled);
    EXPECT_FALSE(search->view().previousEnabled);
    EXPECT_EQ(search->rows().at(1).caption, QStringLiteral("???"));

    // Row 0 is activity on camera 4 (source 21); row 1 is in no range.
    EXPECT_EQ(search->RequestAnEventFromList(0, 0), 0);
    // The arguments are the current row and a step, and the result is the row selected. Row 1 is
    // selected but not replayed, so only row 0's camera 4 at 1000001 appears, with still 0.
    EXPECT_EQ(search->RequestAnEventFromList(0, 1), 1);
    EXPECT_EQ(replays, QStringList{QStringLiteral("4 1000001 0")});
    // The arrow keys stay within the rows.
    EXPECT_EQ(search->RequestAnEventFromList(4, 1), 4);
    EXPECT_EQ(search->RequestAnEventFromList(0, -1), 0);
}

TEST_F(EventSearchTest, PagingMovesByTwelveAndNeverBelowTheFirstEvent)
{
    listAccepted();
    for (quint32 n = 1; n <= 12; ++n)
        eventReply(Event(n));
    ASSERT_TRUE(search->view().nextEnabled);
    // A full valid page enables Next, which asks for twelve events from 13. Paging stays off until
    // that page arrives, so the second call sends nothing.
    search->RequestNextEventPage();
    EXPECT_EQ(pages.back(), (Messages::EventsRequest{13, 12}));
    EXPECT_FALSE(search->view().nextEnabled);
    // While a page is fetched, paging is off.
    search->RequestNextEventPage();
    EXPECT_EQ(pages.size(), 2u);
    for (quint32 n = 13; n <= 24; ++n)
        eventReply(Event(n));
    EXPECT_TRUE(search->view().previousEnabled);
    // Previous from 13 goes back to 1. At 1 it is disabled and sends nothing, which keeps the
    // count at three requests.
    search->RequestPreviousEventPage();
    EXPECT_EQ(pages.back(), (Messages::EventsRequest{1, 12}));
    for (quint32 n = 1; n <= 12; ++n)
        eventReply(Event(n));
    EXPECT_FALSE(search->view().previousEnabled);
    search->RequestPreviousEventPage();
    EXPECT_EQ(pages.size(), 3u);
}

TEST_F(EventSearchTest, AnUnansweredPageIsRetriedThreeTimesThenTheSearchTimesOut)
{
    listAccepted();
    const quint32 number = filters.back().filterNumber;
    // Each round lets the page wait of 21 run out. That logs retry count 0, 1 or 2 and resends the
    // filter under the same number; accepting it asks for the page again with a fresh wait.
    for (int retry = 0; retry < 3; ++retry) {
        for (int i = 0; i < 21; ++i)
            countdowns.tick();
        EXPECT_TRUE(log.contains(1, QStringLiteral("Timed out waiting for Events Reply - Retrying..., Retry Count = ") +
                                        QString::number(retry)));
        ASSERT_EQ(filters.size(), size_t(retry + 2));
        EXPECT_EQ(filters.back().filterNumber, number);
        filterReply(number, 0);
    }
    // After the third retry, 20 ticks leave the wait alive. The 21st times the search out: it
    // raises a notice, goes back to the filter and resets the retry count to 0.
    for (int i = 0; i < 20; ++i)
        countdowns.tick();
    EXPECT_TRUE(notices.isEmpty());
    countdowns.tick();
    EXPECT_TRUE(log.contains(1, QStringLiteral("Retried too many times - cancelling...")));
    EXPECT_EQ(notices, QStringList{QStringLiteral("Event request timed out")});
    EXPECT_EQ(search->view().page, EventSearch::Page::Filter);
    EXPECT_EQ(search->retryCount(), 0);
}

TEST_F(EventSearchTest, RepliesAfterCloseAreIgnoredAndArmNothing)
{
    listAccepted();
    // Closing disarms the page wait. A reply arriving afterwards is logged as unexpected and does
    // not rearm it.
    search->cmdEventCloseClick();
    EXPECT_FALSE(countdowns.isArmed(search->pageWait()));
    eventReply(Event(1));
    EXPECT_FALSE(countdowns.isArmed(search->pageWait()));
    EXPECT_TRUE(log.contains(8, QStringLiteral("UDP : Event Reply not expected - ignoring")));
}

TEST_F(EventSearchTest, IncompleteFieldsTakeTheFocusAndInvalidOnesKeepTheirBound)
{
    const UnitClock::UnitTime from = search->filter().from;
    // The From date is empty and its completeness flag false, so focus goes to field 1 and nothing
    // is sent.
    search->cmdEventListClick({QStringLiteral("12:00:00"), QString(), true, false}, Texts("12:00:00", "01/06/20"));
    EXPECT_EQ(focused, QList<int>{1});
    EXPECT_TRUE(filters.empty());
    EXPECT_EQ(search->view().page, EventSearch::Page::Filter);

    // An incomplete To time moves the focus to field 2, and both bounds keep their earlier values.
    search->cmdEventListClick(Texts("00:00:00", "01/01/05"), {QString(), QString(), false, true});
    EXPECT_EQ(focused, (QList<int>{1, 2}));
    // Neither bound changed.
    EXPECT_EQ(search->filter().from, from);

    // Hour 25 makes the From text invalid. A notice is raised, but the filter is still sent, with
    // From at its earlier bound.
    search->cmdEventListClick(Texts("25:00:00", "01/01/05"), Texts("12:00:00", "01/06/20"));
    EXPECT_EQ(notices, QStringList{QStringLiteral("Specified FROM time / date is invalid")});
    ASSERT_EQ(filters.size(), 1u);
    EXPECT_EQ(filters.back().from, from);
}

TEST_F(EventSearchTest, StillAndPlayNeedAutoUpdateOffAndASelectedEvent)
{
    listAccepted();
    for (quint32 n = 1; n <= 12; ++n)
        eventReply(Event(n, n == 1 ? 16 : 103));
    // Turning Auto Update off enables Still and Play. Selecting a row then only logs that auto
    // update is disabled and replays nothing.
    search->cboUpdateImagesClick(false, -1);
    EXPECT_TRUE(search->view().stillPlayEnabled);
    search->RequestAnEventFromList(1, 0);
    EXPECT_TRUE(log.contains(1, QStringLiteral("EventListViewClick : Auto update disabled")));
    // Row -1 means no selection. Still and Play on row 1 then give camera 3 at 1000002, with still
    // 1 and 0 respectively.
    search->cmdEventGrabImageClick(-1);
    EXPECT_EQ(notices, QStringList{QStringLiteral("You must select an event")});
    search->cmdEventGrabImageClick(1);
    search->cmdEventPlayImageClick(1);
    // The global system event is no camera event for "Still"; a click replays the lowest viewable camera.
    search->cmdEventGrabImageClick(0);
    search->cboUpdateImagesClick(true, -1);
    search->RequestAnEventFromList(0, 0);
    EXPECT_EQ(replays, (QStringList{QStringLiteral("3 1000002 1"), QStringLiteral("3 1000002 0"),
                                    QStringLiteral("3 1000001 0")}));
    // Mask 4 is bit 2, which is camera 3, the lowest camera in the viewable mask 0xC.
    EXPECT_TRUE(log.contains(1, QStringLiteral("cmdEventGrabImageClick : Setting Full camera mask to 4")));
}

TEST(EventSearchRules, TheFilterCamerasFollowTheCameraCount)
{
    const struct
    {
        int count;
        EventSearch::CameraBoxes boxes;
    } cases[] = {
        {1, {4, false, false}}, {4, {4, false, false}}, {5, {6, false, false}}, {6, {6, false, false}},
        {7, {8, true, false}},  {9, {8, true, false}},  {10, {8, false, true}}, {16, {8, false, true}},
    };
    for (const auto& c : cases) {
        const EventSearch::CameraBoxes boxes = EventSearch::DisplayEventFilterCameras(c.count);
        EXPECT_EQ(boxes.lastOnFirstRow, c.boxes.lastOnFirstRow) << c.count;
        EXPECT_EQ(boxes.nineA, c.boxes.nineA) << c.count;
        EXPECT_EQ(boxes.secondRow, c.boxes.secondRow) << c.count;
    }
}

TEST_F(EventSearchTest, CopyIsShownByTheExportRightAndTheUnitsIdentity)
{
    const struct
    {
        bool exportRight;
        quint32 identity;
        bool shown;
    } cases[] = {{true, 4, true},  {true, 10, true}, {true, 13, true},  {true, 2, false},
                 {true, 9, false}, {true, 8, false}, {false, 4, false}, {false, 12, false}};
    // Among the identities tried, the copy button shows only with the export right and identity 4,
    // 10 or 13. Each case lists again before the view is read.
    for (const auto& c : cases) {
        facts.accessRights[SessionState::Export] = c.exportRight ? 1 : 0;
        facts.identityCode = c.identity;
        list();
        EXPECT_EQ(search->view().copyShown, c.shown) << c.identity << " " << c.exportRight;
    }
}

} // namespace
