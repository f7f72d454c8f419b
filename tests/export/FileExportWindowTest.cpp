/*
 * Exercises the file export window TfrmFileExport and the File Export menu of FileExportUi against
 * a FakeExportSession and a view that declines every question. run() shows the window through
 * Execute with a script that DialogAnswer runs inside it. The script fills fields and clicks
 * buttons, and the window is rejected if it is still shown, so Execute always returns. Tests then
 * check what the window stored in the shared ExportWorkflow, which notice it logged, which camera
 * boxes it shows and where, and which format it remembers in the test's own config folder.
 */
#include "../app/WindowParts.h"
#include "diagnostics/DebugLog.h"
#include "dialogs/TfrmInfo.h"
#include "export/ExportWorkflow.h"
#include "export/TTCPFileClient.h"
#include "export/widgets/FileExportUi.h"
#include "export/widgets/TfrmFileExport.h"
#include "tests/support/DialogAnswer.h"
#include "tests/support/FakeExportSession.h"
#include "tests/support/LogCapture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Declines overwrite, login, copy and yes/no questions and ignores notices, so no test waits on a
// real answer.
class NoQuestions : public ExportView
{
public:
    bool askOverwrite(const QString&) override { return false; }
    void showNotice(Notice, const QString&, const QString&) override {}
    std::optional<std::pair<QByteArray, QByteArray>> askLogin(const QString&) override { return std::nullopt; }
    QString askCopyFileName(const QString&) override { return {}; }
    bool askYesNo(const QString&, const QString&) override { return false; }
};

// The settings the window remembers its format in live in a folder of the test's own.
struct TemporaryConfig
{
    QTemporaryDir dir;
    // Set in the constructor, and config is the fixture's first member, so the variable is in
    // place before the workflow and window are built.
    TemporaryConfig() { qputenv("VIDORA_CONFIG_DIR", dir.path().toUtf8()); }
};

class FileExportWindow : public ::testing::Test
{
protected:
    FileExportWindow()
    {
        qputenv("VIDORA_DIALOG_ANSWER", "ok");
        // Day first: "04/03/26" reads as 4 March 2026, and "31/02/26" is no date at all.
        window.setDateOrder(ExportTimes::DateOrder::DMY);
    }
    // Shows the window for a unit with that many cameras, runs the script in it and says how it closed.
    template <class Script>
    bool run(int cameras, const Script& script)
    {
        DialogAnswer answer;
        answer.set(&window, [&](TfrmFileExport& w) {
            script(w);
            // A script that leaves the window open, as after a refused entry, would keep Execute
            // waiting; rejecting it makes run return false.
            if (w.isVisible())
                w.reject();
        });
        return window.Execute(cameras);
    }
    void fill(TfrmFileExport& w, const char* name, const char* start, const char* end)
    {
        part<QLineEdit>(w, "txtLocalFilename")->setText(QString::fromUtf8(name));
        // Times are fixed at 10:00:00 and 10:10:00, so only names and dates vary between tests.
        part<QLineEdit>(w, "txtStartTime")->setText(QStringLiteral("10:00:00"));
        part<QLineEdit>(w, "txtStartDate")->setText(QString::fromUtf8(start));
        part<QLineEdit>(w, "txtEndTime")->setText(QStringLiteral("10:10:00"));
        part<QLineEdit>(w, "txtEndDate")->setText(QString::fromUtf8(end));
    }

    TemporaryConfig config;
    LogCapture log;
    NoQuestions view;
    FakeExportSession session;
    ExportWorkflow workflow{view, session};
    TfrmInfo info;
    TfrmFileExport window{workflow, &info};
};

} // namespace

TEST_F(FileExportWindow, ExportStoresTheEntriesInTheWorkflow)
{
    const bool ok = run(16, [&](TfrmFileExport& w) {
        fill(w, "/tmp/site", "04/03/26", "04/03/26");
        part<QComboBox>(w, "cboFileSizeSelection")->setCurrentIndex(1); // "CDR        640 MB"
        // Each box maps to mask bit 1 << (camera - 1): camera 3 clears 0b100 and camera 9 clears
        // 0x100, which leaves 0xFEFB of 0xFFFF.
        part<QCheckBox>(w, "chkCamera3")->setChecked(false);
        part<QCheckBox>(w, "chkCamera9Sixteen")->setChecked(false);
        part<QCheckBox>(w, "chkAccelerateDownload")->setChecked(true);
        w.cmdExportClick();
    });
    ASSERT_TRUE(ok);
    // The window appends the format's extension and also writes the full name back into its field.
    EXPECT_EQ(workflow.ExportFileName, QStringLiteral("/tmp/site.qxi"));
    EXPECT_EQ(part<QLineEdit>(window, "txtLocalFilename")->text(), QStringLiteral("/tmp/site.qxi"));
    // The 640 MB item counts decimal megabytes: 640 × 1,000,000 bytes.
    EXPECT_EQ(workflow.MaxFileSize, 640000000ull);
    EXPECT_TRUE(workflow.AccelerateExport);
    EXPECT_EQ(workflow.ExportCameraMask, 0xFFFFu & ~0b100u & ~0x100u);
    // 4 March 2026 10:00:00, counted as UTC seconds since 1970, is 1772618400; the end lies 600
    // seconds later at 10:10:00.
    EXPECT_EQ(workflow.ExportStart, (UnitClock::UnitTime{1772618400, 0x80}));
    EXPECT_EQ(workflow.ExportEnd, (UnitClock::UnitTime{1772619000, 0x80}));
    EXPECT_TRUE(log.contains(QStringLiteral("Date Format = DMY")));
}

