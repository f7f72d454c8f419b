/*
 * Drives the export workflow end to end against a unit served in-process (RunningUnit) or as a
 * child process (UnitChildProcess). For each way an export can end, it checks the ending kind, the
 * progress text, the notices recorded by ScriptedView, and what is left on disk. Each fixture test
 * starts a unit with options that choose users, cameras, pacing, faults and rejections, and has it
 * trace to a file in the temporary folder. The workflow's output is then compared with the unit's
 * own traced digest or with payloads fetched directly over the protocol. Tests that loop over
 * cases call startUnit again for each case, replacing the previous unit while keeping the same
 * folder and trace file.
 */
#include "protocol/LoginDigest.h"
#include "protocol/SessionMessages.h"
#include "protocol/StatusMessages.h"
#include "tests/export/ExportTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RunningUnit.h"
#include "tests/support/UnitChildProcess.h"
#include "tests/support/WaitFor.h"
#include "unit/UnitServer.h"
#include "unit/UnitState.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Every file in the folder, hidden temporaries included.
QStringList FilesIn(const QString& folder)
{
    // Sorted so comparisons with an expected list do not depend on directory order.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

UnitClock::UnitTime At(qint32 seconds)
{
    // The DST-unknown flag matches what PayloadsOf requests, so the workflow and the reference
    // client ask for the same span.
    return UnitClock::UnitTime{seconds, UnitClock::DstUnknownFlag};
}

class ExportWorkflowTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    // Initialised from dir, which works only because dir is declared, and so constructed, before
    // this member.
    QString tracePath = dir.filePath(QStringLiteral("trace.jsonl"));
    std::unique_ptr<RunningUnit> unit;

    // Options are taken by value so the trace options can be appended without changing the
    // caller's list; assigning unit destroys any unit a previous case started.
    void startUnit(QStringList options)
    {
        options << QStringLiteral("--trace") << tracePath;
        unit = std::make_unique<RunningUnit>(options);
        ASSERT_TRUE(unit->ok()) << unit->error().toStdString();
    }
    QString file(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
};

} // namespace

