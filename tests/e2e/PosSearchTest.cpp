// The "Text" window of the real viewer against vidora-unit's tills: a search across pages, the replay that
// pauses on the picture whose text holds the line, Copy of a line's footage, a unit that never sends the
// lines, and a late answer to a search that was replaced.
#include "search/PosSearch.h"

#include "../app/WindowParts.h"
#include "FixedCopyName.h"
#include "UnitTrace.h"
#include "ViewerSession.h"
#include "app/TfrmController.h"
#include "export/ExportWorkflow.h"
#include "export/widgets/FileExportUi.h"
#include "protocol/SessionMessages.h"
#include "search/ui/TfrmPOS.h"
#include "session/GotoTime.h"
#include "session/Session.h"
#include "session/SessionTimers.h"
#include "unit/PosService.h"
#include "unit/PosTill.h"
#include "unit/UnitServer.h"

#include <QAction>
#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>

namespace {

// Three receipts with zebras on them, ten lines in all; no generated receipt sells one.
const char* const Receipts[] = {
    "2:-900:ZEBRA CAKE,MILK 1L,ZEBRA STRIPES,ZEBRA MUG,ZEBRA PEN",
    "3:-600:BREAD WHOLEMEAL,ZEBRA CAKE,ZEBRA TOY,ZEBRA SOCKS",
    "1:-300:ZEBRA CAKE,ZEBRA CRAYONS,TEA BAGS 80,ZEBRA BOOK",
};

// Fixture for the "Text" window. The unit writes every message into a JSON-lines trace in a
// temporary folder, and the tests read that trace.
class PosSearchE2e : public ViewerSession
{
protected:
    // Members are built in declaration order, so m_dir exists before m_trace takes a path inside
    // it.
    PosSearchE2e() : m_trace(m_dir.filePath(QStringLiteral("trace.jsonl"))) {}

    // Logged in to a four-camera unit with tills; the "Text" window open.
    void openWindow(const QStringList& extra)
    {
        // The fixed options shared by every test in this file. Tests add their own options through
        // extra.
        QStringList options{QStringLiteral("--user"),
                            QStringLiteral("viewer:secret"),
                            QStringLiteral("--cameras"),
                            QStringLiteral("4"),
                            QStringLiteral("--pos"),
                            QStringLiteral("--events"),
                            QStringLiteral("0"),
                            QStringLiteral("--status-period"),
                            QStringLiteral("0"),
                            QStringLiteral("--pos-search"),
                            QStringLiteral("700"),
                            QStringLiteral("--trace"),
                            m_trace.path()};
        // Each receipt is passed as its own --pos-receipt option.
        for (const char* receipt : Receipts)
            options << QStringLiteral("--pos-receipt") << QLatin1String(receipt);
        // The test's extra options go after the shared ones.
        startUnit(options + extra);
        answerLogins({{QStringLiteral("viewer"), QStringLiteral("secret")}});
        connectToUnit();
        ASSERT_TRUE(WaitFor([&] { return viewer().session().isLoggedIn(); }));
        QAction* text = part<QAction>(viewer(), "mnuPOS");
        // The Text menu item appears only after the login, so the test waits for it before
        // triggering it.
        ASSERT_TRUE(WaitFor([&] { return text->isVisible(); }));
        text->trigger();
        ASSERT_TRUE(window().isVisible());
        // The period: the last hour on the unit's clock, typed as the unit's wall clock.
        const QDateTime utc = QDateTime::currentDateTimeUtc();
        // Fills a time field and the date field after it. Index 0 is the period's start and index
        // 2 its end.
        const auto type = [&](int first, const QDateTime& at) {
            // Rebuilding from the date and time alone gives a local-time value that keeps the UTC
            // wall-clock numbers.
            const GotoTime::FieldTexts texts = GotoTime::SetGotoControlsToLocalTime(QDateTime(at.date(), at.time()), 2);
            window().field(first)->setText(*texts.time);
            window().field(first + 1)->setText(*texts.date);
        };
        // The period runs from an hour ago to a minute ahead, so lines stored up to now still fall
        // inside it.
        type(0, utc.addSecs(-3600));
        type(2, utc.addSecs(60));
        part<QLineEdit>(window(), "txtSearchText")->setText(QStringLiteral("zebra"));
    }
    TfrmPOS& window() { return viewer().frmPOS(); }
    PosSearch& search() { return viewer().posSearch(); }
    QTreeWidget* list() { return window().lstPosResults(); }
    QPushButton* button(const char* name) { return part<QPushButton>(window(), name); }
    // The page starting at `first` is shown.
    bool pageShown(qint32 first)
    {
        // A page is accepted only when the search reports the wanted first line, the searching
        // label is gone, and the list is full and enabled. The list always holds PageSize rows,
        // even on the short last page.
        return WaitFor(
            [&] {
                return search().firstLine() == first && !search().view().searchingShown &&
                       list()->topLevelItemCount() == PosSearch::PageSize && list()->isEnabled();
            },
            15000);
    }
    // Skips rows that are not valid, so blank filler rows are not counted.
    QStringList shownTexts()
    {
        QStringList texts;
        for (const PosSearch::Row& row : search().rows())
            if (row.valid)
                texts << row.lineText;
        return texts;
    }
    // What the unit stored that the search must find, oldest first.
    QList<PosTill::Line> expected()
    {
        // Asks the unit's till directly, over the past two hours, for the same word. The result is
        // the reference the window is compared with, oldest first.
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        return unit().unit().pos().till()->search(now - 7200, now, 0xF, "zebra", now, 1000);
    }
    void click(int row)
    {
        // Setting the current item does not emit itemClicked, so the signal is emitted by hand as
        // a mouse click would.
        list()->setCurrentItem(list()->topLevelItem(row));
        Q_EMIT list()->itemClicked(list()->topLevelItem(row), 0);
    }

