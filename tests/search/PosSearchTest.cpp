/*
 * Tests that drive PosSearch and PosCopy the way a running viewer would. Replies are built as
 * datagrams and pushed through the UDP server into the reply table, which hands them to the
 * search. The session fake keeps every request the search sends. The request countdowns are ticked
 * by hand, and the search's signals are collected into string lists. The fixture is also the
 * SearchExport, so the search and the copy call back into it, and the tests check what reached it.
 */
#include "search/PosSearch.h"

#include "protocol/MessageType.h"
#include "protocol/TTCPControlClient.h"
#include "protocol/TUDPMessageServer.h"
#include "search/PosCopy.h"
#include "session/ReplyTable.h"
#include "session/SessionState.h"
#include "tests/support/FakeFeatureSession.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>
#include <span>

namespace {

// Given both to sessionUnit and as the default sender in receive, so fed replies come from the
// session's own unit.
constexpr auto Unit = "127.0.0.2";

// The search over a reply table fed as the UDP server's socket would feed it, its own countdowns and a
// session that records the requests sent.
// The session's side: every request kept, and as text in the order they went.
class PosRequests final : public FakeFeatureSession
{
public:
    using FakeFeatureSession::FakeFeatureSession;
    // One entry per request in send order: "filter N", "lines N first count" or "data N line".
    QStringList sent;
    void SendPosFilterRequest(const Messages::PosFilterRequest& r) override
    {
        // The base call is what fills posFilters, posLines and the other kept requests, which the
        // fixture reads through `filters` and `lines`. Without it, answerPage would have no
        // request to answer.
        FakeFeatureSession::SendPosFilterRequest(r);
        sent << QStringLiteral("filter %1").arg(r.filterNumber);
    }
    void SendPosLinesRequest(const Messages::PosLinesRequest& r) override
    {
        FakeFeatureSession::SendPosLinesRequest(r);
        sent << QStringLiteral("lines %1 %2 %3").arg(r.filterNumber).arg(r.firstLine).arg(r.lineCount);
    }
    void SendPosDataRequest(const Messages::PosDataRequest& r) override
    {
        FakeFeatureSession::SendPosDataRequest(r);
        sent << QStringLiteral("data %1 %2").arg(r.filterNumber).arg(r.lineNumber);
    }
};

// Being the SearchExport itself lets the export callbacks below record straight into fixture
// fields.
class PosSearchTest : public ::testing::Test, public SearchExport
{
protected:
    // These facts let a search go out at once: logged in, POS text available and a playback
    // request. A live request defers the search instead, as the live-mode test shows. The copy is
    // built after the search because it takes the search by reference.
    PosSearchTest()
    {
        facts.loginState = SessionState::LoggedIn;
        facts.cameraCount = 4;
        facts.posTextAvailable = true;
        facts.sessionRequest = SessionState::PlaybackRequest;
        search = std::make_unique<PosSearch>(session, *this);
        copy = std::make_unique<PosCopy>(session, *search, *this);
        QObject::connect(search.get(), &PosSearch::notice, &owner, [this](const QString& t) { notices << t; });
        QObject::connect(search.get(), &PosSearch::replayRequested, &owner,
                         [this](int camera, UnitClock::UnitTime from, bool still) {
                             // The bool prints as 0 or 1, as in the replay test's expected "3
                             // 1700000002 0".
                             replays << QStringLiteral("%1 %2 %3").arg(camera).arg(from.seconds).arg(still);
                         });
        QObject::connect(search.get(), &PosSearch::keywordArmed, &owner, [this](const QString& k) { keywords << k; });
        QObject::connect(search.get(), &PosSearch::openRequested, &owner, [this] { ++opened; });
        // Set before any search, so the bound texts below are read with ':' in times and '/' in
        // dates.
        search->setDateFormat({1, u':', u'/', true});
    }