TEST_F(ExportWorkflowTest, SplitFilesHoldExactlyThePayloadsTheUnitSentEachWholeInOneFile)
{
    startUnit({QStringLiteral("--user"), QStringLiteral("u:p"), QStringLiteral("--cameras"), QStringLiteral("4"),
               QStringLiteral("--export-pace"), QStringLiteral("fast")});
    const qint32 from = UnitNowSeconds(*unit) - 120;
    // Two camera bits over from..from+2, three seconds inclusive, at ten pictures a second each: 2
    // × 3 × 10 = 60 payloads.
    const QList<QByteArray> payloads = PayloadsOf(*unit, 0b0110, from, from + 2);
    ASSERT_EQ(payloads.size(), 60);

    WorkflowUnderTest w;
    // Small enough that the 60 payloads spread over several files.
    constexpr quint64 maxFileSize = 60000;
    w.workflow->MaxFileSize = maxFileSize;
    const QString base = file("site.qxi");
    // The later time comes first and the earlier second, here and in every call below.
    ASSERT_TRUE(w.workflow->RetrieveFileExportFromUnit(LoginTo(*unit), 0b0110, base, At(from + 2), At(from)));
    ASSERT_TRUE(w.waitEnded());
    EXPECT_TRUE(w.endedComplete) << w.endedText.toStdString();
    EXPECT_EQ(w.workflow->progressText(), QStringLiteral("File export complete"));
    EXPECT_EQ(w.workflow->lastEnding(), ExportWorkflow::Ending::Complete);

    // Where the files must end: after the message that takes the counted bytes (headers included) past
    // the threshold.
    QList<qint64> expectedSizes{0};
    // The split counts each payload plus Wire::HeaderSize, but the files hold only payloads. A
    // file therefore ends with the message whose counted size first exceeds the limit, and its
    // expected size is the sum of its payloads alone.
    quint64 counted = 0;
    for (const QByteArray& payload : payloads) {
        expectedSizes.last() += payload.size();
        counted += quint64(payload.size() + Wire::HeaderSize);
        if (counted > maxFileSize) {
            EXPECT_LE(counted - quint64(payload.size() + Wire::HeaderSize), maxFileSize);
            // A new file starts at zero after each crossing; if the very last payload crosses, the
            // trailing zero entry expects an empty final file to exist.
            expectedSizes << 0;
            counted = 0;
        }
    }
    // More than three entries means the export split at least three times.
    ASSERT_GT(expectedSizes.size(), 3);
    QStringList files{base};
    for (int i = 1; i < expectedSizes.size(); ++i)
        files << base + QStringLiteral("%1").arg(i, 4, 10, QChar(u'0'));
    for (int i = 0; i < files.size(); ++i) {
        ASSERT_TRUE(QFileInfo::exists(files[i])) << files[i].toStdString();
        EXPECT_EQ(QFileInfo(files[i]).size(), expectedSizes[i]) << files[i].toStdString();
    }
    // The name after the last expected part must not exist, which rules out extra files.
    EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral("%1").arg(files.size(), 4, 10, QChar(u'0'))));
    // The concatenated files match the unit's digest of what it sent, so the split neither lost
    // nor repeated a byte.
    EXPECT_EQ(DigestOfFiles(files), LastTracedExport(tracePath).sha256Hex);
    EXPECT_EQ(w.workflow->progress().packets, 60);
    EXPECT_EQ(w.workflow->progress().files, files.size());
    EXPECT_DOUBLE_EQ(w.workflow->progress().covered, 1.0);

    // Every export that splits starts its numbers again.
    const QString second = file("again.qxi");
    // Without this reset, waitEnded would return at once from the first export's flag.
    w.endedSignal = false;
    ASSERT_TRUE(w.workflow->RetrieveFileExportFromUnit(LoginTo(*unit), 0b0110, second, At(from + 2), At(from)));
    ASSERT_TRUE(w.waitEnded());
    EXPECT_TRUE(QFileInfo::exists(second + QStringLiteral("0001")));
}

TEST_F(ExportWorkflowTest, TheViewersEncodedPasswordAnswersTheDataLogin)
{
    startUnit({QStringLiteral("--user"), QStringLiteral("Admin:Secret"), QStringLiteral("--cameras"),
               QStringLiteral("2"), QStringLiteral("--export-pace"), QStringLiteral("fast")});
    const UnitState& state = unit->unit().state();
    // The plain password is left empty, so only the encoded digest can answer the login.
    ExportLogin login = LoginTo(*unit, "Admin", {});
    // The digest is built from user, password, the unit's id and its application version, as read
    // from the in-process unit's state.
    login.encodedPassword = LoginDigest::EncodePassword("Admin", "Secret", state.unitId(), state.applicationVersion());
    WorkflowUnderTest w;
    const qint32 from = UnitNowSeconds(*unit) - 60;
    ASSERT_TRUE(w.workflow->RetrieveFileExportFromUnit(login, 0b1, file("a.qxi"), At(from), At(from)));
    ASSERT_TRUE(w.waitEnded());
    EXPECT_TRUE(w.endedComplete) << w.endedText.toStdString();
    // No login prompt means the first answer was accepted.
    EXPECT_TRUE(w.view.loginTitles.isEmpty());
    EXPECT_EQ(DigestOfFiles({file("a.qxi")}), LastTracedExport(tracePath).sha256Hex);
}

