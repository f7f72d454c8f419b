// File export from the real viewer against vidora-unit: the File Export window, the markers, the event
// copy's entry point, cancelling from the menu and the questions of Disconnect and closing, each checked
// against what the unit says it sent.
#include "../app/WindowParts.h"
#include "FixedCopyName.h"
#include "UnitTrace.h"
#include "ViewerSession.h"
#include "app/TfrmController.h"
#include "export/ExportTimes.h"
#include "export/ExportWorkflow.h"
#include "export/widgets/FileExportUi.h"
#include "export/widgets/TfrmFileExport.h"
#include "protocol/SessionMessages.h"
#include "session/ConnectionLifecycle.h"
#include "session/Session.h"
#include "tests/support/DialogAnswer.h"
#include "unit/UnitServer.h"
#include "unit/UnitState.h"
#include "video/ui/TClientDisplay.h"

#include <QAction>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <optional>

namespace {

// Hex SHA-256 of a file's whole contents, in the same hex form as the unit's payload_sha256 trace
// field, so the two compare directly; a file that cannot be opened gives an empty array.
QByteArray Digest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
}

// Fixture over a viewer session whose unit traces every message to a JSON-lines file in a
// temporary folder; tests drive the viewer through menus and the export workflow, then read that
// trace to learn what the unit received and how its export ended.
class ExportE2e : public ViewerSession
{
protected:
    // m_dir is declared before m_trace, so the folder already exists when the trace path is taken
    // from it.
    ExportE2e() : m_trace(m_dir.filePath(QStringLiteral("trace.jsonl"))) {}

    // Starts a four-camera unit with one viewer account, tracing into m_dir, and logs in; extra
    // arguments are appended to the unit's command line. Returns only once the unit has received
    // the live request, so each test begins from running live pictures.
    void startLive(QStringList extra = {})
    {
        startUnit(QStringList{QStringLiteral("--user"), QStringLiteral("viewer:secret"), QStringLiteral("--cameras"),
                              QStringLiteral("4"), QStringLiteral("--interval"), QStringLiteral("3"),
                              QStringLiteral("--trace"), m_trace.path()} +
                  extra);
        // The login prompt is answered before connecting so the login does not wait for a person.
        answerLogins({{QStringLiteral("viewer"), QStringLiteral("secret")}});
        connectToUnit();
        ASSERT_TRUE(WaitFor([&] { return viewer().session().isLoggedIn(); }));
        ASSERT_FALSE(m_trace.waitForReceived(QStringLiteral("LiveRequest")).isEmpty());
    }
    FileExportUi& ui() { return viewer().fileExport(); }
    ExportWorkflow& workflow() { return ui().workflow(); }
    QString file(const char* name) const { return m_dir.filePath(QString::fromUtf8(name)); }
    // The unit's clock in whole seconds; milliseconds are truncated, so two calls in the same
    // second agree.
    qint32 unitNow() { return qint32(unit().unit().state().nowMs() / 1000); }
    QString progressLabel() { return part<QLabel>(viewer(), "lblFileExportProgress")->text(); }
    void trigger(const char* action) { part<QAction>(viewer(), action)->trigger(); }

