// The event panel of the real viewer against vidora-unit's event log: pages, paging, replay, a late filter
// answer, a unit that never sends the events, and Copy of an event into an archive file.
#include "search/EventSearch.h"

#include "../app/WindowParts.h"
#include "FixedCopyName.h"
#include "UnitTrace.h"
#include "ViewerSession.h"
#include "app/TfrmController.h"
#include "export/ExportWorkflow.h"
#include "export/widgets/FileExportUi.h"
#include "session/ConnectionLifecycle.h"
#include "session/Session.h"
#include "session/SessionTimers.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

// Seconds before the unit's start of the scripted events: event n of the result (oldest first) is
// 3000 - 100 (n - 1) seconds back; event 27 is the keyword of camera 3 (source 103).
constexpr int KeywordEvent = 27;

QStringList ThirtyEvents()
{
    QStringList args;
    for (int n = 1; n <= 30; ++n) {
        const int back = 3000 - 100 * (n - 1);
        const QString script = n == KeywordEvent ? QStringLiteral("keyword:3:on:-%1:NO SALE").arg(back)
                                                 : QStringLiteral("alarm:%1:on:-%2").arg(1 + n % 4).arg(back);
        args << QStringLiteral("--event") << script;
    }
    return args;
}

class EventSearchE2e : public ViewerSession
{
protected:
    EventSearchE2e() : m_trace(m_dir.filePath(QStringLiteral("trace.jsonl"))) {}

    // Logged in to a unit (four cameras unless told) with POS text and only the scripted events; the panel
    // open.
    void openPanel(const QStringList& extra, int cameras = 4)
    {
        startUnit(QStringList{QStringLiteral("--user"), QStringLiteral("viewer:secret"), QStringLiteral("--cameras"),
                              QString::number(cameras), QStringLiteral("--pos"), QStringLiteral("--title"),
                              QStringLiteral("3:Back Door"), QStringLiteral("--events"), QStringLiteral("0"),
                              QStringLiteral("--status-period"), QStringLiteral("0"), QStringLiteral("--trace"),
                              m_trace.path()} +
                  ThirtyEvents() + extra);
        answerLogins({{QStringLiteral("viewer"), QStringLiteral("secret")}});
        connectToUnit();
        ASSERT_TRUE(WaitFor([&] { return viewer().session().isLoggedIn(); }));
        // The address carries a port: control messages go on the TCP control channel once it is accepted.
        ASSERT_TRUE(log().waitForCount(QStringLiteral("Connected in Control mode"), 1));
        part<QPushButton>(viewer(), "mmcmdEvent")->click();
        // Opening from live pictures reopens the video channel for paused playback (challenged, then answered
        // from the session's login).
        ASSERT_FALSE(m_trace.waitForReceivedCount(QStringLiteral("Connect"), 4).isEmpty());
        ASSERT_TRUE(WaitFor([&] { return viewer().session().isLoggedIn(); }));
        // The control channel follows the video channel.
        ASSERT_TRUE(log().waitForCount(QStringLiteral("Connected in Control mode"), 2));
        ASSERT_EQ(search().view().page, EventSearch::Page::Filter);
        // Keyword events are offered by a unit with POS text.
        QCheckBox* keyword = part<QCheckBox>(viewer(), "chkTypeKeyword");
        ASSERT_TRUE(keyword->isVisible());
        keyword->click();
        ASSERT_EQ(search().filter().types, 0xEu);
    }
    EventSearch& search() { return viewer().eventSearch(); }
    QTreeWidget* list() { return part<QTreeWidget>(viewer(), "EventListView"); }
    QPushButton* button(const char* name) { return part<QPushButton>(viewer(), name); }
    // The list shows a complete page starting at `first`.
    bool pageShown(quint32 first, int rows)
    {
        return WaitFor([&] {
            return search().view().listShown && search().firstEvent() == first && list()->topLevelItemCount() == rows;
        });
    }
    QList<quint32> eventNumbers()
    {
        QList<quint32> numbers;
        for (const EventRows::Row& row : search().rows())
            numbers << row.eventNumber;
        return numbers;
    }
    static QList<quint32> Range(quint32 first, quint32 last)
    {
        QList<quint32> numbers;
        for (quint32 n = first; n <= last; ++n)
            numbers << n;
        return numbers;
    }

    QTemporaryDir m_dir;
    UnitTrace m_trace;
};