TEST_F(ExportWorkflowTest, EveryEndingHasItsProgressTextAndNotice)
{
    struct Case
    {
        const char* name;
        const char* user;
        quint32 cameras;
        qint32 fromOffset;
        ExportWorkflow::Ending ending;
        const char* text;
        const char* notice; // empty: none
    };
    // The rights string for the first case is passed to the unit as given. The second asks for a
    // camera bit beyond the two cameras the unit is started with. The third starts an hour in the
    // future, so nothing has been recorded yet.
    const Case cases[] = {
        {"no Export right", "u:p:111111111011", 0b1, -60, ExportWorkflow::Ending::Failed, "File export failed", ""},
        {"camera the unit lacks", "u:p", 0b1000, -60, ExportWorkflow::Ending::Failed, "File export failed", ""},
        {"nothing recorded", "u:p", 0b1, 3600, ExportWorkflow::Ending::Complete, "File export complete",
         "Warning|No images were found"},
    };
    for (const Case& c : cases) {
        startUnit({QStringLiteral("--user"), QString::fromUtf8(c.user), QStringLiteral("--cameras"),
                   QStringLiteral("2"), QStringLiteral("--export-pace"), QStringLiteral("fast")});
        WorkflowUnderTest w;
        const qint32 from = UnitNowSeconds(*unit) + c.fromOffset;
        ASSERT_TRUE(
            w.workflow->RetrieveFileExportFromUnit(LoginTo(*unit), c.cameras, file("e.qxi"), At(from + 2), At(from)));
        ASSERT_TRUE(w.waitEnded()) << c.name;
        EXPECT_EQ(w.workflow->lastEnding(), c.ending) << c.name;
        EXPECT_EQ(w.endedComplete, c.ending == ExportWorkflow::Ending::Complete) << c.name;
        EXPECT_EQ(w.workflow->progressText(), QString::fromUtf8(c.text)) << c.name;
        // An empty notice in the table means no notice at all is expected.
        EXPECT_EQ(w.view.notices, *c.notice ? QStringList{QString::fromUtf8(c.notice)} : QStringList{}) << c.name;
        EXPECT_FALSE(w.workflow->ExportInProgress()) << c.name;
        EXPECT_FALSE(w.workflow->archive().isOpen()) << c.name;
        // Only a complete export leaves a file (empty when nothing was recorded).
        EXPECT_EQ(QFileInfo::exists(file("e.qxi")), c.ending == ExportWorkflow::Ending::Complete) << c.name;
        // This holds both for the empty file of the complete case and for the failed cases, since
        // QFileInfo reports size 0 for a file that does not exist.
        EXPECT_EQ(QFileInfo(file("e.qxi")).size(), 0) << c.name;
        // Removed so the next case's existence check starts from an empty name.
        QFile::remove(file("e.qxi"));
        // The progress text is emptied at the next five-second tick.
        w.workflow->FiveSecondTimerTimer();
        EXPECT_EQ(w.workflow->progressText(), QString()) << c.name;
    }
}

TEST_F(ExportWorkflowTest, AFailedWriteEndsTheExportAsFailedLeavingNoFile)
{
    startUnit({QStringLiteral("--user"), QStringLiteral("u:p"), QStringLiteral("--cameras"), QStringLiteral("1"),
               QStringLiteral("--export-pace"), QStringLiteral("recording")});
    const qint32 from = UnitNowSeconds(*unit) - 600;
    // These are the first second's payloads of the one camera, as the unit sends them.
    const QList<QByteArray> first = PayloadsOf(*unit, 0b1, from, from);
    ASSERT_GE(first.size(), 3);
    WorkflowUnderTest w;
    // The disk fills up in the middle of the third payload.
    w.workflow->archive().failAfterBytes = first[0].size() + first[1].size() + first[2].size() / 2;
    ASSERT_TRUE(w.workflow->RetrieveFileExportFromUnit(LoginTo(*unit), 0b1, file("full.qxi"), At(from + 60), At(from)));
    ASSERT_TRUE(w.waitEnded());
    EXPECT_FALSE(w.endedComplete);
    EXPECT_EQ(w.workflow->lastEnding(), ExportWorkflow::Ending::WriteFailed);
    EXPECT_EQ(w.workflow->progressText(), QStringLiteral("File export failed"));
    // The complete text must never appear, not even briefly before the failure.
    EXPECT_FALSE(w.progressTexts.contains(QStringLiteral("File export complete")));
    ASSERT_EQ(w.view.notices.size(), 1);
    EXPECT_EQ(w.view.notices[0], QStringLiteral("File export failure|Write to file failed\n\nNo space left on device"));
    // No torn picture anywhere: the temporary went with the export.
    EXPECT_EQ(FilesIn(dir.path()), QStringList{QStringLiteral("trace.jsonl")});
    EXPECT_FALSE(w.workflow->archive().isOpen());
    // The unit is told to stop.
    ASSERT_EQ(w.session.abortsSent.size(), 1);
}