    // The unit's account of its last export that ended: {status, payload digest}.
    std::pair<qint64, QByteArray> lastExport() const
    {
        // Only the last DataEnded entry counts, which is the export that ended most recently.
        const QList<QJsonObject> ended = m_trace.fields(QStringLiteral("unit"), QStringLiteral("DataEnded"));
        if (ended.isEmpty())
            return {1, {}};
        return {ended.constLast().value(QStringLiteral("status")).toInteger(),
                ended.constLast().value(QStringLiteral("payload_sha256")).toString().toLatin1()};
    }
    // The unit stopped the export: by AbortData, or, when the data channel's close reached it first, by the close.
    bool waitExportStopped()
    {
        // Both signs are accepted because the abort message and the data channel's close race, and
        // either may reach the unit first.
        return WaitFor([&] {
            return lastExport().first == Messages::DataEndStatus::Aborted ||
                   !m_trace.fields(QStringLiteral("unit"), QStringLiteral("DataStopped")).isEmpty();
        });
    }
    bool abortDataReceived()
    {
        return WaitFor([&] { return !m_trace.received(QStringLiteral("AbortData")).isEmpty(); });
    }
    // Waits for the unit to report the status, then for the workflow to leave its in-progress
    // state, so the exported file is finished before a caller takes its digest; each wait has its
    // own timeout, so the total can reach twice timeoutMs.
    bool waitExportEnded(qint64 status, int timeoutMs = 15000)
    {
        return WaitFor([&] { return lastExport().first == status; }, timeoutMs) &&
               WaitFor([&] { return !workflow().ExportInProgress(); }, timeoutMs);
    }
    // A paced export of an hour of the four cameras, running.
    void startLongExport()
    {
        // With from = now − 7200 the bounds are from + 3600 and from: an hour that ended an hour
        // before the unit's now. The recording exists, and the paced export runs long enough to
        // cancel. Mask 0b1111 selects all four cameras.
        const qint32 from = unitNow() - 7200;
        ASSERT_TRUE(workflow().RetrieveFileExportFromUnit(ui().session().currentLogin(), 0b1111, file("long.qxi"),
                                                          {from + 3600, 0x80}, {from, 0x80}));
        // Waiting for the first packet makes sure the unit is already sending when a test cancels.
        ASSERT_TRUE(WaitFor([&] { return workflow().progress().packets > 0; }));
        ASSERT_EQ(progressLabel(), QStringLiteral("File export in progress"));
    }

    QTemporaryDir m_dir;
    UnitTrace m_trace;
};

} // namespace

TEST_F(ExportE2e, TheFileExportWindowExportsTheRangeByteForByte)
{
    startLive();
    const qint32 from = unitNow() - 300;
    TfrmFileExport& window = ui().window();
    DialogAnswer answer;
    // The answer runs when the window opens from the menu trigger below, so it is set first; it
    // fills the fields and presses Export itself.
    answer.set(&window, [&](TfrmFileExport& w) {
        // Typed without an extension; the workflow's file name is later expected as window.qxi.
        part<QLineEdit>(w, "txtLocalFilename")->setText(file("window"));
        part<QLineEdit>(w, "txtStartTime")->setText(ExportTimes::TimeField(from));
        part<QLineEdit>(w, "txtStartDate")->setText(ExportTimes::DateField(from, w.dateOrder()));
        // A two-second range keeps the export short.
        part<QLineEdit>(w, "txtEndTime")->setText(ExportTimes::TimeField(from + 2));
        part<QLineEdit>(w, "txtEndDate")->setText(ExportTimes::DateField(from + 2, w.dateOrder()));
        // Of the four cameras, clearing camera 2 leaves bits 0, 2 and 3, the mask 0b1101 checked
        // below.
        part<QCheckBox>(w, "chkCamera2")->setChecked(false);
        part<QCheckBox>(w, "chkAccelerateDownload")->setChecked(true);
        w.cmdExportClick();
    });
    trigger("mnuFileExportCustom");
    // Accelerated: the pictures pause and every tile of the layout says why.
    const TClientDisplay& display = *part<TClientDisplay>(viewer());
    // Display mode 0 shows one tile; any other mode is checked as four.
    const int tiles = display.displayMode() == 0 ? 1 : 4;
    for (int tile = 1; tile <= tiles; ++tile) {
        EXPECT_EQ(display.titleBar(tile)->text(), QStringLiteral("Video disabled")) << tile;
        EXPECT_EQ(display.statusBar(tile)->text(), QStringLiteral("Press Live to re-start")) << tile;
    }
    ASSERT_TRUE(waitExportEnded(Messages::DataEndStatus::Complete));
    EXPECT_EQ(workflow().ExportFileName, file("window.qxi"));
    EXPECT_EQ(workflow().ExportCameraMask, 0b1101u);
    // The saved file must hold the same bytes the unit hashed as it sent them.
    EXPECT_EQ(Digest(file("window.qxi")), lastExport().second);
    EXPECT_TRUE(WaitFor([&] { return progressLabel() == QStringLiteral("File export complete"); }));
    EXPECT_TRUE(logged("Accelerated download selected - setting pause mode"));

    // The request the unit received carries exactly the typed range.
    const QJsonObject request = m_trace.waitForReceived(QStringLiteral("DataRequest"));
    EXPECT_EQ(UnitTrace::Seconds(request.value(QStringLiteral("start"))), from);
    EXPECT_EQ(UnitTrace::Seconds(request.value(QStringLiteral("end"))), from + 2);
    EXPECT_EQ(UnitTrace::Flags(request.value(QStringLiteral("start"))), 0x80);
    // The progress label empties at the next five-second tick.
    workflow().FiveSecondTimerTimer();
    EXPECT_EQ(progressLabel(), QString());
}

