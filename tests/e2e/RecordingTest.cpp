// Snapshots and AVI clips of the real window's pictures from vidora-unit: the picture menu's "Save
// Snapshot", "Save AVI" and "Stop AVI", clips read back with ffprobe.
#include "../app/WindowParts.h"
#include "ViewerSession.h"
#include "app/TfrmController.h"
#include "audio/AudioPlayer.h"
#include "layouts/ui/CameraPopupMenu.h"
#include "recording/AviWriter.h"
#include "recording/SnapshotFramer.h"
#include "recording/ui/RecordingUi.h"
#include "session/Session.h"
#include "tests/support/JpegCheck.h"
#include "video/ui/TClientDisplay.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QStandardPaths>
#include <QTest>
#include <algorithm>

namespace {

const std::pair<QString, QString> Right{QStringLiteral("viewer"), QStringLiteral("secret")};

// What ffprobe finds in a clip: the video stream's size and rate, its play time, and the packets that carry
// a picture.
struct Probe
{
    QSize size;
    QString rate;
    double seconds = -1;
    QList<qint64> dts;
    int keyFrames = 0;
};

std::optional<Probe> RunProbe(const QString& file)
{
    const QString ffprobe = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
    if (ffprobe.isEmpty())
        return std::nullopt;
    QProcess process;
    process.start(ffprobe, {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                            QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                            QStringLiteral("stream=width,height,avg_frame_rate:format=duration:packet=dts,size,flags"),
                            QStringLiteral("-of"), QStringLiteral("json"), file});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return Probe{};
    const QJsonObject json = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    Probe probe;
    const QJsonObject stream = json.value(QStringLiteral("streams")).toArray().at(0).toObject();
    probe.size = QSize(stream.value(QStringLiteral("width")).toInt(), stream.value(QStringLiteral("height")).toInt());
    probe.rate = stream.value(QStringLiteral("avg_frame_rate")).toString();
    probe.seconds =
        json.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
    for (const QJsonValue& value : json.value(QStringLiteral("packets")).toArray()) {
        const QJsonObject packet = value.toObject();
        if (packet.value(QStringLiteral("size")).toString().toLongLong() == 0)
            continue;
        probe.dts << packet.value(QStringLiteral("dts")).toVariant().toLongLong();
        if (packet.value(QStringLiteral("flags")).toString().startsWith(QLatin1Char('K')))
            ++probe.keyFrames;
    }
    return probe;
}

class Recording : public ViewerSession
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_files.isValid());
        if (QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty())
            GTEST_SKIP() << "ffprobe (package ffmpeg) is not installed: clips cannot be read back";
    }

    RecordingUi& recording() { return viewer().recording(); }
    CameraPopupMenu& menu() { return *part<CameraPopupMenu>(viewer(), "popupCameras"); }
    TClientDisplay& display() { return *part<TClientDisplay>(viewer()); }

    // Connects to a unit and waits for the tiles of the layout to show these cameras.
    void connectAndWait(std::initializer_list<const char*> unitOptions, const std::vector<int>& cameras,
                        int layout = TClientDisplay::Full)
    {
        startUnit(unitOptions);
        part<QMenu>(*viewer().menuBar(), "mnuLayout")->actions().at(layout)->trigger();
        answerLogins({Right});
        connectToUnit();
        ASSERT_TRUE(WaitFor([&] { return viewer().session().isLoggedIn(); }, 10000));
        ASSERT_TRUE(WaitFor(
            [&] {
                for (size_t i = 0; i < cameras.size(); ++i)
                    if (cameras[i] != 0 && tileCamera(int(i) + 1) != cameras[i])
                        return false;
                return true;
            },
            20000));
    }

    // Answers the save dialog with a name in the test's folder, counting how often it is asked, and the
    // compression dialog with Motion JPEG.
    class AnsweringPrompts final : public RecordingUi::Prompts
    {
    public:
        AnsweringPrompts(QString path, int& asked) : m_path(std::move(path)), m_asked(asked) {}
        QString chooseFile(const QString&) override
        {
            ++m_asked;
            return m_path;
        }
        std::optional<AviCompression> chooseCompression(QSize) override
        {
            return AviCompression{QStringLiteral("mjpeg"), 70};
        }

    private:
        QString m_path;
        int& m_asked;
    };

    // File dialogs answer with this name, counting how often they are asked.
    void answerFiles(const QString& name)
    {
        recording().setPrompts(std::make_unique<AnsweringPrompts>(m_files.filePath(name), m_fileDialogs));
    }

    QTemporaryDir m_files;
    int m_fileDialogs = 0;
};

} // namespace

