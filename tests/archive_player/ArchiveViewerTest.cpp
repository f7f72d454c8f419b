// The real viewer (offscreen) playing archives: the window while one is open and after it closes, and,
// against vidora-unit, an export shows the pictures the unit showed at the same moments, frame steps land
// on the archive's neighbouring pictures both ways, and a split export plays across its parts.
#include "../app/WindowParts.h"
#include "../e2e/ViewerSession.h"
#include "app/TfrmController.h"
#include "archive/ArchiveIndex.h"
#include "archive/ArchiveSeries.h"
#include "archive/player/ArchivePlayer.h"
#include "archive/player/OpenArchive.h"
#include "layouts/ui/CameraSelection.h"
#include "layouts/ui/PlaybackPanel.h"
#include "protocol/ImageRecord.h"
#include "protocol/ImageRecordReader.h"
#include "search/ui/TfrmPOS.h"
#include "session/GotoTime.h"
#include "session/Session.h"
#include "tests/archive_player/ArchiveFiles.h"
#include "tests/support/JpegCheck.h"
#include "unit/UnitServer.h"
#include "unit/UnitState.h"
#include "video/ui/TClientDisplay.h"

#include <QAction>
#include <QDateTime>
#include <QDropEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimeZone>

namespace {

constexpr qint64 First = 1'700'000'000'000;

// Camera and moment (unit milliseconds) of a record, and its decoded pixels.
struct Shown
{
    int camera = 0;
    qint64 timeMs = -1;
    std::vector<unsigned char> pixels; // decoded, three bytes a pixel
    QSize size;
};

Shown Read(const QByteArray& record)
{
    Shown shown;
    const auto info = ImageRecordReader::FindInfoBlock(record);
    if (!info)
        return shown;
    shown.camera = info->cameraByte;
    shown.timeMs = qint64(info->time.seconds) * 1000 + ImageRecord::ReadMilliseconds(record).value_or(0);
    shown.pixels = DecodeJpegRgb(record, &shown.size);
    return shown;
}

class ArchiveViewer : public ViewerSession
{
protected:
    TClientDisplay& display() { return *part<TClientDisplay>(viewer()); }
    PlaybackPanel& transport() { return *part<PlaybackPanel>(viewer(), "pnlPlayback"); }
    Shown tile(int number) { return Read(display().lastJpeg(number)); }
    ArchivePlayer& player() { return viewer().archive()->player(); }
    // The viewer started as a program started with these parameters.
    void startViewer(const QStringList& parameters)
    {
        m_viewer = std::make_unique<TfrmController>(QStringList{QStringLiteral("vidora")} + parameters);
        m_viewer->show();
    }
    // The player has handed over the picture of this moment (a picture of the camera still waiting for the
    // decoder delays it to a later tick).
    bool playerShows(qint64 timeMs)
    {
        return WaitFor([&] { return player().shownMs() == timeMs; });
    }
    // The tile shows the picture of this moment.
    bool tileShows(int number, qint64 timeMs)
    {
        return WaitFor([&] { return tile(number).timeMs == timeMs; });
    }
    // Paused on the second of `timeMs`, then stepped forward with Frame Advance until the picture of that
    // moment is shown: each step must land on the camera's next picture in the archive.
    void stepTo(const ArchiveIndex& index, int camera, qint64 timeMs)
    {
        transport().mmcmdPause()->click();
        player().imageControl(Messages::RecordedImageControl(1u << (camera - 1), Messages::PlayPauseOrStep, 0,
                                                             UnitClock::UnitTime{qint32(timeMs / 1000), 0}));
        std::optional<ArchivePicture> at = index.pictureAt(camera, (timeMs / 1000) * 1000);
        ASSERT_TRUE(at);
        ASSERT_TRUE(playerShows(at->timeMs));
        for (int steps = 0; at->timeMs < timeMs && steps < 100; ++steps) {
            at = index.next(camera, *at);
            ASSERT_TRUE(at);
            transport().mmcmdFrameAdvance()->click();
            ASSERT_TRUE(playerShows(at->timeMs));
        }
        ASSERT_TRUE(tileShows(1, timeMs));
    }