TEST_F(EventSearchE2e, ThirtyEventsPageByTwelveAndAKeywordEventReplaysItsCamera)
{
    openPanel({});
    button("cmdEventList")->click();
    ASSERT_TRUE(pageShown(1, 12));
    EXPECT_EQ(eventNumbers(), Range(1, 12));
    EXPECT_TRUE(button("cmdEventNext")->isEnabled());
    EXPECT_FALSE(button("cmdEventPrevious")->isEnabled());
    // The unit searched with the panel's filter and echoed its number.
    const QJsonObject filter = m_trace.received(QStringLiteral("EventFilterRequest")).last();
    EXPECT_EQ(filter.value(QStringLiteral("event_types")).toString(), QStringLiteral("0x0000000e"));
    EXPECT_EQ(filter.value(QStringLiteral("state")).toInteger(), 2);
    EXPECT_EQ(filter.value(QStringLiteral("cameras")).toString(), QStringLiteral("0x0000ffff"));
    const QJsonObject accepted = m_trace.sent(QStringLiteral("EventFilterReply")).last();
    EXPECT_EQ(accepted.value(QStringLiteral("filter_number")), filter.value(QStringLiteral("filter_number")));
    EXPECT_EQ(accepted.value(QStringLiteral("first_value")).toString(), QStringLiteral("30"));

    button("cmdEventNext")->click();
    ASSERT_TRUE(pageShown(13, 12));
    EXPECT_EQ(eventNumbers(), Range(13, 24));
    EXPECT_TRUE(button("cmdEventPrevious")->isEnabled());
    button("cmdEventNext")->click();
    ASSERT_TRUE(pageShown(25, 6));
    EXPECT_EQ(eventNumbers(), Range(25, 30));
    // The six replies past the end are invalid: there is no further page.
    EXPECT_FALSE(button("cmdEventNext")->isEnabled());

    // "<<" goes back a page at a time and never below the first event.
    button("cmdEventPrevious")->click();
    ASSERT_TRUE(pageShown(13, 12));
    button("cmdEventPrevious")->click();
    ASSERT_TRUE(pageShown(1, 12));
    EXPECT_FALSE(button("cmdEventPrevious")->isEnabled());
    search().RequestPreviousEventPage();
    EXPECT_EQ(search().firstEvent(), 1u);
    for (const QJsonObject& request : m_trace.received(QStringLiteral("EventsRequest"))) {
        EXPECT_GE(request.value(QStringLiteral("first_event")).toInteger(), 1);
        EXPECT_EQ(request.value(QStringLiteral("count")).toInteger(), 12);
    }

    button("cmdEventNext")->click();
    ASSERT_TRUE(pageShown(13, 12));
    button("cmdEventNext")->click();
    ASSERT_TRUE(pageShown(25, 6));
    const int row = KeywordEvent - 25;
    QTreeWidgetItem* item = list()->topLevelItem(row);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(0), QStringLiteral("KEYWORD"));
    EXPECT_EQ(item->text(1), QStringLiteral("+"));
    EXPECT_EQ(item->text(2), QStringLiteral("Back Door"));
    EXPECT_TRUE(item->toolTip(0).contains(QStringLiteral("KEYWORD on: camera 3 (Back Door)")));
    const qint64 eventTime = search().rows().at(row).when.seconds;

    const qsizetype before = m_trace.received(QStringLiteral("ImageControlRequest")).size();
    list()->setCurrentItem(item);
    Q_EMIT list()->itemClicked(item, 0);
    const QJsonObject replay = m_trace.waitForReceivedCount(QStringLiteral("ImageControlRequest"), before + 1);
    ASSERT_FALSE(replay.isEmpty());
    EXPECT_EQ(replay.value(QStringLiteral("mode")).toInteger(), 1);
    EXPECT_EQ(replay.value(QStringLiteral("cameras")).toString(), QStringLiteral("0x00000004"));
    EXPECT_EQ(replay.value(QStringLiteral("resolution_or_play_mode")).toInteger(), 0);
    EXPECT_EQ(replay.value(QStringLiteral("speed")).toInteger(), 5);
    EXPECT_EQ(UnitTrace::Seconds(replay.value(QStringLiteral("from"))), eventTime);
    EXPECT_EQ(replay.value(QStringLiteral("to")).toString(), QStringLiteral("open"));
    // Camera 3's recording arrives from the event's time on.
    EXPECT_TRUE(WaitFor(
        [&] {
            const qint64 shown = qint32(quint32(viewer().session().lifecycle().pictureTime() >> 32));
            return tileCamera(1) == 3 && shown >= eventTime && shown < eventTime + 30;
        },
        10000));
    // The list kept the row selected.
    EXPECT_EQ(list()->currentItem(), item);

    button("cmdEventClose")->click();
    EXPECT_EQ(search().view().page, EventSearch::Page::Closed);
    EXPECT_FALSE(part<QWidget>(viewer(), "pnlEvents")->isVisible());
}