TEST_F(ExportWorkflowTest, CancelSendsAbortDataClosesTheFileAndSaysCancelled)
{
    startUnit({QStringLiteral("--user"), QStringLiteral("u:p"), QStringLiteral("--cameras"), QStringLiteral("4"),
               QStringLiteral("--export-pace"), QStringLiteral("recording")});
    WorkflowUnderTest w;
    // AbortData goes as the viewer sends it: a datagram to the unit's port.
    w.session.abortTo = std::make_pair(unit->address(), unit->port());
    const qint32 from = UnitNowSeconds(*unit) - 3600;
    ASSERT_TRUE(
        w.workflow->RetrieveFileExportFromUnit(LoginTo(*unit), 0b1111, file("c.qxi"), At(from + 600), At(from)));
    // Neither while logging in nor while data flows is the channel silent: Disconnect would ask first.
    EXPECT_FALSE(w.workflow->dataChannelSilent());
    // Waiting for the first packet makes the cancel land while data is flowing.
    ASSERT_TRUE(WaitFor([&] { return w.workflow->progress().packets > 0; }, 5000));
    EXPECT_FALSE(w.workflow->dataChannelSilent());
    // Cancelling takes effect synchronously: everything below is checked without waiting.
    w.workflow->CancelFileExport();
    EXPECT_EQ(w.workflow->progressText(), QStringLiteral("File export cancelled"));
    EXPECT_TRUE(w.endedSignal);
    EXPECT_FALSE(w.endedComplete);
    EXPECT_EQ(w.workflow->lastEnding(), ExportWorkflow::Ending::Cancelled);
    EXPECT_FALSE(w.workflow->archive().isOpen());
    EXPECT_FALSE(w.workflow->ExportInProgress());
    // The unit traced an export that ended with the Aborted status.
    EXPECT_TRUE(WaitForTracedStatus(tracePath, Messages::DataEndStatus::Aborted));
    EXPECT_TRUE(TraceReceived(tracePath, "AbortData"));
}

TEST_F(ExportWorkflowTest, ARefusedLoginAsksAgainAndCancellingEndsTheExport)
{
    startUnit({QStringLiteral("--user"), QStringLiteral("u:p"), QStringLiteral("--cameras"), QStringLiteral("1"),
               QStringLiteral("--export-pace"), QStringLiteral("fast")});
    const qint32 from = UnitNowSeconds(*unit) - 60;
    {
        WorkflowUnderTest w;
        // With no loginAnswer scripted, the prompt after the refused login returns nothing, which
        // ends the export as Rejected.
        ASSERT_TRUE(w.workflow->RetrieveFileExportFromUnit(LoginTo(*unit, "u", "wrong"), 0b1, file("r.qxi"), At(from),
                                                           At(from)));
        ASSERT_TRUE(w.waitEnded());
        EXPECT_EQ(w.view.loginTitles, QStringList{QStringLiteral("Incorrect - Please login...")});
        EXPECT_EQ(w.workflow->lastEnding(), ExportWorkflow::Ending::Rejected);
        EXPECT_EQ(w.workflow->progressText(), QStringLiteral("File export failed"));
    }
    {
        WorkflowUnderTest w;
        // This time the prompt answers with the right credentials, so the retried login succeeds.
        w.view.loginAnswer = std::make_pair(QByteArray("u"), QByteArray("p"));
        ASSERT_TRUE(w.workflow->RetrieveFileExportFromUnit(LoginTo(*unit, "u", "wrong"), 0b1, file("r.qxi"), At(from),
                                                           At(from)));
        ASSERT_TRUE(w.waitEnded());
        EXPECT_TRUE(w.endedComplete) << w.endedText.toStdString();
        EXPECT_EQ(DigestOfFiles({file("r.qxi")}), LastTracedExport(tracePath).sha256Hex);
    }
}

