/*
 * Drives the event copy command end to end without a unit. The fixture is itself the export
 * workflow the copy reports to, and a fake session records each event data request instead of
 * sending it. A test clicks copy with an event number and a source word. It then feeds an encoded
 * event data reply through the reply table, as the UDP or TCP path would, and checks what reached
 * the workflow, the notices and the log. Members are built in declaration order, so the servers,
 * the session unit and the reply table exist before the fake session that uses them.
 */
#include "search/EventCopy.h"

#include "protocol/ControlMessageHandler.h"
#include "protocol/MessageType.h"
#include "protocol/SearchMessages.h"
#include "protocol/TTCPControlClient.h"
#include "protocol/TUDPMessageServer.h"
#include "session/ReplyTable.h"
#include "tests/support/FakeFeatureSession.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr auto Unit = "127.0.0.2";

// The copy over a reply table and a fake session and workflow that record what is asked of them.
class EventCopyTest : public ::testing::Test, public SearchExport
{
protected:
    EventCopyTest()
    {
        // The copy gets the fake session and this fixture as its export workflow. It is made in
        // the constructor body, so every member it uses is already built.
        copy = std::make_unique<EventCopy>(session, *this);
        // Every notice text is collected in order, so a test can compare the whole list at once.
        QObject::connect(copy.get(), &EventCopy::notice, &owner, [this](const QString& t) { notices << t; });
    }

    // The export workflow's side.
    bool offerToCancelForCopy(const QString&, const QString&) override
    {
        // Counts each offer. While an export runs this returns false, and the click then stops at
        // the offer, as ARunningExportIsOnlyOfferedForCancelling checks.
        ++offers;
        return !exportRunning;
    }
    void setMaxFileSize(quint64 bytes) override { maxFileSize = bytes; }
    void startCopy(quint32 mask, UnitClock::UnitTime from, UnitClock::UnitTime to) override
    {
        // Records the mask in hex and both bounds as 64-bit values, so a mask of 0x4 reads "4
        // <from> <to>".
        copies << QStringLiteral("%1 %2 %3").arg(mask, 0, 16).arg(from.toU64()).arg(to.toU64());
    }
    // The event numbers asked for (not QList: its == on an empty list hands memcmp a null pointer).
    std::vector<quint32> requests() const
    {
        std::vector<quint32> numbers;
        for (const Messages::EventDataRequest& r : session.eventData)
            numbers.push_back(r.eventNumber);
        return numbers;
    }

    // Wraps the body in an encoded event data reply and hands it to the reply table as arriving on
    // the given transport from the given host. The result is the table's delivery result, which
    // the tests expect to be true even for replies the copy ignores.
    bool reply(const Messages::EventDataReply& body, int transport = ControlTransport::Udp,
               const QString& from = QLatin1String(Unit))
    {
        const QByteArray bytes = Messages::BuildEventDataReply(1, body);
        return table.deliver(&owner, transport, Wire::MessageView(bytes, Wire::ByteOrder::Wire), from);
    }

    LogCapture log;
    QObject owner;
    TUDPMessageServer udp{&owner};
    TTCPControlClient tcp{&owner};
    FakeSessionUnit sessionUnit{QLatin1String(Unit)};
    ReplyTable table{udp, tcp, sessionUnit};
    bool exportRunning = false;
    int offers = 0;
    quint64 maxFileSize = 0;
    SessionState facts;
    RequestCountdowns countdowns;
    FakeFeatureSession session{facts, table, countdowns};
    QStringList copies;
    QStringList notices;
    std::unique_ptr<EventCopy> copy;
};

// Fixed bounds for the replies' time range; they matter only as the numbers echoed into startCopy.
const UnitClock::UnitTime From{1700000000, 0};
const UnitClock::UnitTime To{1700000030, 0};

TEST_F(EventCopyTest, OnlyEventsWithPicturesAreAskedFor)
{
    // Each source word is clicked with event 7. The requested sources sit at both edges of the
    // 0-15, 18-33 and 101-116 ranges; every other case is refused with a notice.
    const struct
    {
        quint32 source;
        bool asked;
    } cases[] = {
        {0, true},   {15, true},   {18, true},      {33, true},         {101, true}, {116, true}, {16, false},
        {17, false}, {34, false},  {35, false},     {36, false},        {37, false}, {53, false}, {69, false},
        {81, false}, {117, false}, {0x8000, false}, {0xFFFF0012, true}, // the high half of the word is not part of the
                                                                        // source number
    };
    for (const auto& c : cases) {
        // Cleared per case, so each expectation sees only this click's request and notice.
        session.eventData.clear();
        notices.clear();
        copy->cmdEventCopyClick(7, c.source, 0, {});
        EXPECT_EQ(requests(), c.asked ? std::vector<quint32>{7} : std::vector<quint32>{}) << c.source;
        EXPECT_EQ(notices, c.asked ? QStringList{} : QStringList{QStringLiteral("There no images available")})
            << c.source;
    }
    // Checked only after the loop, so any click in it may have set the limit.
    EXPECT_EQ(maxFileSize, 8000000000ull);
    EXPECT_TRUE(log.contains(2, QStringLiteral("cmdEventCopyClick()")));
    EXPECT_TRUE(log.contains(8, QStringLiteral("Sending Event Data Request")));
}