TEST_F(EventSearchE2e, ThePanelTakesNoRoomOfItsOwnAndLeavesThePicturesTheirs)
{
    // The window starts at its smallest size; sixteen cameras give the filter its widest rows of boxes.
    openPanel({}, 16);
    QWidget* panel = part<QWidget>(viewer(), "pnlEvents");
    QWidget* pictures = part<QWidget>(viewer(), "Panel1");
    ASSERT_TRUE(WaitFor([&] { return panel->isVisible(); }));
    ASSERT_TRUE(part<QCheckBox>(viewer(), "chkEventCam16")->isVisible());
    // Replaying shows the timeline under the pictures, which may ask for a little more than the smallest
    // window; the panel lies over the controls and adds nothing.
    const auto liesInside = [&](const char* page) {
        QCoreApplication::processEvents();
        const QRect inWindow(panel->mapTo(&viewer(), QPoint(0, 0)), panel->size());
        EXPECT_TRUE(viewer().rect().contains(inWindow)) << page;
        EXPECT_LT(viewer().width(), TfrmController::MinWidth + panel->minimumSizeHint().width()) << page;
        EXPECT_EQ(panel->size().expandedTo(panel->minimumSizeHint()), panel->size()) << page;
        EXPECT_GE(pictures->width(), TfrmController::MinWidth / 2) << page;
    };
    liesInside("filter");
    button("cmdEventList")->click();
    ASSERT_TRUE(pageShown(1, 12));
    liesInside("list");
}

TEST_F(EventSearchE2e, AFilterAnswerThatComesAfterFilterWasPressedAgainIsIgnored)
{
    openPanel({QStringLiteral("--event-filter-delay"), QStringLiteral("1500")});
    button("cmdEventList")->click();
    ASSERT_FALSE(m_trace.waitForReceived(QStringLiteral("EventFilterRequest")).isEmpty());
    button("cmdEventFilter")->click();
    ASSERT_TRUE(waitForLine("Event Filter Reply received : This has been superceeded - ignoring", 10000));
    EXPECT_TRUE(m_trace.received(QStringLiteral("EventsRequest")).isEmpty());
    EXPECT_EQ(search().view().page, EventSearch::Page::Filter);
}

TEST_F(EventSearchE2e, AUnitThatDropsThePagesIsAskedFourTimesThenTheSearchTimesOut)
{
    openPanel({QStringLiteral("--drop-event-replies")});
    // The test counts the seconds itself.
    viewer().session().timers().timerGeneralMessageTimout().stop();
    const auto tick = [&](int times) {
        for (int i = 0; i < times; ++i)
            viewer().session().timers().timerGeneralMessageTimoutTimer();
    };
    const QString ack = QStringLiteral("Event Filter Reply message received : ACK : 30, 30");
    button("cmdEventList")->click();
    for (int retry = 0; retry < 3; ++retry) {
        ASSERT_TRUE(WaitFor([&] { return log().countContaining(ack) >= retry + 1; }, 10000));
        tick(20);
        EXPECT_EQ(log().countContaining(QStringLiteral("Retry Count = ")), retry);
        tick(1);
        EXPECT_TRUE(logged(QStringLiteral("Timed out waiting for Events Reply - Retrying..., Retry Count = %1")
                               .arg(retry)
                               .toUtf8()
                               .constData()));
    }
    ASSERT_TRUE(WaitFor([&] { return log().countContaining(ack) >= 4; }, 10000));
    EXPECT_FALSE(dialogShown("Event request timed out"));
    tick(21);
    EXPECT_TRUE(logged("Retried too many times - cancelling..."));
    EXPECT_TRUE(dialogShown("Event request timed out"));
    EXPECT_EQ(search().view().page, EventSearch::Page::Filter);
    // Every retry repeated the same search.
    const QList<QJsonObject> filters = m_trace.received(QStringLiteral("EventFilterRequest"));
    ASSERT_EQ(filters.size(), 4);
    for (const QJsonObject& f : filters)
        EXPECT_EQ(f.value(QStringLiteral("filter_number")), filters.first().value(QStringLiteral("filter_number")));
}

} // namespace