    QTemporaryDir m_files;
};

// ---- The window ------------------------------------------------------------------------------------

TEST_F(ArchiveViewer, AnArchiveOnTheCommandLineOpensWithOnlyWhatWorksWithoutAUnit)
{
    const QString path = m_files.filePath(QStringLiteral("yard.qxi"));
    ASSERT_TRUE(ArchiveFiles::Write(path, ArchiveFiles::Every(First, 100, 50, {3, 4})));
    startViewer({path});
    ASSERT_TRUE(WaitFor([&] { return viewer().archiveOpen(); }));

    EXPECT_EQ(viewer().windowTitle(), QStringLiteral("yard.qxi - ") + TfrmController::programTitle());
    EXPECT_TRUE(part<QWidget>(viewer(), "pnlControlButtons")->isEnabled());
    EXPECT_TRUE(part<QWidget>(viewer(), "Panel1")->isVisible());
    // Played from its start, in the full view of its first camera.
    EXPECT_TRUE(WaitFor([&] { return tile(1).camera == 3; }));
    EXPECT_TRUE(transport().mmcmdPlay()->isChecked());
    for (const char* unitOnly : {"mmcmdLive", "mmcmdEvent", "mmcmdSetup"})
        EXPECT_FALSE(part<QPushButton>(viewer(), unitOnly)->isEnabled()) << unitOnly;
    EXPECT_FALSE(part<QWidget>(viewer(), "pnlResolution")->isVisibleTo(&viewer()));
    EXPECT_FALSE(display().toolbarAction(TClientDisplay::ToolbarButton::Live)->isEnabled());
    for (const char* transportButton : {"mmcmdPlay", "mmcmdRewind", "mmcmdForward", "mmcmdPause", "mmcmdGoto"})
        EXPECT_TRUE(part<QPushButton>(viewer(), transportButton)->isEnabled()) << transportButton;
    // The camera buttons offer the archive's cameras only.
    EXPECT_TRUE(part<QPushButton>(viewer(), "mmcmdCam3")->isEnabled());
    EXPECT_FALSE(part<QPushButton>(viewer(), "mmcmdCam1")->isEnabled());
    EXPECT_TRUE(WaitFor([&] { return part<QWidget>(viewer(), "pnlTimeline")->isVisible(); }));
    // The go-to fields start at the archive's first picture (1700000000: 22:13:20 on 14 November 2023).
    const GotoTime::FieldTexts start =
        GotoTime::SetGotoControls(QStringLiteral("22:13:20"), QStringLiteral("14/11/23"), transport().locale());
    EXPECT_EQ(transport().mskGotoTime()->text(), start.time.value_or(QString()));
    EXPECT_EQ(transport().mskGotoDate()->text(), start.date.value_or(QString()));

    part<QAction>(viewer(), "mnuCloseArchive")->trigger();
    EXPECT_FALSE(viewer().archiveOpen());
    EXPECT_EQ(viewer().windowTitle(), TfrmController::programTitle());
    EXPECT_FALSE(part<QWidget>(viewer(), "pnlControlButtons")->isEnabled());
    EXPECT_TRUE(part<QWidget>(viewer(), "pnlIdle")->isVisible());
    EXPECT_FALSE(part<QWidget>(viewer(), "Panel1")->isVisible());
    // Offered again for the next session (the whole panel waits for one).
    EXPECT_FALSE(part<QPushButton>(viewer(), "mmcmdLive")->testAttribute(Qt::WA_ForceDisabled));
    EXPECT_FALSE(part<QAction>(viewer(), "mnuCloseArchive")->isEnabled());
    EXPECT_TRUE(logged("Archive closed : yard.qxi"));
}

TEST_F(ArchiveViewer, ThePosTextThePicturesCarryShowsInTheTextWindowWithoutItsSearch)
{
    // Pictures of a till camera whose POS text changes once a second.
    QByteArray bytes;
    int second = 0;
    for (const ArchiveFiles::Shot& shot : ArchiveFiles::Every(First, 100, 30, {2})) {
        QByteArray record = ArchiveFiles::Record(shot);
        const int at = int((shot.timeMs - First) / 1000);
        QList<QByteArray> tillLines(20);
        tillLines[0] = QByteArray("TILL 2  SALE ") + QByteArray::number(at + 1);
        ImageRecord::InsertPosText(record, ImageRecord::PosTextSegment(tillLines, quint32(at + 1)), at != second);
        second = at;
        bytes += record;
    }
    const QString path = m_files.filePath(QStringLiteral("till.qxi"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();

    startViewer({path});
    ASSERT_TRUE(WaitFor([&] { return viewer().archiveOpen(); }));
    auto* text = part<QAction>(viewer(), "mnuPOS");
    EXPECT_TRUE(text->isVisible());
    text->trigger();
    auto* window = part<TfrmPOS>(viewer());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(WaitFor([&] { return window->Memo1()->toPlainText().contains(QStringLiteral("TILL 2  SALE ")); }));
    // Nobody to search: the search form and its pages are offered only with a unit.
    EXPECT_FALSE(part<QPushButton>(*window, "cmdSelectFilter")->isEnabled());
    EXPECT_FALSE(part<QPushButton>(*window, "cmdSelectResults")->isEnabled());
    EXPECT_TRUE(part<QPushButton>(*window, "cmdClose")->isEnabled());

    part<QAction>(viewer(), "mnuCloseArchive")->trigger();
    EXPECT_FALSE(text->isVisible());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(part<QPushButton>(*window, "cmdSelectFilter")->isEnabled());
}

TEST_F(ArchiveViewer, ADroppedArchiveOpensAndAnUnreadableOneSaysWhy)
{
    startViewer({});
    const QString path = m_files.filePath(QStringLiteral("gate.QXI0001"));
    ASSERT_TRUE(ArchiveFiles::Write(path, ArchiveFiles::Every(First, 100, 10, {1})));
    const QString broken = m_files.filePath(QStringLiteral("broken.qxi"));
    ASSERT_TRUE(ArchiveFiles::Write(broken, {}));

    const auto drop = [&](const QString& file) {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(file)});
        // As a drag brings it: entering the window makes it the drop's target.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&viewer(), &enter);
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&viewer(), &event);
    };
    drop(broken);
    EXPECT_FALSE(viewer().archiveOpen());
    EXPECT_TRUE(log().countContaining(QStringLiteral("Archive cannot be played : ")) == 1);
    drop(path);
    ASSERT_TRUE(viewer().archiveOpen());
    EXPECT_EQ(viewer().windowTitle(), QStringLiteral("gate.QXI0001 - ") + TfrmController::programTitle());