TEST_F(EventCopyTest, WithoutASelectedEventNothingIsSent)
{
    // Event number 0 means no selection. The copy stops with a notice before any request, size
    // limit or pending reply.
    copy->cmdEventCopyClick(0, 20, 0, {});
    EXPECT_EQ(notices, QStringList{QStringLiteral("You must select an event")});
    EXPECT_TRUE(requests().empty());
    EXPECT_EQ(maxFileSize, 0u);
    EXPECT_FALSE(copy->replyPending());
}

TEST_F(EventCopyTest, ARunningExportIsOnlyOfferedForCancelling)
{
    // With an export running, both clicks reach only the workflow's cancel offer, including the
    // one for the unselected event 0.
    exportRunning = true;
    for (quint32 number : {0u, 7u}) {
        copy->cmdEventCopyClick(number, 20, 0, {});
    }
    EXPECT_EQ(offers, 2);
    // Neither the selection nor the event is looked at, and nothing goes to the unit.
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_TRUE(requests().empty());
    EXPECT_EQ(maxFileSize, 0u);
}

TEST_F(EventCopyTest, TheReplyExportsItsCamerasAndRangeOrSaysItFailed)
{
    // Source 20 lies in the 18-33 range that is asked for, so a reply is now awaited.
    copy->cmdEventCopyClick(7, 20, 0, {});
    ASSERT_TRUE(copy->replyPending());
    // Status 0 with mask 0x4, arriving over TCP: the copy starts with camera mask 4 and stops
    // waiting.
    ASSERT_TRUE(reply({0, 0, 0x4, From, To}, ControlTransport::Tcp));
    EXPECT_EQ(copies, QStringList{QStringLiteral("4 %1 %2").arg(From.toU64()).arg(To.toU64())});
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_FALSE(copy->replyPending());
    EXPECT_TRUE(log.contains(2, QStringLiteral("MyEventDataReplyHandler()")));
    EXPECT_TRUE(log.contains(8, QStringLiteral("TCP : Received Event Data")));

    copies.clear();
    // A second copy, source 101, is answered over UDP with status 3. No copy starts; instead there
    // is a failure notice and an error log line carrying the code.
    copy->cmdEventCopyClick(8, 101, 0, {});
    ASSERT_TRUE(reply({0, 3, 0x4, From, To}));
    EXPECT_TRUE(copies.isEmpty());
    EXPECT_EQ(notices, QStringList{QStringLiteral("Failed to obtain event details")});
    EXPECT_TRUE(log.contains(1, QStringLiteral("Event data reply status error = 3")));
    EXPECT_TRUE(log.contains(8, QStringLiteral("UDP : Received Event Data")));
}

TEST_F(EventCopyTest, RepliesNobodyAskedForOrFromAnotherHostStartNothing)
{
    // Before any request, and after the session that asked has ended.
    ASSERT_TRUE(reply({0, 0, 0x1, From, To}));
    copy->cmdEventCopyClick(7, 20, 0, {});
    // Ending the session drops the outstanding request, so the following reply is also unexpected.
    copy->SessionEnded();
    ASSERT_TRUE(reply({0, 0, 0x1, From, To}));
    EXPECT_TRUE(copies.isEmpty());
    EXPECT_TRUE(log.contains(1, QStringLiteral("Event data reply not expected - ignoring")));

    // A datagram from another host is not the unit's answer; the unit's own still is.
    copy->cmdEventCopyClick(7, 20, 0, {});
    // The same reply from another host starts no copy. The request stays outstanding, which is why
    // the unit's own reply below still starts one.
    reply({0, 0, 0x1, From, To}, ControlTransport::Udp, QStringLiteral("127.0.0.9"));
    EXPECT_TRUE(copies.isEmpty());
    ASSERT_TRUE(reply({0, 0, 0x2, From, To}));
    EXPECT_EQ(copies.size(), 1);

    // A reply cut short is dropped with a line, and the request still waits for a whole one.
    copy->cmdEventCopyClick(7, 20, 0, {});
    // Only the first 40 bytes of an encoded reply. They are handed straight to the handler,
    // bypassing the table.
    QByteArray shortReply = Messages::BuildEventDataReply(1, {0, 0, 0x1, From, To}).left(40);
    copy->MyEventDataReplyHandler(ControlTransport::Udp, Wire::MessageView(shortReply, Wire::ByteOrder::Wire));
    EXPECT_EQ(copies.size(), 1);
    EXPECT_TRUE(copy->replyPending());
    EXPECT_TRUE(log.contains(4, QStringLiteral("Event data reply of 40 bytes is too short - ignoring")));
}

} // namespace