TEST_F(ExportE2e, AtConnectTheWindowOffersTheUnitsLastFiveMinutes)
{
    startLive();
    const qint32 after = unitNow();
    QStringList fields;
    DialogAnswer answer;
    answer.set(&ui().window(), [&](TfrmFileExport& w) {
        for (const char* name : {"txtStartTime", "txtStartDate", "txtEndTime", "txtEndDate"})
            fields << part<QLineEdit>(w, name)->text();
        // Rejecting closes the window without exporting; only the offered times are needed.
        w.reject();
    });
    trigger("mnuFileExportCustom");
    ASSERT_EQ(fields.size(), 4);
    // The connect reply's time is the unit's clock a moment before the login completed.
    std::optional<qint32> connectTime;
    // The end fields hold the connect time, which is no later than the clock read after login;
    // searching back up to a minute finds it. Example: if the reply carried after − 2, t = after
    // and after − 1 fail and t = after − 2 matches.
    for (qint32 t = after; t >= after - 60 && !connectTime; --t) {
        if (fields.at(2) == ExportTimes::TimeField(t) &&
            fields.at(3) == ExportTimes::DateField(t, ui().window().dateOrder()))
            connectTime = t;
    }
    ASSERT_TRUE(connectTime) << fields.join(QLatin1Char(' ')).toStdString();
    // The offered start is 300 seconds, five minutes, before the connect time.
    EXPECT_EQ(fields.at(0), ExportTimes::TimeField(*connectTime - 300));
    EXPECT_EQ(fields.at(1), ExportTimes::DateField(*connectTime - 300, ui().window().dateOrder()));
}

TEST_F(ExportE2e, MarkersInEitherOrderExportTheMarkedRange)
{
    startLive();
    // End first, then start a moment later: the two are exchanged.
    ASSERT_TRUE(WaitFor([&] { return viewer().session().lifecycle().pictureTime() != 0; }));
    trigger("mnuFileExportEndMarker");
    const qint32 marked = UnitClock::UnitTime::fromU64(viewer().session().lifecycle().pictureTime()).seconds;
    // Waiting until the picture clock passes the marked second puts the start marker after the end
    // marker.
    ASSERT_TRUE(WaitFor(
        [&] { return UnitClock::UnitTime::fromU64(viewer().session().lifecycle().pictureTime()).seconds > marked; }));
    DialogAnswer answer;
    answer.set(&ui().window(), [&](TfrmFileExport& w) {
        part<QLineEdit>(w, "txtLocalFilename")->setText(file("marked.qxi"));
        w.cmdExportClick();
    });
    // Setting the start marker opens the export window, which the answer above fills and confirms.
    trigger("mnuFileExportStartMarker");
    ASSERT_TRUE(waitExportEnded(Messages::DataEndStatus::Complete));
    EXPECT_LT(workflow().ExportStart.seconds, workflow().ExportEnd.seconds);
    // After the exchange, the earlier mark (the end marker's) became the start.
    EXPECT_EQ(workflow().ExportStart.seconds, marked);
    EXPECT_EQ(Digest(file("marked.qxi")), lastExport().second);
    EXPECT_GT(QFileInfo(file("marked.qxi")).size(), 0);
}