    // Must be declared before m_trace, for the initialization order noted in the constructor.
    QTemporaryDir m_dir;
    UnitTrace m_trace;
};

TEST_F(PosSearchE2e, AWordOnThreeReceiptsIsListedAcrossPagesAndItsReplayPausesOnItsPicture)
{
    openWindow({});
    const QList<PosTill::Line> lines = expected();
    // Ten matching lines, spread over the three receipts.
    ASSERT_EQ(lines.size(), 10);
    QSet<QPair<int, qint32>> receipts;
    for (const PosTill::Line& line : lines)
        receipts.insert({line.camera, qint32(line.serial / 32)});
    ASSERT_EQ(receipts.size(), 3);

    button("cmdPOSSearch")->click();
    // The searching label is visible straight after the click, before any reply arrives.
    EXPECT_TRUE(part<QLabel>(window(), "lblSearching")->isVisible());
    // From live pictures the search waits for the playback channel, then goes out once.
    const QJsonObject filter = m_trace.waitForReceived(QStringLiteral("PosFilterRequest"));
    ASSERT_FALSE(filter.isEmpty());
    EXPECT_EQ(filter.value(QStringLiteral("search_text")).toString(), QStringLiteral("zebra"));
    EXPECT_EQ(filter.value(QStringLiteral("sources")).toString(), QStringLiteral("0x0000ffff"));
    EXPECT_TRUE(logged("FeatureConnectReply: calling StartPosSearch"));
    ASSERT_TRUE(pageShown(1));
    // The unit ticked while it searched.
    EXPECT_FALSE(m_trace.sent(QStringLiteral("PosTick")).isEmpty());
    QStringList all;
    for (const PosTill::Line& line : lines)
        all << QString::fromLatin1(line.text);
    // Page one shows the first eight lines; page two shows the remaining two.
    EXPECT_EQ(shownTexts(), all.mid(0, 8));
    EXPECT_TRUE(button("cmdPosNext")->isEnabled());
    EXPECT_FALSE(button("cmdPosPrevious")->isEnabled());
    EXPECT_TRUE(button("cmdPOSCopy")->isEnabled());

    button("cmdPosNext")->click();
    ASSERT_TRUE(pageShown(9));
    EXPECT_EQ(shownTexts(), all.mid(8));
    // Page two has only two lines, so its third row is filler with an empty fourth column.
    EXPECT_TRUE(list()->topLevelItem(2)->text(3).isEmpty());
    EXPECT_FALSE(button("cmdPosNext")->isEnabled());
    EXPECT_TRUE(button("cmdPosPrevious")->isEnabled());
    button("cmdPosPrevious")->click();
    ASSERT_TRUE(pageShown(1));
    EXPECT_EQ(shownTexts(), all.mid(0, 8));

    // The fourth line: its camera plays from its time, and the picture whose text first holds it pauses.
    const PosSearch::Row row = search().rows().at(3);
    // The request count before the click, so the next request is known to be the replay.
    const qsizetype before = m_trace.received(QStringLiteral("ImageControlRequest")).size();
    click(3);
    const QJsonObject replay = m_trace.waitForReceivedCount(QStringLiteral("ImageControlRequest"), before + 1);
    ASSERT_FALSE(replay.isEmpty());
    EXPECT_EQ(UnitTrace::Seconds(replay.value(QStringLiteral("from"))), row.time.seconds);
    EXPECT_EQ(replay.value(QStringLiteral("speed")).toInt(), 5);
    // The camera becomes one bit in eight hex digits. For example, camera 3 gives 1 << 2, which is
    // "0x00000004".
    EXPECT_EQ(replay.value(QStringLiteral("cameras")).toString(),
              QStringLiteral("0x%1").arg(1u << (row.camera - 1), 8, 16, QChar(u'0')));
    ASSERT_TRUE(log().waitForLine(QStringLiteral("PauseOnKeyword()"), 15000));
    const QRegularExpression seen(QStringLiteral("PauseOnKeyword : keyword seen in the picture of (\\d+)"));
    qint64 pictureTime = -1;
    // If the line appears more than once, the last match wins.
    for (const QString& line : log().texts())
        if (const auto m = seen.match(line); m.hasMatch())
            pictureTime = m.captured(1).toLongLong();
    EXPECT_EQ(pictureTime, row.time.seconds);
    // The request after the replay is the pause.
    const QJsonObject pause = m_trace.waitForReceivedCount(QStringLiteral("ImageControlRequest"), before + 2);
    ASSERT_FALSE(pause.isEmpty());
    EXPECT_EQ(pause.value(QStringLiteral("resolution_or_play_mode")).toInt(), 3);
    EXPECT_EQ(pause.value(QStringLiteral("speed")).toInt(), 0);
    EXPECT_TRUE(window().Memo1()->toPlainText().contains(row.lineText));
    // Once per replay: the later pictures that show the same text pause nothing more.
    EXPECT_EQ(log().count(QStringLiteral("PauseOnKeyword()")), 1);
}

TEST_F(PosSearchE2e, CopyOfALineExportsItsFootageByteForByte)
{
    // The unit is told to send the export quickly, which keeps the waits below short.
    openWindow({QStringLiteral("--export-pace"), QStringLiteral("fast")});
    const QString fileName = m_dir.filePath(QStringLiteral("zebra.qxi"));
    // The copy name prompt is answered with fileName, so no dialog asks for it.
    viewer().fileExport().setCopyNamePrompt(std::make_unique<FixedCopyName>(fileName));
    ExportWorkflow& workflow = viewer().fileExport().workflow();
    button("cmdPOSSearch")->click();
    ASSERT_TRUE(pageShown(1));
    const PosSearch::Row row = search().rows().at(5);
    list()->setCurrentItem(list()->topLevelItem(5));
    button("cmdPOSCopy")->click();
    // QList::value(0) returns an empty object if no reply came, instead of reading past the end.
    const QJsonObject reply = [&] {
        EXPECT_TRUE(WaitFor([&] { return !m_trace.sent(QStringLiteral("PosDataReply")).isEmpty(); }, 10000));
        return m_trace.sent(QStringLiteral("PosDataReply")).value(0);
    }();
    EXPECT_EQ(reply.value(QStringLiteral("line_number")).toInt(), 6);
    EXPECT_EQ(reply.value(QStringLiteral("flags")).toInt(), 0);
    const QJsonObject request = m_trace.waitForReceived(QStringLiteral("DataRequest"));
    ASSERT_FALSE(request.isEmpty());
    // The requested footage runs from 10 seconds before the line's time to 20 seconds after it.
    EXPECT_EQ(UnitTrace::Seconds(request.value(QStringLiteral("start"))), row.time.seconds - 10);
    EXPECT_EQ(UnitTrace::Seconds(request.value(QStringLiteral("end"))), row.time.seconds + 20);
    EXPECT_EQ(request.value(QStringLiteral("cameras")).toString(),
              QStringLiteral("0x%1").arg(1u << (row.camera - 1), 8, 16, QChar(u'0')));
    ASSERT_TRUE(
        WaitFor([&] { return !m_trace.fields(QStringLiteral("unit"), QStringLiteral("DataEnded")).isEmpty(); }, 15000));
    // The file is read only after the workflow reports that the export has finished.
    ASSERT_TRUE(WaitFor([&] { return !workflow.ExportInProgress(); }, 15000));
    const QJsonObject ended = m_trace.fields(QStringLiteral("unit"), QStringLiteral("DataEnded")).constLast();
    EXPECT_EQ(ended.value(QStringLiteral("status")).toInteger(), Messages::DataEndStatus::Complete);
    QFile archive(fileName);
    ASSERT_TRUE(archive.open(QIODevice::ReadOnly));
    const QByteArray bytes = archive.readAll();
    EXPECT_FALSE(bytes.isEmpty());
    // The file's SHA-256 must equal the hash the unit logged for the payload it sent.
    EXPECT_EQ(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(),
              ended.value(QStringLiteral("payload_sha256")).toString().toLatin1());
    EXPECT_EQ(workflow.MaxFileSize, 8000000000ull);
    // Nothing is left waiting once the export has finished.
    EXPECT_FALSE(search().dataRequestPending());
}

TEST_F(PosSearchE2e, AUnitThatNeverSendsTheLinesIsSearchedFourTimesThenTheViewerGivesUp)
{
    // The unit acknowledges the filter but never sends lines.
    openWindow({QStringLiteral("--drop-pos-replies"), QStringLiteral("--pos-search"), QStringLiteral("0")});
    // The test counts the seconds itself.
    viewer().session().timers().timerGeneralMessageTimout().stop();
    // Each call runs the timeout handler once, which stands for one second.
    const auto tick = [&](int times) {
        for (int i = 0; i < times; ++i)
            viewer().session().timers().timerGeneralMessageTimoutTimer();
    };
    const QString ack = QStringLiteral("POS Filter Reply message received : ACK");
    button("cmdPOSSearch")->click();
    // In each round the acknowledgement and a lines request arrive, 20 ticks pass without a retry,
    // and the 21st tick logs a retry. For example, in round 0 there is no "Retry Count =" line
    // until tick 21 logs Retry Count = 0.
    for (int retry = 0; retry < 3; ++retry) {
        ASSERT_TRUE(WaitFor([&] { return log().countContaining(ack) >= retry + 1; }, 10000));
        ASSERT_FALSE(m_trace.waitForReceivedCount(QStringLiteral("PosLinesRequest"), retry + 1).isEmpty());
        tick(20);
        // Each earlier round logged one retry line, so the count equals the round number.
        EXPECT_EQ(log().countContaining(QStringLiteral("Retry Count = ")), retry);
        tick(1);
        EXPECT_TRUE(logged(QStringLiteral("Timed out waiting for POS Lines Reply - Retrying..., Retry Count = %1")
                               .arg(retry)
                               .toUtf8()
                               .constData()));
    }
    // The fourth acknowledgement belongs to the search started by the third retry.
    ASSERT_TRUE(WaitFor([&] { return log().countContaining(ack) >= 4; }, 10000));
    EXPECT_FALSE(dialogShown("POS lines request timed out"));
    // 21 more ticks on that search make the viewer give up and show the notice.
    tick(21);
    EXPECT_TRUE(logged("Retried too many times - cancelling..POS_LINES Timeout"));
    EXPECT_TRUE(dialogShown("POS lines request timed out"));
    // Every retry was a new search with the next filter number.
    const QList<QJsonObject> filters = m_trace.received(QStringLiteral("PosFilterRequest"));
    // Four searches in all: the first one and three retries.
    ASSERT_EQ(filters.size(), 4);
    for (qsizetype i = 1; i < filters.size(); ++i)
        EXPECT_EQ(filters[i].value(QStringLiteral("filter_number")).toInt(),
                  filters[i - 1].value(QStringLiteral("filter_number")).toInt() + 1);
}

TEST_F(PosSearchE2e, TheLateAnswerToASearchThatWasReplacedIsIgnored)
{
    // The unit delays its filter reply by 1500, so the first search is still unanswered when the
    // second is pressed.
    openWindow({QStringLiteral("--pos-filter-delay"), QStringLiteral("1500")});
    button("cmdPOSSearch")->click();
    ASSERT_FALSE(m_trace.waitForReceived(QStringLiteral("PosFilterRequest")).isEmpty());
    button("cmdPOSSearch")->click();
    ASSERT_FALSE(m_trace.waitForReceivedCount(QStringLiteral("PosFilterRequest"), 2).isEmpty());
    // The first search was stopped before the second went out.
    const QList<QJsonObject> stops = m_trace.received(QStringLiteral("PosLinesRequest"));
    ASSERT_EQ(stops.size(), 1);
    // A lines request with -1 for both first_line and lines is the stop sent for the first search.
    EXPECT_EQ(stops.first().value(QStringLiteral("first_line")).toInt(), -1);
    EXPECT_EQ(stops.first().value(QStringLiteral("lines")).toInt(), -1);
    // The first search's late reply arrives and is ignored.
    ASSERT_TRUE(waitForLine("POS Filter Reply received : This has been superceeded - ignoring", 10000));
    // The second search's answer brings its page.
    ASSERT_TRUE(pageShown(1));
    // A full first page of eight lines.
    EXPECT_EQ(shownTexts().size(), 8);
    const QList<QJsonObject> pages = m_trace.received(QStringLiteral("PosLinesRequest"));
    ASSERT_EQ(pages.size(), 2);
    // The page request carries the current search's filter number.
    EXPECT_EQ(pages.last().value(QStringLiteral("filter_number")).toInt(), search().filterNumber());
}

} // namespace