    // The export workflow's side.
    bool offerToCancelForCopy(const QString&, const QString&) override { return !exportRunning; }
    void setMaxFileSize(quint64 bytes) override { maxFileSize = bytes; }
    // The copy test's reply for camera 4 arrives here as mask 8 (bit 3) over 1000 to 1030.
    void startCopy(quint32 mask, UnitClock::UnitTime from, UnitClock::UnitTime to) override
    {
        copies << QStringLiteral("%1 %2 %3").arg(mask).arg(from.seconds).arg(to.seconds);
    }

    // The datagram is taken by value, so its buffer stays alive for the whole call, and data() on
    // the non-const copy yields the writable span the server takes.
    void receive(QByteArray datagram, const QString& from = QLatin1String(Unit))
    {
        udp.ProcessMessage(from, std::span<char>(datagram.data(), size_t(datagram.size())));
    }
    // A result of 0 is the acceptance; the refusal test feeds the other codes.
    void filterReply(qint32 number, quint32 result)
    {
        receive(Messages::BuildPosFilterReply(1, {quint32(number), result}));
    }
    void tick(qint32 number) { receive(Messages::BuildPosTick(1, {quint32(number)})); }
    // The unit's answer to the last lines request from a result of `total` lines.
    void answerPage(int total, qint32 filter = -1)
    {
        const Messages::PosLinesRequest& r = lines.back();
        for (qint32 n = r.firstLine; n < r.firstLine + r.lineCount; ++n) {
            Messages::PosLinesReply reply;
            reply.filterNumber = filter >= 0 ? quint32(filter) : r.filterNumber;
            reply.lineNumber = quint32(n);
            if (n <= total) {
                reply.camera = 1 + n % 4;
                reply.time = {1700000000 + n, 0x80};
                reply.text = "LINE " + QByteArray::number(n) + " ZEBRA";
            } else {
                reply.flags = 1;
            }
            receive(Messages::BuildPosLinesReply(1, reply));
        }
    }
    static PosSearch::BoundTexts Texts(const char* time, const char* date)
    {
        return {QLatin1String(time), QLatin1String(date), true, true};
    }
    std::array<bool, PosSearch::BoxCount> AllBoxes() const
    {
        // Every box checked: with four cameras this still yields mask 0xFFFF, because hidden
        // checked boxes count.
        std::array<bool, PosSearch::BoxCount> boxes;
        boxes.fill(true);
        return boxes;
    }
    void searchFor(const QString& text = QStringLiteral("zebra"))
    {
        // Read day/month/year, the bounds are 1 Jan 2023 00:00 (1672531200) and 1 Jun 2024 12:00
        // (1717243200).
        search->cmdPOSSearchClick(Texts("00:00:00", "01/01/23"), Texts("12:00:00", "01/06/24"), text, AllBoxes());
    }
    // Searches and has the unit accept the search.
    void searchAccepted()
    {
        searchFor();
        // An ASSERT in a void helper only leaves the helper; the calling test goes on, so a
        // failure here shows as further failures below.
        ASSERT_FALSE(filters.empty());
        // Answers under the search's current number, since restarts move it on from 1.
        filterReply(search->filterNumber(), 0);
        ASSERT_FALSE(lines.empty());
    }
    void expire(RequestCountdowns::KindId id)
    {
        // Ticks until the countdown stands at 1 or is disarmed, then ticks once more so that it
        // goes off. For example, from 3 that is two ticks to reach 1 and a third to expire.
        ASSERT_TRUE(countdowns.isArmed(id));
        while (countdowns.isArmed(id) && countdowns.value(id) > 1)
            countdowns.tick();
        countdowns.tick();
    }