TEST_F(FileExportWindow, WrongEntriesKeepTheWindowOpenWithTheirNotice)
{
    struct Case
    {
        const char* name;
        const char* start;
        bool noCameras;
        const char* notice;
    };
    const Case cases[] = {
        {"", "04/03/26", false, "No filename specified"},
        {"x", "31/02/26", false, "Specified time / date is invalid"},
        {"x", "04/03/26", true, "No cameras specified"},
    };
    for (const Case& c : cases) {
        // Clearing the log for each case makes dialogShown see only that case's notice.
        log.clear();
        bool stayedOpen = false;
        const bool ok = run(4, [&](TfrmFileExport& w) {
            fill(w, c.name, c.start, "04/03/26");
            if (c.noCameras)
                part<QPushButton>(w, "lnkNone")->click();
            w.cmdExportClick();
            // Read inside the script: after it ends, run rejects the window and hides it.
            stayedOpen = w.isVisible();
        });
        EXPECT_FALSE(ok) << c.notice;
        EXPECT_TRUE(stayedOpen) << c.notice;
        EXPECT_TRUE(log.dialogShown(QString::fromUtf8(c.notice))) << c.notice;
    }
}

TEST_F(FileExportWindow, CameraBoxesFollowTheUnitsCameraCountAndTheSizeItemItsField)
{
    const struct
    {
        int cameras;
        int lastShown;
        bool sixteenNine;
    } cases[] = {{4, 4, false}, {5, 6, false}, {8, 9, false}, {16, 16, true}};
    for (const auto& c : cases) {
        // Only visibility is checked here; what Execute returns is ignored.
        run(c.cameras, [&](TfrmFileExport& w) {
            for (int camera = 1; camera <= 16; ++camera) {
                const bool shown = camera <= c.lastShown && !(camera == 9 && c.sixteenNine);
                EXPECT_EQ(
                    part<QCheckBox>(w, QStringLiteral("chkCamera%1").arg(camera).toUtf8().constData())->isVisible(),
                    shown)
                    << c.cameras << " cameras, camera " << camera;
            }
            EXPECT_EQ(part<QCheckBox>(w, "chkCamera9Sixteen")->isVisible(), c.sixteenNine);
        });
    }
    run(16, [&](TfrmFileExport& w) {
        auto* sizes = part<QComboBox>(w, "cboFileSizeSelection");
        auto* megabytes = part<QLineEdit>(w, "txtFileSizeInMB");
        // The megabyte field is hidden for a preset and shown for the last item, CUSTOM; picking a
        // preset writes its size into the field, 85 for index 5.
        EXPECT_FALSE(megabytes->isVisible());
        sizes->setCurrentIndex(5); // "ZIP100      85 MB"
        EXPECT_EQ(megabytes->text(), QStringLiteral("85"));
        sizes->setCurrentIndex(sizes->count() - 1); // "CUSTOM"
        EXPECT_TRUE(megabytes->isVisible());
    });
}

// At the window's smallest size every shown camera box has a place of its own, and camera 9's box is in the
// third row under camera 1 whichever of its two boxes is shown.
TEST_F(FileExportWindow, CameraBoxesEachHaveTheirOwnPlace)
{
    for (const int cameras : {9, 16}) {
        run(cameras, [&](TfrmFileExport& w) {
            // The window's smallest size. Activating the layout applies the geometry at once, so
            // box positions can be read without waiting for a paint.
            w.resize(780, 580);
            w.layout()->activate();
            QList<QCheckBox*> shown;
            for (QCheckBox* box : w.findChildren<QCheckBox*>(QRegularExpression(QStringLiteral("^chkCamera"))))
                if (box->isVisible())
                    shown << box;
            // 9 cameras show boxes 1 to 9, and 16 show boxes 1 to 16 with chkCamera9Sixteen for
            // box 9, so the count equals the camera count.
            ASSERT_EQ(shown.size(), cameras);
            for (qsizetype i = 0; i < shown.size(); ++i) {
                for (qsizetype j = i + 1; j < shown.size(); ++j) {
                    EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
                        << shown[i]->objectName().toStdString() << " over " << shown[j]->objectName().toStdString();
                }
            }
            // Box 9 must share camera 1's column and sit below camera 5's row; with 16 cameras it
            // also shares camera 10's row.
            const QCheckBox* nine = part<QCheckBox>(w, cameras > 9 ? "chkCamera9Sixteen" : "chkCamera9");
            EXPECT_EQ(nine->x(), part<QCheckBox>(w, "chkCamera1")->x());
            EXPECT_GT(nine->y(), part<QCheckBox>(w, "chkCamera5")->y());
            if (cameras > 9) {
                EXPECT_EQ(nine->y(), part<QCheckBox>(w, "chkCamera10")->y());
            }
        });
    }
}