    // Disconnect leaves it too, for the no-session state.
    part<QPushButton>(viewer(), "mmcmdDisconnect")->click();
    EXPECT_FALSE(viewer().archiveOpen());
    EXPECT_EQ(viewer().windowTitle(), TfrmController::programTitle());
    EXPECT_TRUE(part<QWidget>(viewer(), "pnlIdle")->isVisible());
    EXPECT_FALSE(part<QWidget>(viewer(), "pnlControlButtons")->isEnabled());
}

// ---- Against vidora-unit ---------------------------------------------------------------------------

QString TimeText(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

class ArchiveAgainstUnit : public ArchiveViewer
{
protected:
    // Logged in to a two-camera unit, live.
    void SetUp() override
    {
        startUnit({"--user", "u:p", "--cameras", "2", "--status-period", "0"});
        answerLogins({{QStringLiteral("u"), QStringLiteral("p")}});
        connectToUnit();
        ASSERT_TRUE(WaitFor([&] { return viewer().session().isLoggedIn(); }));
    }
    // vidora-export of cameras 1 and 2 from `from` to `to` (unit seconds) into `base`.qxi; true when complete.
    bool exportSpan(const QString& base, qint64 from, qint64 to, const QStringList& extra = {})
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VIDORA_PASSWORD"), QStringLiteral("p"));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(VIDORA_EXPORT_BINARY),
                      QStringList{QStringLiteral("--address"), unit().address().toString(), QStringLiteral("--port"),
                                  QString::number(unit().port()), QStringLiteral("--user"), QStringLiteral("u"),
                                  QStringLiteral("--cameras"), QStringLiteral("1-2"), QStringLiteral("--from"),
                                  TimeText(from), QStringLiteral("--to"), TimeText(to), QStringLiteral("--output"),
                                  base, QStringLiteral("--no-progress")} +
                          extra);
        if (!process.waitForStarted(5000))
            return false;
        process.closeWriteChannel();
        // The unit serves the export from this process: its event loop runs while waiting.
        if (!WaitFor([&] { return process.state() == QProcess::NotRunning; }, 60000)) {
            process.kill();
            process.waitForFinished(5000);
            return false;
        }
        const bool ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        EXPECT_TRUE(ok) << process.readAllStandardError().toStdString();
        return ok;
    }
};