TEST_F(ExportWorkflowTest, AnExistingFileIsReplacedOnlyAfterAsking)
{
    startUnit({QStringLiteral("--user"), QStringLiteral("u:p"), QStringLiteral("--cameras"), QStringLiteral("1"),
               QStringLiteral("--export-pace"), QStringLiteral("fast")});
    QFile existing(file("x.qxi"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("keep me");
    existing.close();
    WorkflowUnderTest w;
    w.view.overwrite = false;
    const qint32 from = UnitNowSeconds(*unit) - 60;
    // Declining the overwrite refuses the export synchronously and leaves the old bytes in place.
    EXPECT_FALSE(w.workflow->RetrieveFileExportFromUnit(LoginTo(*unit), 0b1, file("x.qxi"), At(from), At(from)));
    EXPECT_FALSE(w.workflow->ExportInProgress());
    EXPECT_EQ(FileBytes(file("x.qxi")), QByteArray("keep me"));
    // A folder that does not exist cannot hold the file: nothing starts.
    EXPECT_FALSE(
        w.workflow->RetrieveFileExportFromUnit(LoginTo(*unit), 0b1, file("missing/x.qxi"), At(from), At(from)));
    // Only the missing folder produces a notice; the declined overwrite produced none.
    EXPECT_EQ(w.view.notices, QStringList{QStringLiteral("File Error|Failed to create file!")});
}

TEST_F(ExportWorkflowTest, SplitFileThatCannotBeCreatedAbandonsTheExport)
{
    startUnit({QStringLiteral("--user"), QStringLiteral("u:p"), QStringLiteral("--cameras"), QStringLiteral("1"),
               QStringLiteral("--export-pace"), QStringLiteral("fast")});
    const qint32 from = UnitNowSeconds(*unit) - 60;
    WorkflowUnderTest w;
    // A 1000-byte limit makes the export need its first numbered part almost at once.
    w.workflow->MaxFileSize = 1000;
    // The next file's name is taken by a folder.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("s.qxi0001")));
    ASSERT_TRUE(w.workflow->RetrieveFileExportFromUnit(LoginTo(*unit), 0b1, file("s.qxi"), At(from + 1), At(from)));
    ASSERT_TRUE(w.waitEnded());
    EXPECT_EQ(w.workflow->lastEnding(), ExportWorkflow::Ending::WriteFailed);
    EXPECT_EQ(w.view.notices,
              QStringList{QStringLiteral("File export failure|Unable to open file for writing\n\nExport Cancelled")});
    EXPECT_FALSE(w.endedComplete);
}

// A unit process killed in the middle of an export: the export ends failed, never complete.
TEST(ExportEndings, UnitKilledMidExportEndsAsFailed)
{
    // A child process is used so it can be killed outright mid-export.
    UnitChildProcess unit({QStringLiteral("--user"), QStringLiteral("u:p"), QStringLiteral("--cameras"),
                           QStringLiteral("4"), QStringLiteral("--export-pace"), QStringLiteral("recording")});
    ASSERT_TRUE(unit.ok()) << unit.error().toStdString();
    QTemporaryDir dir;
    WorkflowUnderTest w;
    // LoginTo takes a RunningUnit, so the login is built here field by field.
    ExportLogin login;
    login.address = unit.address().toString();
    login.port = unit.port();
    login.userName = "u";
    login.password = "p";
    // from comes from this machine's clock rather than from a unit state.
    const qint32 from = qint32(QDateTime::currentSecsSinceEpoch()) - 3600;
    ASSERT_TRUE(w.workflow->RetrieveFileExportFromUnit(login, 0b1111, dir.filePath(QStringLiteral("k.qxi")),
                                                       At(from + 600), At(from)));
    // Killing only after the first packet makes the loss happen mid-stream.
    ASSERT_TRUE(WaitFor([&] { return w.workflow->progress().packets > 0; }, 10000));
    unit.process().kill();
    ASSERT_TRUE(w.waitEnded());
    EXPECT_FALSE(w.endedComplete);
    EXPECT_EQ(w.workflow->lastEnding(), ExportWorkflow::Ending::ConnectionLost);
    EXPECT_EQ(w.workflow->progressText(), QStringLiteral("File export failed"));
    EXPECT_FALSE(w.workflow->archive().isOpen());
    EXPECT_TRUE(w.endedText.contains(QStringLiteral("before the end of the export"))) << w.endedText.toStdString();
    // Nothing is left in the folder, not even a temporary.
    EXPECT_EQ(FilesIn(dir.path()), QStringList{});
}

// A unit that stops sending without closing: the data watchdog ends the export after the unit's longest
// silence (its interval) has passed.
TEST(ExportEndings, SilentUnitTripsTheDataWatchdog)
{
    LogCapture log;
    RunningUnit unit(
        {"--user", "u:p", "--cameras", "1", "--interval", "1", "--silent-after", "3", "--export-pace", "recording"});
    ASSERT_TRUE(unit.ok()) << unit.error().toStdString();
    QTemporaryDir dir;
    WorkflowUnderTest w;
    const qint32 from = UnitNowSeconds(unit) - 3600;
    ASSERT_TRUE(w.workflow->RetrieveFileExportFromUnit(LoginTo(unit), 0b1, dir.filePath(QStringLiteral("w.qxi")),
                                                       At(from + 600), At(from)));
    ASSERT_TRUE(WaitFor([&] { return w.workflow->dataConnected(); }, 5000));
    // The workflow adopted the interval the unit announced.
    EXPECT_EQ(w.workflow->dataMaxMsgTimeout(), 1u);
    // 30 s leaves room for the watchdog's five-second ticks.
    ASSERT_TRUE(w.waitEnded(30000));
    EXPECT_FALSE(w.endedComplete);
    EXPECT_EQ(w.workflow->lastEnding(), ExportWorkflow::Ending::TimedOut);
    EXPECT_EQ(w.workflow->progressText(), QStringLiteral("File export failed"));
    // Exactly one log line: the timeout is reported once, not on every later tick.
    EXPECT_EQ(log.countContaining(QStringLiteral("Data connection timed out : ")), 1);
    EXPECT_FALSE(w.workflow->archive().isOpen());
}

TEST_F(ExportWorkflowTest, PacketsAreCountedInTheLogOnceEveryFiveHundred)
{
    startUnit({QStringLiteral("--user"), QStringLiteral("u:p"), QStringLiteral("--cameras"), QStringLiteral("1"),
               QStringLiteral("--fps"), QStringLiteral("10"), QStringLiteral("--export-pace"), QStringLiteral("fast")});
    LogCapture log;
    WorkflowUnderTest w;
    const qint32 from = UnitNowSeconds(*unit) - 600;
    // 100 seconds of one camera at ten pictures a second: 1000 Data messages.
    ASSERT_TRUE(w.workflow->RetrieveFileExportFromUnit(LoginTo(*unit), 0b1, file("p.qxi"), At(from + 99), At(from)));
    ASSERT_TRUE(w.waitEnded());
    ASSERT_TRUE(w.endedComplete);
    // Exactly two count lines, at 500 and at 1000.
    EXPECT_EQ(log.countContaining(QStringLiteral(" packets received")), 2);
    // The 1000 count is logged after the end-of-data line.
    EXPECT_TRUE(
        log.inOrder({QStringLiteral("500 packets received"), QStringLiteral("End of data packet received - status OK"),
                     QStringLiteral("1000 packets received")}));
}

TEST_F(ExportWorkflowTest, ACopyWhileAnExportRunsOffersToCancelIt)
{
    startUnit({QStringLiteral("--user"), QStringLiteral("u:p"), QStringLiteral("--cameras"), QStringLiteral("1"),
               QStringLiteral("--export-pace"), QStringLiteral("recording")});
    WorkflowUnderTest w;
    // With nothing running, it returns true, letting the copy go ahead.
    EXPECT_TRUE(w.workflow->offerToCancelForCopy());
    const qint32 from = UnitNowSeconds(*unit) - 3600;
    ASSERT_TRUE(w.workflow->RetrieveFileExportFromUnit(LoginTo(*unit), 0b1, file("o.qxi"), At(from + 600), At(from)));
    // The scripted view answers Yes: the running export is cancelled and the copy does not start.
    EXPECT_FALSE(w.workflow->offerToCancelForCopy());
    EXPECT_FALSE(w.workflow->ExportInProgress());
    EXPECT_EQ(w.workflow->progressText(), QStringLiteral("File export cancelled"));
    EXPECT_EQ(w.session.abortsSent.size(), 1);
}

TEST_F(ExportWorkflowTest, RejectReasonsEndTheExportWithTheirNotice)
{
    // Each reason code is passed to the unit's --reject option as given; an empty notice means
    // none is expected.
    const std::pair<const char*, const char*> cases[] = {
        {"0", "|Data Connection rejected : Server Busy"},
        {"1", "|Maximum login attempts exceeded"},
        {"4", "Access Denied|Current user not in file export realm"},
        {"5", ""},
        {"6", "Fatal Error|Cannot change password via data channel"},
        {"8", ""},
    };
    for (const auto& [reason, notice] : cases) {
        startUnit({QStringLiteral("--user"), QStringLiteral("u:p"), QStringLiteral("--cameras"), QStringLiteral("1"),
                   QStringLiteral("--reject"), QString::fromUtf8(reason)});
        WorkflowUnderTest w;
        const qint32 from = UnitNowSeconds(*unit) - 60;
        ASSERT_TRUE(w.workflow->RetrieveFileExportFromUnit(LoginTo(*unit), 0b1, file("j.qxi"), At(from), At(from)));
        ASSERT_TRUE(w.waitEnded()) << reason;
        EXPECT_EQ(w.workflow->lastEnding(), ExportWorkflow::Ending::Rejected) << reason;
        EXPECT_EQ(w.view.notices, *notice ? QStringList{QString::fromUtf8(notice)} : QStringList{}) << reason;
        EXPECT_EQ(w.workflow->progressText(), QStringLiteral("File export failed")) << reason;
        EXPECT_FALSE(w.workflow->ExportInProgress()) << reason;
        // Every rejection leaves the data login logged out.
        EXPECT_EQ(w.workflow->dataLoginState(), ExportWorkflow::LoggedOut) << reason;
    }
}

// A unit that stops early or sends what was not asked for: the export ends failed, says what happened, and
// neither a file nor a temporary is left; the file it would have replaced stays as it was.
TEST_F(ExportWorkflowTest, AUnitThatMisbehavesEndsTheExportAsFailedAndKeepsTheOldFile)
{
    const struct
    {
        const char* fault;
        ExportWorkflow::Ending ending;
        const char* says;
    } cases[] = {
        {"close:50", ExportWorkflow::Ending::ConnectionLost, "after 50 pictures, before the end of the export"},
        {"corrupt:10", ExportWorkflow::Ending::BadData, "The unit sent a damaged picture after 10 pictures"},
        {"outside:10", ExportWorkflow::Ending::BadData,
         "The unit sent a picture outside the requested span after 10 pictures"},
        {"endless", ExportWorkflow::Ending::BadData, "outside the requested span after 80 pictures"},
    };
    for (const auto& c : cases) {
        startUnit({QStringLiteral("--user"), QStringLiteral("u:p"), QStringLiteral("--cameras"), QStringLiteral("4"),
                   QStringLiteral("--export-pace"), QStringLiteral("fast"), QStringLiteral("--export-fault"),
                   QString::fromUtf8(c.fault)});
        QTemporaryDir out;
        const QString target = out.filePath(QStringLiteral("m.qxi"));
        {
            // The inner scope closes the old file before the export starts.
            QFile old(target);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("earlier export");
        }
        WorkflowUnderTest w;
        const qint32 from = UnitNowSeconds(*unit) - 600;
        // Two seconds of four cameras at ten pictures a second: 80 pictures.
        ASSERT_TRUE(w.workflow->RetrieveFileExportFromUnit(LoginTo(*unit), 0b1111, target, At(from + 1), At(from)));
        ASSERT_TRUE(w.waitEnded()) << c.fault;
        EXPECT_FALSE(w.endedComplete) << c.fault;
        EXPECT_EQ(w.workflow->lastEnding(), c.ending) << c.fault;
        EXPECT_TRUE(w.endedText.contains(QString::fromUtf8(c.says))) << c.fault << ": " << w.endedText.toStdString();
        EXPECT_EQ(w.workflow->progressText(), QStringLiteral("File export failed")) << c.fault;
        EXPECT_FALSE(w.progressTexts.contains(QStringLiteral("File export complete"))) << c.fault;
        // An endless stream is cut off at the first picture past the range: never more than the range holds.
        EXPECT_LE(w.workflow->progress().packets, 80) << c.fault;
        EXPECT_EQ(FileBytes(target), QByteArray("earlier export")) << c.fault;
        // Only the original file remains: no parts and no temporaries.
        EXPECT_EQ(FilesIn(out.path()), QStringList{QStringLiteral("m.qxi")}) << c.fault;
    }
}

// The unit's longest silence is used within 1 to 300 seconds: a unit announcing a day and then falling
// silent is given up after 300 s, not never; one announcing 0 after the usual two ticks.
TEST(ExportEndings, TheAnnouncedSilenceIsBoundedAndASilentUnitTimesOut)
{
    const struct
    {
        const char* announced;
        quint32 used;
        int endsAtTick;
        bool logged; // the bounding is logged
    } cases[] = {
        {"100000", 300, 62, true},
        {"0", 1, 2, true},
        {"20", 20, 6, false},
    };
    for (const auto& c : cases) {
        LogCapture log;
        RunningUnit unit({"--user", "u:p", "--cameras", "1", "--export-pace", "fast", "--export-fault", "silent:5",
                          "--announce-interval", c.announced});
        ASSERT_TRUE(unit.ok()) << unit.error().toStdString();
        QTemporaryDir dir;
        WorkflowUnderTest w;
        // The test drives the ticks itself.
        w.workflow->fiveSecondTimer().stop();
        const qint32 from = UnitNowSeconds(unit) - 600;
        ASSERT_TRUE(w.workflow->RetrieveFileExportFromUnit(LoginTo(unit), 0b1, dir.filePath(QStringLiteral("s.qxi")),
                                                           At(from + 60), At(from)));
        // silent:5 makes the unit stop after five pictures, so the silence starts from a known
        // point.
        ASSERT_TRUE(WaitFor([&] { return w.workflow->progress().packets == 5; }, 10000)) << c.announced;
        EXPECT_EQ(w.workflow->dataMaxMsgTimeout(), c.used) << c.announced;
        EXPECT_EQ(log.countContaining(
                      QStringLiteral("DataMaxMsgTimeout of %1 s is out of range").arg(QString::fromUtf8(c.announced))),
                  c.logged ? 1 : 0)
            << c.announced;
        int tick = 0;
        // The cap of 100 ticks ends the loop even if the export never ends, and the tick count
        // check then fails.
        while (!w.endedSignal && tick < 100) {
            ++tick;
            w.workflow->FiveSecondTimerTimer();
        }
        EXPECT_EQ(tick, c.endsAtTick) << c.announced;
        EXPECT_EQ(w.workflow->lastEnding(), ExportWorkflow::Ending::TimedOut) << c.announced;
        EXPECT_TRUE(w.endedText.startsWith(QStringLiteral("Timed out"))) << w.endedText.toStdString();
        EXPECT_EQ(FilesIn(dir.path()), QStringList{}) << c.announced;
    }
}