TEST_F(ExportE2e, CopyOfAnEventExportsItsRangeUnsplit)
{
    // Fast pacing keeps the event copy short.
    startLive({QStringLiteral("--export-pace"), QStringLiteral("fast")});
    ui().setCopyNamePrompt(std::make_unique<FixedCopyName>(file("event.qxi")));
    // A tiny size limit would split an ordinary export; the checks below show the copy ignores it
    // and leaves the limit at 8000000000.
    workflow().MaxFileSize = 1000;
    const qint32 from = unitNow() - 100;
    workflow().startCopy(0b0011, {from, 0x80}, {from + 1, 0x80});
    ASSERT_TRUE(waitExportEnded(Messages::DataEndStatus::Complete));
    EXPECT_EQ(workflow().MaxFileSize, 8000000000ull);
    // No numbered continuation file exists, so the copy was written as one file.
    EXPECT_FALSE(QFileInfo::exists(file("event.qxi0001")));
    EXPECT_EQ(Digest(file("event.qxi")), lastExport().second);
    // The folder of the chosen copy name is remembered for the next export.
    EXPECT_EQ(workflow().lastExportFolder, m_dir.path());
}

TEST_F(ExportE2e, CancelExportFromTheMenuStopsTheUnit)
{
    startLive();
    startLongExport();
    // The label and the closed archive are checked as soon as the trigger returns; the unit's side
    // is only waited for afterwards.
    trigger("mnuFileExportCancel");
    EXPECT_EQ(progressLabel(), QStringLiteral("File export cancelled"));
    EXPECT_FALSE(workflow().archive().isOpen());
    EXPECT_TRUE(abortDataReceived());
    EXPECT_TRUE(waitExportStopped());
    EXPECT_NE(lastExport().first, Messages::DataEndStatus::Complete);
}

TEST_F(ExportE2e, DisconnectAsksAndNoLeavesSessionAndExportRunning)
{
    startLive();
    startLongExport();
    // The environment variable answers the confirmation dialog; "no" must leave both the session
    // and the export untouched.
    qputenv("VIDORA_DIALOG_ANSWER", "no");
    viewer().mmcmdDisconnectClick();
    EXPECT_TRUE(dialogShown("Disconnecting will cancel current file export\\n\\nDo you wish to disconnect?"));
    EXPECT_TRUE(viewer().session().isLoggedIn());
    EXPECT_TRUE(workflow().ExportInProgress());

    // Answered yes, disconnecting cancels the export before the click handler returns.
    qputenv("VIDORA_DIALOG_ANSWER", "yes");
    viewer().mmcmdDisconnectClick();
    EXPECT_FALSE(workflow().ExportInProgress());
    EXPECT_EQ(progressLabel(), QStringLiteral("File export cancelled"));
    EXPECT_TRUE(abortDataReceived());
    EXPECT_TRUE(waitExportStopped());
    EXPECT_NE(lastExport().first, Messages::DataEndStatus::Complete);
}

TEST_F(ExportE2e, ClosingTheWindowDuringAnExportCancelsItAfterAsking)
{
    startLive();
    startLongExport();
    qputenv("VIDORA_DIALOG_ANSWER", "yes");
    // close returns true because the question was answered yes and the export was cancelled.
    EXPECT_TRUE(viewer().close());
    EXPECT_TRUE(dialogShown("Closing this application will cancel current file export\\n\\nDo you wish to continue?"));
    EXPECT_FALSE(workflow().ExportInProgress());
    EXPECT_TRUE(abortDataReceived());
    EXPECT_TRUE(waitExportStopped());
    EXPECT_NE(lastExport().first, Messages::DataEndStatus::Complete);
}