TEST_F(ArchiveAgainstUnit, AnExportShowsThePicturesTheUnitShowedAtTheSameMoments)
{
    // Played from the unit: the pictures of camera 1 as the viewer shows them (recorded ones: playback
    // starts ten minutes back, the live pictures before it are of the present).
    const qint64 recorded = unit().unit().state().nowMs() - 300'000;
    std::vector<Shown> fromUnit;
    QObject::connect(&display(), &TClientDisplay::picturePainted, &display(), [&](int tile, int camera, QSize) {
        if (tile != 1 || camera != 1 || fromUnit.size() >= 12)
            return;
        if (Shown shown = Read(display().lastJpeg(1)); shown.timeMs < recorded)
            fromUnit.push_back(std::move(shown));
    });
    transport().mmcmdPlay()->click();
    ASSERT_TRUE(WaitFor([&] { return fromUnit.size() >= 12; }, 15000));
    QObject::disconnect(&display(), &TClientDisplay::picturePainted, &display(), nullptr);
    // A few moments spread over what was played, after the channel settled.
    const std::vector<Shown> moments{fromUnit[3], fromUnit[7], fromUnit[11]};

    const QString base = m_files.filePath(QStringLiteral("front"));
    ASSERT_TRUE(exportSpan(base, moments.front().timeMs / 1000 - 1, moments.back().timeMs / 1000 + 2));
    const QString file = base + QStringLiteral(".qxi");
    auto series = std::make_shared<ArchiveSeries>();
    ASSERT_TRUE(series->open(file));
    ArchiveIndex index(series);
    index.indexAll();

    viewer().openArchive(file);
    ASSERT_TRUE(viewer().archiveOpen());
    EXPECT_FALSE(viewer().session().isLoggedIn()) << "the unit's session ended first";
    for (const Shown& moment : moments) {
        // The archive's picture of that moment: the last one taken at or before it.
        const std::optional<ArchivePicture> picture = index.pictureAt(1, moment.timeMs);
        ASSERT_TRUE(picture);
        ASSERT_GT(picture->timeMs, moment.timeMs - 1000);
        stepTo(index, 1, picture->timeMs);
        const Shown shown = tile(1);
        EXPECT_EQ(shown.camera, moment.camera);
        EXPECT_EQ(shown.timeMs / 1000, moment.timeMs / 1000) << "the same second of the recording";
        EXPECT_TRUE(shown.size.isValid());
        EXPECT_EQ(shown.size, moment.size);
        EXPECT_TRUE(shown.pixels == moment.pixels) << "at " << moment.timeMs;

        // Frame Review goes back to the archive's previous picture of the camera.
        const std::optional<ArchivePicture> before = index.previous(1, *picture);
        ASSERT_TRUE(before);
        transport().mmcmdFrameReview()->click();
        EXPECT_TRUE(playerShows(before->timeMs));
        EXPECT_TRUE(tileShows(1, before->timeMs));
    }
}

TEST_F(ArchiveAgainstUnit, ASplitExportPlaysAcrossItsParts)
{
    // Without a viewer's pictures to send, the unit exports at full pace.
    part<QPushButton>(viewer(), "mmcmdDisconnect")->click();
    const qint64 now = unit().unit().state().nowMs() / 1000;
    const QString base = m_files.filePath(QStringLiteral("split"));
    ASSERT_TRUE(exportSpan(base, now - 300, now - 300 + 60, {QStringLiteral("--split"), QStringLiteral("1")}));
    const QString secondPart = base + QStringLiteral(".qxi0001");
    ASSERT_TRUE(QFileInfo::exists(secondPart)) << "the export was split";
    auto series = std::make_shared<ArchiveSeries>();
    ASSERT_TRUE(series->open(secondPart));
    ArchiveIndex index(series);
    index.indexAll();

    // Opened from one of its parts, it is the whole series.
    viewer().openArchive(secondPart);
    ASSERT_TRUE(viewer().archiveOpen());
    EXPECT_EQ(viewer().archive()->partCount(), series->partCount());
    EXPECT_EQ(viewer().archive()->displayName(), QStringLiteral("split.qxi"));

    // The last picture of camera 1 in the first file, and the steps over the boundary both ways.
    std::optional<ArchivePicture> last = index.picture(1, 0);
    ASSERT_TRUE(last);
    while (const std::optional<ArchivePicture> next = index.next(1, *last)) {
        if (next->part != 0)
            break;
        last = next;
    }
    const std::optional<ArchivePicture> across = index.next(1, *last);
    ASSERT_TRUE(across);
    ASSERT_EQ(across->part, 1);
    stepTo(index, 1, last->timeMs);
    transport().mmcmdFrameAdvance()->click();
    EXPECT_TRUE(playerShows(across->timeMs));
    EXPECT_TRUE(tileShows(1, across->timeMs));
    transport().mmcmdFrameReview()->click();
    EXPECT_TRUE(tileShows(1, last->timeMs));

    // Played fast from its start, it reaches the last picture of the last part.
    player().imageControl(Messages::RecordedImageControl(0x1, Messages::PlayFastForward, 11,
                                                         UnitClock::UnitTime{qint32(index.firstMs() / 1000), 0}));
    const std::optional<ArchivePicture> end = index.picture(1, qsizetype(index.pictureCount(1)) - 1);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->part, series->partCount() - 1);
    EXPECT_TRUE(tileShows(1, end->timeMs));
    EXPECT_TRUE(waitForLine("Archive : end of archive reached"));

    // Connect leaves the archive for the unit's live pictures.
    connectToUnit();
    EXPECT_FALSE(viewer().archiveOpen());
    ASSERT_TRUE(WaitFor([&] { return viewer().session().isLoggedIn(); }));
    EXPECT_FALSE(part<CameraSelection>(viewer())->play().Playback());
    EXPECT_FALSE(transport().mmcmdLive()->testAttribute(Qt::WA_ForceDisabled));
    EXPECT_EQ(viewer().windowTitle().contains(QStringLiteral("split.qxi")), false);
}

} // namespace