TEST_F(Recording, FullViewSnapshotIsTheFramedPictureOfTheFullViewTile)
{
    connectAndWait({"--user", "viewer:secret", "--cameras", "2", "--fps", "8"}, {1});
    answerFiles(QStringLiteral("entrance.jpg"));
    const QSize picture = DecodeJpegSize(display().lastJpeg(1));
    ASSERT_TRUE(picture.isValid());
    menu().mnuSaveSnapshot()->trigger();
    const QImage saved(m_files.filePath(QStringLiteral("entrance.jpg")));
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), SnapshotFramer::FramedSize(picture, display().pixelAspect()));
    EXPECT_TRUE(logged("Saving JPEG Image"));
    EXPECT_TRUE(logged("SaveDisplayedImage()"));
}

TEST_F(Recording, MultiCameraSnapshotWritesOneFilePerWorkingCamera)
{
    connectAndWait({"--user", "viewer:secret", "--cameras", "4", "--fps", "8", "--failed", "4"}, {1, 2, 0, 4},
                   TClientDisplay::Quad);
    answerFiles(QStringLiteral("yard.jpg"));
    menu().mnuSaveSnapshot()->trigger();
    EXPECT_EQ(m_fileDialogs, 1);
    EXPECT_EQ(QDir(m_files.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("yard_Cam01.JPG"), QStringLiteral("yard_Cam02.JPG"),
                           QStringLiteral("yard_Cam04.JPG")}));
    EXPECT_TRUE(logged("Saving Multiple JPEG Images"));
}

TEST_F(Recording, CtrlCCopiesTheSelectedTilesFramedPictureUnlessATextFieldHasTheFocus)
{
    connectAndWait({"--user", "viewer:secret", "--cameras", "4", "--fps", "8"}, {1, 2, 3, 4}, TClientDisplay::Quad);
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    part<QPushButton>(viewer(), "spcmdQuad3")->click();
    // The login dialog was the last active window: the shortcut belongs to the viewer's.
    QApplication::setActiveWindow(&viewer());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&viewer()));
    auto* button = part<QPushButton>(viewer(), "mmcmdDisconnect");
    button->setFocus();
    QTest::keyClick(button, Qt::Key_C, Qt::ControlModifier);
    const QImage copied = clipboard->image();
    ASSERT_FALSE(copied.isNull());
    EXPECT_EQ(copied.size(),
              SnapshotFramer::FramedSize(DecodeJpegSize(display().lastJpeg(3)), display().pixelAspect()));
    // The caption band holds the tile's title in white.
    bool white = false;
    for (int y = 0; y < SnapshotFramer::BandHeight && !white; ++y)
        for (int x = 0; x < copied.width() && !white; ++x)
            white = copied.pixel(x, y) == qRgb(255, 255, 255);
    EXPECT_TRUE(white);
    EXPECT_TRUE(logged("Copied the picture of tile 3 to the clipboard"));

    // In the address field Ctrl+C is the field's own copy.
    clipboard->clear();
    auto* address = part<QComboBox>(viewer(), "cboIPADDR");
    address->setFocus();
    address->lineEdit()->selectAll();
    QTest::keyClick(address->lineEdit(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), address->currentText());
    EXPECT_TRUE(clipboard->image().isNull());
}