namespace {

// The File Export submenu of the picture menu: shown only for a unit that exports and a user who may,
// Cancel only while an export runs, each marker only while it is not set.
TEST(FileExportMenu, ShownByUnitAndRightWithItemsByState)
{
    qputenv("VIDORA_DIALOG_ANSWER", "ok");
    LogCapture log;
    QMainWindow window;
    FakeExportSession session;
    FileExportUi ui(window, nullptr, nullptr, session);
    QMenu* menu = ui.menu();
    const auto enabled = [menu](const char* name) {
        return part<QAction>(*menu, name)->isEnabled();
    };

    struct Case
    {
        bool unitExports;
        bool allowed;
        bool shown;
        const char* line;
    };
    for (const Case& c :
         {Case{false, true, false, "Unit does not support File Export"},
          Case{true, false, false, "Unit supports File Export"}, Case{true, true, true, "Unit supports File Export"}}) {
        // The menu shows only when the unit exports and the user is allowed, while the logged line
        // follows the unit alone: the second case logs "supports" yet stays hidden.
        ui.PrepareMenu(c.unitExports, c.allowed);
        EXPECT_EQ(menu->menuAction()->isVisible(), c.shown) << c.unitExports << c.allowed;
        EXPECT_TRUE(log.contains(Diagnostics::General, QString::fromLatin1(c.line)));
    }
    // No export runs, so Cancel stays disabled and neither marker is set.
    EXPECT_FALSE(enabled("mnuFileExportCancel")) << "no export runs";
    EXPECT_TRUE(enabled("mnuFileExportStartMarker"));
    EXPECT_TRUE(enabled("mnuFileExportEndMarker"));

    // Setting the start marker and preparing again disables only that marker's item.
    ui.workflow().StartMarkerSet = true;
    ui.PrepareMenu(true, true);
    EXPECT_FALSE(enabled("mnuFileExportStartMarker"));
    EXPECT_TRUE(enabled("mnuFileExportEndMarker"));
}

} // namespace

// "Format" names the file's extension, the save dialog's filter and default suffix, what the workflow writes,
// and is what the next window starts with; a container is never split.
TEST_F(FileExportWindow, TheFormatChoiceNamesTheFileAndIsRemembered)
{
    const struct
    {
        int index;
        ContainerFormat format;
        const char* name;
        const char* filter;
        const char* suffix;
    } cases[] = {
        {1, ContainerFormat::Matroska, "/tmp/site.mkv", "Matroska files (*.mkv)", "mkv"},
        {2, ContainerFormat::Mp4, "/tmp/site.mp4", "MP4 files (*.mp4)", "mp4"},
        {0, ContainerFormat::Qxi, "/tmp/site.qxi", "Image files (*.qxi)", "qxi"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString filter, suffix;
        bool splitEnabled = false;
        const bool ok = run(4, [&](TfrmFileExport& w) {
            auto* formats = part<QComboBox>(w, "cboFormat");
            ASSERT_EQ(formats->count(), 3);
            EXPECT_EQ(formats->itemText(0), QStringLiteral("Image archive (.qxi)"));
            EXPECT_EQ(formats->itemText(1), QStringLiteral("Matroska (.mkv)"));
            EXPECT_EQ(formats->itemText(2), QStringLiteral("MP4 (.mp4)"));
            formats->setCurrentIndex(c.index);
            // Read right after the format change: the split choice is enabled only for Qxi, since
            // a container is never split.
            splitEnabled = part<QComboBox>(w, "cboFileSizeSelection")->isEnabled();
            // Posted before cmdBrowseClick, the timer fires inside the file dialog's own event
            // loop, reads its first filter and default suffix, and rejects it. Without a modal
            // QFileDialog nothing is read, and the checks below fail.
            QTimer::singleShot(0, &w, [&] {
                if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                    filter = dialog->nameFilters().value(0);
                    suffix = dialog->defaultSuffix();
                    dialog->reject();
                }
            });
            w.cmdBrowseClick();
            fill(w, "/tmp/site", "04/03/26", "04/03/26");
            w.cmdExportClick();
        });
        ASSERT_TRUE(ok);
        EXPECT_EQ(filter, QString::fromUtf8(c.filter));
        EXPECT_EQ(suffix, QString::fromUtf8(c.suffix));
        EXPECT_EQ(splitEnabled, c.format == ContainerFormat::Qxi);
        EXPECT_EQ(workflow.ExportFormat, c.format);
        EXPECT_EQ(workflow.ExportFileName, QString::fromUtf8(c.name));
        // A fresh window on the same workflow and config folder must start with the format just
        // exported.
        TfrmFileExport next(workflow, &info);
        EXPECT_EQ(next.format(), c.format);
    }
}