    // Declared first, so it is built before everything else and catches logging from the
    // constructors.
    LogCapture log;
    QObject owner;
    TUDPMessageServer udp{&owner};
    TTCPControlClient tcp{&owner};
    FakeSessionUnit sessionUnit{QLatin1String(Unit)};
    // Order matters here: the table needs udp, tcp and sessionUnit, and session needs facts, table
    // and countdowns, all declared above them.
    ReplyTable table{udp, tcp, sessionUnit};
    RequestCountdowns countdowns;
    SessionState facts;
    PosRequests session{facts, table, countdowns};
    bool exportRunning = false;
    quint64 maxFileSize = 0;
    std::vector<Messages::PosFilterRequest>& filters = session.posFilters;
    std::vector<Messages::PosLinesRequest>& lines = session.posLines;
    QStringList& sent = session.sent;
    QStringList notices;
    QStringList replays;
    QStringList keywords;
    QStringList copies;
    int opened = 0;
    // Declared after owner and before copy, so the copy, which refers to the search, is destroyed
    // first, and both go before owner's connections end.
    std::unique_ptr<PosSearch> search;
    std::unique_ptr<PosCopy> copy;
};

// The text is longer than the field, so the request carries exactly SearchTextLimit characters.
// Filter numbers start at 1, and the filter wait gives way to the lines wait only when the reply
// comes.
TEST_F(PosSearchTest, SearchSendsTheStoredFilterAndAnAcceptanceAsksForTheFirstEightLines)
{
    searchFor(QStringLiteral("Zebra stripes that run on and on past the fifty-one characters of the field"));
    ASSERT_EQ(filters.size(), 1u);
    const Messages::PosFilterRequest& f = filters.front();
    EXPECT_EQ(f.filterNumber, 1u);
    EXPECT_EQ(f.sourceMask, 0xFFFFu);
    EXPECT_EQ(f.searchText.size(), PosSearch::SearchTextLimit);
    EXPECT_EQ(f.from.seconds, 1672531200); // 01/01/23 day/month/year
    EXPECT_EQ(f.from.flags, UnitClock::DstUnknownFlag);
    EXPECT_EQ(f.to.seconds, 1717243200);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(search->view().searchRunning);
    EXPECT_TRUE(search->view().resultsPanelShown);
    EXPECT_EQ(search->view().searchingText, QStringLiteral("Searching"));
    EXPECT_TRUE(countdowns.isArmed(search->filterWait()));
    filterReply(1, 0);
    EXPECT_FALSE(countdowns.isArmed(search->filterWait()));
    EXPECT_TRUE(countdowns.isArmed(search->linesWait()));
    EXPECT_EQ(sent.last(), QStringLiteral("lines 1 1 8"));
}

TEST_F(PosSearchTest, ASearchPressedWhileOneRunsStopsItFirstAndItsLateReplyIsIgnored)
{
    searchFor();
    searchFor();
    EXPECT_EQ(sent,
              (QStringList{QStringLiteral("filter 1"), QStringLiteral("lines 1 -1 -1"), QStringLiteral("filter 2")}));
    filterReply(1, 0);
    EXPECT_TRUE(log.contains(QStringLiteral("POS Filter Reply received : This has been superceeded - ignoring")));
    EXPECT_EQ(sent.size(), 3);
    EXPECT_TRUE(countdowns.isArmed(search->filterWait()));
    // Lines of the stopped search fill nothing either.
    filterReply(2, 0);
    answerPage(20, 1);
    EXPECT_TRUE(search->rows().isEmpty());
    answerPage(20);
    EXPECT_EQ(search->rows().size(), 8);
}

TEST_F(PosSearchTest, TwentyLinesArePagedFromOneNineAndSeventeenWithTheEndShownEmpty)
{
    searchAccepted();
    answerPage(20);
    ASSERT_EQ(search->rows().size(), 8);
    EXPECT_EQ(search->rows()[0].text, QStringLiteral("22:13:21|14/11/2023|  02|LINE 1 ZEBRA"));
    EXPECT_TRUE(search->view().nextEnabled);
    EXPECT_FALSE(search->view().previousEnabled);
    EXPECT_FALSE(search->view().searchRunning);
    EXPECT_FALSE(search->view().searchingShown);
    search->RequestNextPOSPage();
    EXPECT_EQ(sent.last(), QStringLiteral("lines 1 9 8"));
    EXPECT_TRUE(search->view().searchingShown);
    EXPECT_FALSE(search->view().copyEnabled);
    answerPage(20);
    search->RequestNextPOSPage();
    EXPECT_EQ(sent.last(), QStringLiteral("lines 1 17 8"));
    answerPage(20);
    ASSERT_EQ(search->rows().size(), 8);
    int valid = 0;
    for (const PosSearch::Row& row : search->rows())
        valid += row.valid ? 1 : 0;
    EXPECT_EQ(valid, 4);
    EXPECT_TRUE(search->rows()[4].text.isEmpty());
    EXPECT_EQ(search->page()[4].record.camera, -1);
    EXPECT_FALSE(search->view().nextEnabled);
    EXPECT_TRUE(search->view().previousEnabled);
    EXPECT_TRUE(search->view().copyEnabled);
    search->RequestPrevPOSPage();
    EXPECT_EQ(sent.last(), QStringLiteral("lines 1 9 8"));
}

// With the end inside the first page there is nothing to page either way, and the lines wait is
// disarmed.
TEST_F(PosSearchTest, ThreeLinesShowThreeRowsWithBothPageButtonsOffAndCopyOn)
{
    searchAccepted();
    answerPage(3);
    ASSERT_EQ(search->rows().size(), 8);
    EXPECT_TRUE(search->rows()[2].valid);
    EXPECT_FALSE(search->rows()[3].valid);
    EXPECT_FALSE(search->view().nextEnabled);
    EXPECT_FALSE(search->view().previousEnabled);
    EXPECT_TRUE(search->view().copyEnabled);
    EXPECT_FALSE(countdowns.isArmed(search->linesWait()));
}

TEST_F(PosSearchTest, RefusalsShowTheirTextAndLeaveTheWindowSearching)
{
    // Codes 2, 6, 8 and 9 share one text, 7 means no data, and any other code shows its number.
    const struct
    {
        quint32 code;
        const char* text;
    } cases[] = {{2, "POS request not authorised"}, {6, "POS request not authorised"},
                 {8, "POS request not authorised"}, {9, "POS request not authorised"},
                 {7, "No POS data found"},          {3, "POS request refused (code 3)"}};
    for (const auto& c : cases) {
        notices.clear();
        searchFor();
        filterReply(search->filterNumber(), c.code);
        EXPECT_EQ(notices, QStringList{QLatin1String(c.text)}) << c.code;
        EXPECT_TRUE(search->view().searchingShown);
        EXPECT_FALSE(countdowns.isArmed(search->linesWait()));
    }
}

// The dots cycle with period four. A tick also rearms the lines wait to LinesSeconds after a
// countdown tick has lowered it. Once a copy's data request is pending, ticks no longer arm the
// lines wait.
TEST_F(PosSearchTest, TicksRunTheProgressTextAndKeepTheLinesWaitUnlessACopyWaits)
{
    searchAccepted();
    QStringList texts;
    for (int i = 0; i < 5; ++i) {
        tick(search->filterNumber());
        texts << search->view().searchingText;
    }
    EXPECT_EQ(texts,
              (QStringList{QStringLiteral("Searching."), QStringLiteral("Searching.."), QStringLiteral("Searching..."),
                           QStringLiteral("Searching"), QStringLiteral("Searching.")}));
    countdowns.tick();
    tick(search->filterNumber());
    EXPECT_EQ(countdowns.value(search->linesWait()), PosSearch::LinesSeconds);

    answerPage(3);
    search->StartPOSCopy(0);
    ASSERT_TRUE(search->dataRequestPending());
    search->RequestNextPOSPage(); // disabled: the end was seen
    EXPECT_FALSE(countdowns.isArmed(search->linesWait()));
    tick(search->filterNumber());
    EXPECT_FALSE(countdowns.isArmed(search->linesWait()));
    EXPECT_TRUE(log.contains(QStringLiteral("Checking POSDataRequestPending - true")));
}

// Each expiry of the lines wait restarts the search under the next filter number, up to three
// retries. The fourth expiry gives up with a notice and resets the retry count. A filter wait that
// expires only logs.
TEST_F(PosSearchTest, ASilentUnitMakesTheLinesWaitStartTheSearchAgainThreeTimesThenGiveUp)
{
    searchAccepted();
    for (int retry = 1; retry <= 3; ++retry) {
        expire(search->linesWait());
        ASSERT_EQ(filters.size(), size_t(1 + retry));
        EXPECT_EQ(filters.back().filterNumber, quint32(1 + retry));
        EXPECT_EQ(search->linesRetryCount(), retry);
        filterReply(search->filterNumber(), 0);
    }
    expire(search->linesWait());
    EXPECT_EQ(filters.size(), 4u);
    EXPECT_EQ(notices, QStringList{QStringLiteral("POS lines request timed out")});
    EXPECT_EQ(search->linesRetryCount(), 0);
    // The filter's own wait expires silently.
    searchFor();
    expire(search->filterWait());
    EXPECT_EQ(notices.size(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("Timed out waiting for Pos Filter Reply")));
}

TEST_F(PosSearchTest, ReplayingALineArmsItsTextAndPlaysItsCameraFromItsTime)
{
    searchAccepted();
    answerPage(3);
    search->lstPosResultsClick(1);
    EXPECT_EQ(keywords, QStringList{QStringLiteral("LINE 2 ZEBRA")});
    EXPECT_EQ(replays, QStringList{QStringLiteral("3 1700000002 0")});
    // An empty row changes nothing.
    search->lstPosResultsClick(5);
    search->lstPosResultsClick(-1);
    EXPECT_EQ(replays.size(), 1);
    EXPECT_EQ(keywords.size(), 1);
}

// In live mode the window opens but the filter waits for Connected. A second Connected with
// nothing waiting only resets the window to its filter panel, and SessionEnded drops a waiting
// search.
TEST_F(PosSearchTest, InLiveModeTheSearchWaitsForThePlaybackConnection)
{
    facts.sessionRequest = SessionState::LiveRequest;
    searchFor();
    EXPECT_TRUE(filters.empty());
    EXPECT_TRUE(search->searchPending());
    EXPECT_EQ(opened, 1);
    search->Connected(true, 4);
    ASSERT_EQ(filters.size(), 1u);
    EXPECT_FALSE(search->searchPending());
    EXPECT_TRUE(log.contains(QStringLiteral("FeatureConnectReply: calling StartPosSearch")));
    // Without a waiting search a connection prepares the window.
    search->Connected(true, 4);
    EXPECT_EQ(filters.size(), 1u);
    EXPECT_TRUE(search->view().filterPanelShown);
    EXPECT_FALSE(search->view().resultsPanelShown);
    // The session's end forgets a waiting search.
    searchFor();
    facts.sessionRequest = SessionState::LiveRequest;
    search->SessionEnded();
    EXPECT_FALSE(search->view().filterButtonsShown);
}

TEST_F(PosSearchTest, CopyAsksForTheLinesFootageAndTheReplyExportsItsCamera)
{
    searchAccepted();
    answerPage(3);
    search->StartPOSCopy(2);
    EXPECT_EQ(sent.last(), QStringLiteral("data 1 3"));
    EXPECT_EQ(maxFileSize, 8000000000ull);
    EXPECT_TRUE(countdowns.isArmed(search->dataWait()));
    receive(Messages::BuildPosDataReply(1, {1, 4, 3, 0, {1000, 0}, {1030, 0}}));
    EXPECT_EQ(copies, QStringList{QStringLiteral("8 1000 1030")});
    EXPECT_FALSE(search->dataRequestPending());
    EXPECT_FALSE(countdowns.isArmed(search->dataWait()));
    // A reply nobody waits for starts nothing; a refusal shows "Data error".
    receive(Messages::BuildPosDataReply(1, {1, 4, 3, 0, {1000, 0}, {1030, 0}}));
    EXPECT_EQ(copies.size(), 1);
    search->StartPOSCopy(0);
    receive(Messages::BuildPosDataReply(1, {1, 4, 1, 1, {}, {}}));
    EXPECT_EQ(copies.size(), 1);
    EXPECT_EQ(search->view().searchingText, QStringLiteral("Data error"));
    // A camera out of range is refused too.
    search->StartPOSCopy(0);
    receive(Messages::BuildPosDataReply(1, {1, 40, 1, 0, {1000, 0}, {1030, 0}}));
    EXPECT_EQ(copies.size(), 1);
    // While an export runs the request is not sent.
    exportRunning = true;
    const qsizetype before = sent.size();
    search->StartPOSCopy(0);
    EXPECT_EQ(sent.size(), before);
}

// The three silent expiries each clear the pending flag; only the fourth unanswered copy brings a
// notice.
TEST_F(PosSearchTest, AnUnansweredCopyClearsItsFlagSilentlyThreeTimesThenSaysSo)
{
    searchAccepted();
    answerPage(3);
    for (int i = 0; i < 3; ++i) {
        search->StartPOSCopy(0);
        expire(search->dataWait());
        EXPECT_FALSE(search->dataRequestPending());
        EXPECT_TRUE(notices.isEmpty());
    }
    search->StartPOSCopy(0);
    expire(search->dataWait());
    EXPECT_EQ(notices, QStringList{QStringLiteral("POS data request timed out")});
}

// Layouts: 1 to 4 cameras fill four first-row boxes, 5 and 6 fill six, 7 to 9 fill eight plus box
// 9a, and 10 or more fill eight plus a second row. Box 9a counts as camera 9 (0x100) only with
// fewer than ten cameras, and 9b only with ten or more. Indices 1 and 16 give 0x8002 even with
// four cameras.
TEST(PosSearchRules, CameraBoxesFollowTheCameraCountAndEveryCheckedBoxCounts)
{
    const struct
    {
        int cameras;
        int firstRow;
        bool nineA;
        bool secondRow;
    } layouts[] = {{1, 4, false, false}, {4, 4, false, false}, {5, 6, false, false}, {6, 6, false, false},
                   {7, 8, true, false},  {9, 8, true, false},  {10, 8, false, true}, {16, 8, false, true}};
    for (const auto& c : layouts) {
        const PosSearch::CameraBoxes boxes = PosSearch::ArrangeCameraBoxes(c.cameras);
        EXPECT_EQ(boxes.lastOnFirstRow, c.firstRow) << c.cameras;
        EXPECT_EQ(boxes.nineA, c.nineA) << c.cameras;
        EXPECT_EQ(boxes.secondRow, c.secondRow) << c.cameras;
    }
    std::array<bool, PosSearch::BoxCount> only9a{};
    only9a[PosSearch::Box9a] = true;
    std::array<bool, PosSearch::BoxCount> only9b{};
    only9b[PosSearch::Box9b] = true;
    std::array<bool, PosSearch::BoxCount> two16{};
    two16[1] = true;
    two16[16] = true;
    const struct
    {
        std::array<bool, PosSearch::BoxCount> boxes;
        int cameras;
        quint32 mask;
    } masks[] = {{only9a, 9, 0x100}, {only9a, 12, 0}, {only9b, 12, 0x100}, {only9b, 4, 0}, {two16, 4, 0x8002}};
    for (const auto& c : masks)
        EXPECT_EQ(PosSearch::SourceMask(c.boxes, c.cameras), c.mask) << c.cameras;
}

} // namespace