TEST_F(PosSearchE2e, AUserWithoutTheTextRightNeverSeesTheTextItem)
{
    // Every right but Web and Text, on a unit whose feature reply offers POS text.
    startUnit(QStringList{QStringLiteral("--user"), QStringLiteral("clerk:secret:111111111100"),
                          QStringLiteral("--cameras"), QStringLiteral("4"), QStringLiteral("--pos")});
    // This user's rights string leaves out the Text right.
    answerLogins({{QStringLiteral("clerk"), QStringLiteral("secret")}});
    connectToUnit();
    ASSERT_TRUE(WaitFor([&] { return viewer().session().isLoggedIn(); }));
    // The feature reply has been handled once its pictures are shown.
    ASSERT_TRUE(WaitFor([&] { return tileCamera(1) == 1; }, 15000));
    EXPECT_TRUE(log().anyStartsWith(QStringLiteral("MyTCPFeatureConnectReplyHandler : Unit identified as")));
    // The unit offers POS text, but the session does not record it as available to this user.
    EXPECT_FALSE(viewer().session().facts().posTextAvailable);
    EXPECT_FALSE(part<QAction>(viewer(), "mnuPOS")->isVisible());
    // The window was never opened, because the menu item that opens it stays hidden.
    EXPECT_FALSE(window().isVisible());
}
