// The window at its smallest and at a large size (and, in a second run, at a scale factor of 2): no caption
// cut, no control lying over another, in the window without a unit, with sixteen tiles of pictures, with
// the event panel and the timeline open, and in the window's dialogs (File Export among them).
#include "../app/WindowParts.h"
#include "../e2e/ViewerSession.h"
#include "FitCheck.h"
#include "app/TfrmController.h"
#include "discovery/ui/UnitLocator.h"
#include "i18n/Translation.h"
#include "layouts/ui/ScreenView.h"
#include "session/Session.h"
#include "tests/support/WaitFor.h"
#include "video/ui/TClientDisplay.h"
#include "viewing/ui/TimelineBar.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QtMath>

namespace {

// The window sizes every check runs at: the smallest the window takes, and a full HD screen.
const QSize Sizes[] = {{780, 580}, {1920, 1080}};

std::string SizeName(QSize size)
{
    return std::to_string(size.width()) + "x" + std::to_string(size.height());
}

// With VIDORA_WINDOW_PICTURES set to a folder, the window's look is saved there for a person to judge.
void KeepPicture(QWidget& window, const std::string& name)
{
    const QString folder = QString::fromLocal8Bit(qgetenv("VIDORA_WINDOW_PICTURES"));
    if (folder.isEmpty())
        return;
    const QString scale = QString::number(window.devicePixelRatioF());
    window.grab().save(folder + QLatin1Char('/') + QString::fromStdString(name) + QStringLiteral("-scale") + scale +
                       QStringLiteral(".png"));
}

// Resizes and lets the layouts settle.
bool ResizeTo(QWidget& window, QSize size)
{
    window.resize(size);
    return WaitFor([&] {
        QCoreApplication::processEvents();
        return window.size() == size;
    });
}

void ExpectFits(const QWidget& window, const std::string& what, const QStringList& overlays = {})
{
    const QStringList cut = FitCheck::CutTexts(window);
    EXPECT_TRUE(cut.isEmpty()) << what << ", cut:\n" << cut.join(QLatin1Char('\n')).toStdString();
    const QStringList overlaps = FitCheck::Overlaps(window, overlays);
    EXPECT_TRUE(overlaps.isEmpty()) << what << ", overlapping:\n" << overlaps.join(QLatin1Char('\n')).toStdString();
}

class WindowFit : public ViewerSession
{
protected:
    // Logged in to a unit with sixteen cameras, showing all sixteen.
    void showSixteen()
    {
        startUnit(QStringList{QStringLiteral("--no-login"), QStringLiteral("--cameras"), QStringLiteral("16"),
                              QStringLiteral("--events"), QStringLiteral("0"), QStringLiteral("--status-period"),
                              QStringLiteral("0")});
        connectToUnit();
        ASSERT_TRUE(WaitFor([&] { return viewer().session().isLoggedIn(); }));
        ASSERT_TRUE(m_viewer);
        for (QAction* item : part<QMenu>(viewer(), "mnuLayout")->actions())
            if (item->data().toInt() == int(TClientDisplay::Sixteen) && !item->isSeparator())
                item->trigger();
        TClientDisplay& display = *part<TClientDisplay>(viewer());
        ASSERT_TRUE(WaitFor(
            [&] {
                for (int tile = 1; tile <= 16; ++tile)
                    if (display.statusBar(tile)->text().isEmpty() || !display.statusBar(tile)->isVisible())
                        return false;
                return true;
            },
            20000));
    }
};

TEST_F(WindowFit, WithoutAUnit)
{
    m_viewer = std::make_unique<TfrmController>(QStringList{QStringLiteral("vidora")});
    viewer().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer()));
    for (const QSize size : Sizes) {
        ASSERT_TRUE(ResizeTo(viewer(), size));
        KeepPicture(viewer(), "idle-" + SizeName(size));
        ExpectFits(viewer(), "idle " + SizeName(size));
    }
    // The unit locator over the lower right, on each of its pages.
    part<QPushButton>(viewer(), "mmcmdDiscover")->click();
    QTabWidget* tabs = part<UnitLocator>(viewer())->tabs();
    for (const QSize size : Sizes) {
        ASSERT_TRUE(ResizeTo(viewer(), size));
        for (int page = 0; page < tabs->count(); ++page) {
            tabs->setCurrentIndex(page);
            QCoreApplication::processEvents();
            KeepPicture(viewer(), "locator-" + std::to_string(page) + "-" + SizeName(size));
            // The locator lies over the lower right of the window by design.
            ExpectFits(viewer(), "locator page " + std::to_string(page) + " " + SizeName(size),
                       {QStringLiteral("pnlUnitLocator")});
        }
    }
}

// The window's dialogs (login, password change, notices, questions), each shown on its own.
TEST_F(WindowFit, TheDialogs)
{
    m_viewer = std::make_unique<TfrmController>(QStringList{QStringLiteral("vidora")});
    viewer().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer()));
    const QList<QDialog*> dialogs = viewer().findChildren<QDialog*>(Qt::FindDirectChildrenOnly);
    EXPECT_FALSE(dialogs.isEmpty());
    for (QDialog* dialog : dialogs) {
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        const std::string name = dialog->objectName().toStdString();
        KeepPicture(*dialog, "dialog-" + name);
        ExpectFits(*dialog, name);
        // One that may grow (File Export, the text window) is checked large as well.
        if (const QSize large = QSize(1200, 900).boundedTo(dialog->maximumSize()); large != dialog->size()) {
            ASSERT_TRUE(ResizeTo(*dialog, large)) << name;
            KeepPicture(*dialog, "dialog-" + name + "-large");
            ExpectFits(*dialog, name + " large");
        }
        dialog->hide();
    }
}