// The clip plays in real time: ffprobe finds it as long as it was recorded, within one picture interval.
TEST_F(Recording, ClipTakesEveryPictureAsAKeyFrameAndPlaysAsLongAsItWasRecorded)
{
    constexpr int Fps = 15;
    connectAndWait({"--user", "viewer:secret", "--cameras", "1", "--fps", "15"}, {1});
    answerFiles(QStringLiteral("clip.avi"));
    const QSize picture = DecodeJpegSize(display().lastJpeg(1));
    menu().mnuStopAvi()->trigger(); // no clip: nothing happens
    EXPECT_EQ(recording().control().recorder(), nullptr);
    // The clip starts with its first picture, after Save AVI and before it is counted; it ends when Stop
    // AVI starts.
    QElapsedTimer beforeFirst;
    beforeFirst.start();
    menu().mnuSaveAvi()->trigger();
    ASSERT_TRUE(recording().control().AviRecordingStarted());
    EXPECT_TRUE(viewer().session().videoClient().control().recording);
    menu().mnuSaveAvi()->trigger(); // a second press starts no second clip
    EXPECT_EQ(m_fileDialogs, 1);
    ASSERT_TRUE(WaitFor([&] { return recording().control().recorder()->frameCount() >= 1; }, 20000));
    QElapsedTimer afterFirst;
    afterFirst.start();
    ASSERT_TRUE(WaitFor([&] { return recording().control().recorder()->frameCount() >= 3 * Fps; }, 20000));
    const qint64 leastMs = afterFirst.elapsed();
    menu().mnuStopAvi()->trigger();
    const qint64 mostMs = beforeFirst.elapsed();
    EXPECT_FALSE(recording().control().AviRecordingStarted());
    EXPECT_FALSE(viewer().session().videoClient().control().recording);

    const auto probe = RunProbe(m_files.filePath(QStringLiteral("clip.avi")));
    ASSERT_TRUE(probe.has_value());
    EXPECT_EQ(probe->size, SnapshotFramer::FramedSize(picture, display().pixelAspect()));
    EXPECT_EQ(probe->rate, QStringLiteral("50/1"));
    // Within half a clip frame of the time recorded, which itself is known within about one picture
    // interval (the wait for the first picture).
    constexpr double HalfFrameMs = 500.0 / AviWriter::FramesPerSecond;
    EXPECT_GE(probe->seconds * 1000, double(leastMs) - HalfFrameMs);
    EXPECT_LE(probe->seconds * 1000, double(mostMs) + HalfFrameMs);
    ASSERT_GE(probe->dts.size(), 3 * Fps);
    EXPECT_EQ(probe->keyFrames, probe->dts.size());
    for (qsizetype n = 1; n < probe->dts.size(); ++n)
        EXPECT_GT(probe->dts[n], probe->dts[n - 1]) << n;
}

TEST_F(Recording, AClipStillRunningIsFinishedWhenTheWindowCloses)
{
    connectAndWait({"--user", "viewer:secret", "--cameras", "1", "--fps", "15"}, {1});
    answerFiles(QStringLiteral("closing.avi"));
    menu().mnuSaveAvi()->trigger();
    ASSERT_TRUE(recording().control().AviRecordingStarted());
    ASSERT_TRUE(WaitFor([&] { return recording().control().recorder()->frameCount() >= 5; }, 20000));
    viewer().close();
    EXPECT_TRUE(logged("StopAVI()"));
    const auto probe = RunProbe(m_files.filePath(QStringLiteral("closing.avi")));
    ASSERT_TRUE(probe.has_value());
    ASSERT_GE(probe->dts.size(), 5);
    EXPECT_EQ(probe->keyFrames, probe->dts.size());
    EXPECT_TRUE(std::is_sorted(probe->dts.begin(), probe->dts.end()));
}

namespace {

class SoundControls : public ViewerSession
{
protected:
    QTemporaryDir m_noServer;
};

} // namespace

// The test panel's box switches the sound on and off as the AUDIO switch does: the indicator follows, the
// output is opened the first time (here without a sound device: one log line, whatever follows), and
// Mute and the volume reach the player.
TEST_F(SoundControls, AudioBoxIndicatorMuteAndVolume)
{
    // No sound server for this process (nothing in it has looked for one before this test).
    qputenv("PULSE_SERVER", QFile::encodeName(m_noServer.filePath(QStringLiteral("none"))).prepend("unix:"));
    startUnit({"--user", "viewer:secret", "--cameras", "1", "--audio"});
    QCheckBox* box = part<QCheckBox>(viewer(), "chkAudioEnabled");
    QLabel* notes = part<QLabel>(viewer(), "imgNotes");
    ASSERT_TRUE(box && notes);
    EXPECT_FALSE(box->isChecked());
    EXPECT_TRUE(notes->isHidden());
    EXPECT_FALSE(viewer().session().settings().audioEnabled);

    box->click();
    EXPECT_TRUE(viewer().session().settings().audioEnabled);
    EXPECT_FALSE(notes->isHidden());
    box->click();
    EXPECT_FALSE(viewer().session().settings().audioEnabled);
    EXPECT_TRUE(notes->isHidden());
    box->click();
    EXPECT_FALSE(viewer().audio().isOpen());
    EXPECT_EQ(log().count(QStringLiteral("Audio : no sound output device, audio is not played")), 1);

    part<QCheckBox>(viewer(), "chkMute")->click();
    EXPECT_TRUE(viewer().audio().muted());
    part<QSlider>(viewer(), "trkVolume")->setValue(30);
    EXPECT_EQ(viewer().audio().volume(), 30);

    // With the sound on, pictures from the unit still arrive as ever.
    answerLogins({Right});
    connectToUnit();
    EXPECT_TRUE(WaitFor([&] { return tileCamera(1) == 1; }, 20000));
}