TEST_F(EventSearchE2e, CopyOfAKeywordEventExportsItsFootageByteForByte)
{
    // One more alarm, of an input that has no camera on this four-camera unit: it has no footage.
    openPanel({QStringLiteral("--export-pace"), QStringLiteral("fast"), QStringLiteral("--event"),
               QStringLiteral("alarm:9:on:-50")});
    const QString fileName = m_dir.filePath(QStringLiteral("keyword.qxi"));
    viewer().fileExport().setCopyNamePrompt(std::make_unique<FixedCopyName>(fileName));
    ExportWorkflow& workflow = viewer().fileExport().workflow();
    button("cmdEventList")->click();
    ASSERT_TRUE(pageShown(1, 12));
    button("cmdEventNext")->click();
    ASSERT_TRUE(pageShown(13, 12));
    button("cmdEventNext")->click();
    ASSERT_TRUE(pageShown(25, 7));
    QPushButton* copy = button("cmdEventCopy");
    ASSERT_TRUE(copy->isVisible());

    // Nothing selected: the operator is told, and the unit is not asked.
    list()->clearSelection();
    copy->click();
    EXPECT_TRUE(dialogShown("You must select an event"));

    // The alarm without a camera: the unit refuses and the viewer says so.
    list()->setCurrentItem(list()->topLevelItem(31 - 25));
    copy->click();
    ASSERT_TRUE(WaitFor([&] { return dialogShown("Failed to obtain event details"); }, 10000));
    EXPECT_TRUE(logged("Event data reply status error = 3"));
    ASSERT_EQ(m_trace.received(QStringLiteral("EventDataRequest")).size(), 1);
    EXPECT_EQ(m_trace.received(QStringLiteral("EventDataRequest")).first().value(QStringLiteral("event_number")), 31);
    EXPECT_FALSE(workflow.ExportInProgress());

    // The keyword event: the unit names camera 3 and the seconds around the event, and the export of that
    // range is the archive file.
    const int row = KeywordEvent - 25;
    const qint64 eventTime = search().rows().at(row).when.seconds;
    list()->setCurrentItem(list()->topLevelItem(row));
    copy->click();
    ASSERT_TRUE(WaitFor([&] { return m_trace.sent(QStringLiteral("EventDataReply")).size() == 2; }, 10000));
    const QJsonObject reply = m_trace.sent(QStringLiteral("EventDataReply")).constLast();
    EXPECT_EQ(reply.value(QStringLiteral("result")).toInteger(), 0);
    EXPECT_EQ(reply.value(QStringLiteral("cameras")).toString(), QStringLiteral("0x00000004"));
    const QJsonObject request = m_trace.waitForReceived(QStringLiteral("DataRequest"));
    ASSERT_FALSE(request.isEmpty());
    EXPECT_EQ(UnitTrace::Seconds(request.value(QStringLiteral("start"))), eventTime - 10);
    EXPECT_EQ(UnitTrace::Seconds(request.value(QStringLiteral("end"))), eventTime + 20);
    EXPECT_EQ(request.value(QStringLiteral("cameras")).toString(), QStringLiteral("0x00000004"));
    ASSERT_TRUE(
        WaitFor([&] { return !m_trace.fields(QStringLiteral("unit"), QStringLiteral("DataEnded")).isEmpty(); }, 15000));
    ASSERT_TRUE(WaitFor([&] { return !workflow.ExportInProgress(); }, 15000));
    const QJsonObject ended = m_trace.fields(QStringLiteral("unit"), QStringLiteral("DataEnded")).constLast();
    EXPECT_EQ(ended.value(QStringLiteral("status")).toInteger(), Messages::DataEndStatus::Complete);
    QFile archive(fileName);
    ASSERT_TRUE(archive.open(QIODevice::ReadOnly));
    const QByteArray bytes = archive.readAll();
    EXPECT_FALSE(bytes.isEmpty());
    EXPECT_EQ(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(),
              ended.value(QStringLiteral("payload_sha256")).toString().toLatin1());
    EXPECT_EQ(workflow.MaxFileSize, 8000000000ull);
    EXPECT_EQ(workflow.lastEnding(), ExportWorkflow::Ending::Complete);
    EXPECT_EQ(log().countContaining(QStringLiteral("Archiving between ")), 1);
}