TEST_F(WindowFit, SixteenTilesThenTheEventPanelAndTheTimeline)
{
    showSixteen();
    for (const QSize size : Sizes) {
        ASSERT_TRUE(ResizeTo(viewer(), size));
        KeepPicture(viewer(), "sixteen-" + SizeName(size));
        ExpectFits(viewer(), "sixteen " + SizeName(size));
    }
    // Opening the panel goes to paused replay: the timeline shows under the pictures.
    part<QPushButton>(viewer(), "mmcmdEvent")->click();
    TimelineBar* timeline = part<TimelineBar>(viewer());
    QWidget* panel = part<QWidget>(viewer(), "pnlEvents");
    ASSERT_TRUE(WaitFor([&] { return panel->isVisible() && timeline->isVisible(); }, 20000));
    for (const QSize size : Sizes) {
        ResizeTo(viewer(), size);
        KeepPicture(viewer(), "events-" + SizeName(size));
        // The panel lies over the controls beside the pictures by design.
        ExpectFits(viewer(), "events " + SizeName(size), {QStringLiteral("pnlEvents")});
        EXPECT_GE(timeline->strip()->width(), timeline->strip()->minimumWidth()) << SizeName(size);
        EXPECT_LE(viewer().width(), std::max(size.width(), TfrmController::MinWidth)) << SizeName(size);
    }
}

TEST_F(WindowFit, PausedReplayShowsTheFrameStepButtonsWhole)
{
    showSixteen();
    // The event panel opens paused replay; closed, it leaves the controls of paused replay showing.
    part<QPushButton>(viewer(), "mmcmdEvent")->click();
    QWidget* panel = part<QWidget>(viewer(), "pnlEvents");
    ASSERT_TRUE(WaitFor([&] { return panel->isVisible(); }, 20000));
    part<QPushButton>(viewer(), "cmdEventClose")->click();
    QPushButton* frameBack = part<QPushButton>(viewer(), "mmcmdFrameReview");
    QPushButton* frameOn = part<QPushButton>(viewer(), "mmcmdFrameAdvance");
    // The timeline under the pictures with the controls beside them fit the smallest window.
    TimelineBar* timeline = part<TimelineBar>(viewer());
    ASSERT_TRUE(WaitFor([&] {
        return frameBack->isVisible() && frameOn->isVisible() && !panel->isVisible() && timeline->isVisible();
    }));
    // In German too, whose captions run longer (chosen from the Language menu, as an operator would).
    const auto switchTo = [&](const char* language) {
        QSignalSpy switched(&viewer(), &TfrmController::languageSwitched);
        part<QAction>(viewer(), (std::string("mnuLanguage_") + language).c_str())->trigger();
        return switched.wait(10000) && I18n::Translation::instance().language() == QLatin1String(language);
    };
    for (const char* language : {"en", "de"}) {
        if (std::string(language) != "en") {
            ASSERT_TRUE(switchTo(language));
        }
        for (const QSize size : Sizes) {
            ASSERT_TRUE(ResizeTo(viewer(), size));
            const std::string what = std::string("paused-") + language + "-" + SizeName(size);
            KeepPicture(viewer(), what);
            ExpectFits(viewer(), what);
        }
    }
    ASSERT_TRUE(switchTo("en"));
}

// The checks themselves: a caption wider than its label and two siblings on the same spot are found, and
// a fitted button with room to spare is not.
// The display thread decodes for device pixels: at a scale factor of 2 a zoomed tile that needs 250 x 163
// logical pixels is decoded at 500 x 326, so its pictures are not blown up pixel by pixel.
TEST_F(WindowFit, PicturesAreDecodedForDevicePixels)
{
    m_viewer = std::make_unique<TfrmController>(QStringList{QStringLiteral("vidora")});
    viewer().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer()));
    TClientDisplay& display = *part<TClientDisplay>(viewer());
    const qreal ratio = display.hostPanel()->devicePixelRatioF();
    display.setZoomedSize(1, QSize(250, 163));
    const QSize decoded = display.layoutSnapshot().zoomedSizes[0];
    EXPECT_EQ(decoded, QSize(qCeil(250 * ratio), qCeil(163 * ratio)));
    EXPECT_EQ(ratio, qEnvironmentVariableIntValue("QT_SCALE_FACTOR") > 1 ? 2.0 : 1.0);
}

TEST(FitCheckTest, FindsCutCaptionsAndOverlapsOnly)
{
    QWidget host;
    host.resize(400, 100);
    auto* cut = new QLabel(QStringLiteral("23:38:20 13 12 2026"), &host);
    cut->setObjectName(QStringLiteral("cut"));
    cut->setGeometry(0, 0, 40, 20);
    auto* button = new QPushButton(QStringLiteral("Frame Back"), &host);
    button->setObjectName(QStringLiteral("whole"));
    button->setGeometry(QRect(QPoint(200, 0), button->sizeHint()));
    auto* over = new QLabel(QStringLiteral("x"), &host);
    over->setObjectName(QStringLiteral("over"));
    over->setGeometry(20, 10, 30, 20);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

    const QStringList cutTexts = FitCheck::CutTexts(host);
    ASSERT_EQ(cutTexts.size(), 1) << cutTexts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(cutTexts.first().startsWith(QLatin1String("cut "))) << cutTexts.first().toStdString();
    EXPECT_EQ(FitCheck::Overlaps(host), QStringList{QStringLiteral("cut over over")});
    EXPECT_EQ(FitCheck::Overlaps(host, {QStringLiteral("over")}), QStringList());

    button->resize(button->fontMetrics().horizontalAdvance(button->text()) / 2, button->height());
    EXPECT_EQ(FitCheck::CutTexts(host).size(), 2);
}

} // namespace
