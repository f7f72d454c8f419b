// The main window at its smallest size, on a full HD and on a 4K screen (and, in a second run, at a scale
// factor of 2): no caption cut, no control lying over another, without a unit, with the test panel and the
// unit locator, with sixteen tiles of pictures, with the event panel on its filter and its list page and
// the timeline, and in paused replay in English and German. The other windows are walked in
// OtherWindowsFitTest.cpp.
#include "../app/WindowParts.h"
#include "../e2e/ViewerSession.h"
#include "FitCheck.h"
#include "SizeWalk.h"
#include "app/TfrmController.h"
#include "discovery/ui/UnitLocator.h"
#include "i18n/Translation.h"
#include "layouts/ui/ScreenView.h"
#include "session/Session.h"
#include "telemetry/ui/TelemetryPanel.h"
#include "tests/support/WaitFor.h"
#include "video/ui/TClientDisplay.h"
#include "video/ui/TilePicture.h"
#include "viewing/ui/TimelineBar.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QtMath>

namespace {

using namespace SizeWalk;

class WindowFit : public ViewerSession
{
protected:
    // Logged in to a unit with sixteen cameras and a dozen recent events, showing all sixteen. A few
    // pictures a second are enough for the captions and keep the largest sizes cheap to paint.
    void showSixteen()
    {
        QStringList options{QStringLiteral("--no-login"), QStringLiteral("--cameras"),
                            QStringLiteral("16"),         QStringLiteral("--fps"),
                            QStringLiteral("2"),          QStringLiteral("--events"),
                            QStringLiteral("0"),          QStringLiteral("--status-period"),
                            QStringLiteral("0")};
        for (int n = 1; n <= 12; ++n)
            options << QStringLiteral("--event") << QStringLiteral("alarm:%1:on:-%2").arg(n).arg(100 * n);
        startUnit(options);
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

    // Chosen from the Language menu, as an operator would.
    bool switchTo(const char* language)
    {
        QSignalSpy switched(&viewer(), &TfrmController::languageSwitched);
        part<QAction>(viewer(), (std::string("mnuLanguage_") + language).c_str())->trigger();
        return switched.wait(10000) && I18n::Translation::instance().language() == QLatin1String(language);
    }
};

TEST_F(WindowFit, WithoutAUnitWithTheTestPanelAndTheUnitLocator)
{
    m_viewer = std::make_unique<TfrmController>(QStringList{QStringLiteral("vidora")});
    viewer().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer()));
    Walk(viewer(), "idle");
    // The hidden test panel takes its place among the controls.
    viewer().ShowTestPanel();
    QWidget* testPanel = part<QWidget>(viewer(), "pnlTesting");
    ASSERT_TRUE(WaitFor([&] { return testPanel->isVisible(); }));
    Walk(viewer(), "testpanel");
    testPanel->hide();
    // The unit locator over the lower right, on each of its pages.
    part<QPushButton>(viewer(), "mmcmdDiscover")->click();
    QTabWidget* tabs = part<UnitLocator>(viewer())->tabs();
    for (int page = 0; page < tabs->count(); ++page) {
        tabs->setCurrentIndex(page);
        QCoreApplication::processEvents();
        // The locator lies over the lower right of the window by design.
        Walk(viewer(), "locator-" + std::to_string(page), {QStringLiteral("pnlUnitLocator")});
    }
}

TEST_F(WindowFit, SixteenTilesThenTheEventPanelItsListAndTheTimeline)
{
    showSixteen();
    Walk(viewer(), "sixteen");
    // Opening the panel goes to paused replay: the timeline shows under the pictures.
    part<QPushButton>(viewer(), "mmcmdEvent")->click();
    TimelineBar* timeline = part<TimelineBar>(viewer());
    QWidget* panel = part<QWidget>(viewer(), "pnlEvents");
    ASSERT_TRUE(WaitFor([&] { return panel->isVisible() && timeline->isVisible(); }, 20000));
    const auto walkPanel = [&](const std::string& page) {
        for (const QSize size : Sizes) {
            // Replaying may ask for a little more than the smallest window; it is checked below.
            ResizeTo(viewer(), size);
            const std::string what = page + "-" + SizeName(size);
            KeepPicture(viewer(), what);
            // The panel lies over the controls beside the pictures by design.
            ExpectFits(viewer(), what, {QStringLiteral("pnlEvents")});
            EXPECT_GE(timeline->strip()->width(), timeline->strip()->minimumWidth()) << what;
            EXPECT_LE(viewer().width(), std::max(size.width(), TfrmController::MinWidth)) << what;
        }
    };
    walkPanel("events");
    // The list page with a full page of events.
    part<QPushButton>(viewer(), "cmdEventList")->click();
    QTreeWidget* list = part<QTreeWidget>(viewer(), "EventListView");
    ASSERT_TRUE(WaitFor([&] { return list->isVisible() && list->topLevelItemCount() == 12; }, 20000));
    list->setCurrentItem(list->topLevelItem(0));
    walkPanel("eventlist");
}

// The picture comes first: at every size the full view's tile keeps at least half the window's width and
// a good part of its height, with the telemetry panel (beside the pictures, or under the controls when
// the window is narrow) and its keypad whole, every control of them on screen, and the window at the size
// asked for.
TEST_F(WindowFit, TheTelemetryPanelAndItsKeypad)
{
    // Camera 1 steers: its full view shows the telemetry panel.
    startUnit({"--no-login", "--cameras", "16", "--fps", "2", "--telemetry", "0x1", "--status-period", "0"});
    connectToUnit();
    ASSERT_TRUE(WaitFor([&] { return viewer().session().isLoggedIn(); }));
    TelemetryPanel& panel = *part<TelemetryPanel>(viewer(), "pnlTelemetry");
    ASSERT_TRUE(WaitFor([&] { return panel.isVisibleTo(&viewer()); }, 20000));
    TilePicture& tile = *part<TClientDisplay>(viewer())->tilePicture(1);
    ASSERT_TRUE(WaitFor([&] { return tile.hasImage(); }, 20000));
    const auto walk = [&](const std::string& what) {
        for (const QSize size : Sizes) {
            const std::string name = what + "-" + SizeName(size);
            ASSERT_TRUE(ResizeTo(viewer(), size)) << name << " is " << SizeName(viewer().size());
            KeepPicture(viewer(), name);
            ExpectFits(viewer(), name);
            EXPECT_GE(tile.width(), size.width() / 2) << name << ": picture " << SizeName(tile.size());
            EXPECT_GE(tile.height(), size.height() * 2 / 5) << name << ": picture " << SizeName(tile.size());
            for (QAbstractButton* button : panel.findChildren<QAbstractButton*>())
                if (button->isVisibleTo(&panel)) {
                    EXPECT_TRUE(button->isVisible() && !button->visibleRegion().isEmpty())
                        << name << ": " << button->objectName().toStdString() << " out of sight";
                }
        }
    };
    walk("telemetry");
    // The keypad is offered once the unit has said how the camera stands.
    ASSERT_TRUE(WaitFor([&] { return panel.imgPreset()->isEnabled(); }, 20000));
    panel.imgPreset()->click();
    ASSERT_TRUE(WaitFor([&] { return panel.keypadShown(); }));
    walk("telemetry-keypad");
    // In German, whose captions run longer.
    ASSERT_TRUE(switchTo("de"));
    walk("telemetry-keypad-de");
    ASSERT_TRUE(switchTo("en"));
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
    // In German too, whose captions run longer.
    for (const char* language : {"en", "de"}) {
        if (std::string(language) != "en") {
            ASSERT_TRUE(switchTo(language));
        }
        Walk(viewer(), std::string("paused-") + language);
    }
    ASSERT_TRUE(switchTo("en"));
}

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

// The checks themselves: a caption wider than its label and two siblings on the same spot are found, and
// a fitted button with room to spare is not.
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

// A panel of controls that scrolls: its controls are checked like any others, and a panel wider than its
// view (one that would scroll sideways) is found.
TEST(FitCheckTest, LooksIntoScrolledPanelsAndFindsOnesThatScrollSideways)
{
    QWidget host;
    host.resize(300, 200);
    auto* scroll = new QScrollArea(&host);
    scroll->setObjectName(QStringLiteral("scroll"));
    scroll->setGeometry(0, 0, 200, 150);
    scroll->setWidgetResizable(true);
    auto* controls = new QWidget;
    auto* inside = new QLabel(QStringLiteral("Activity Detection Enabled"), controls);
    inside->setObjectName(QStringLiteral("inside"));
    inside->setGeometry(0, 0, 30, 20);
    scroll->setWidget(controls);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QStringList faults = FitCheck::CutTexts(host);
    ASSERT_EQ(faults.size(), 1) << faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(faults.first().contains(QLatin1String("inside "))) << faults.first().toStdString();

    inside->resize(inside->sizeHint());
    controls->setMinimumWidth(400);
    QCoreApplication::processEvents();
    faults = FitCheck::CutTexts(host);
    ASSERT_EQ(faults.size(), 1) << faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(faults.first().startsWith(QLatin1String("scroll: controls 400 wide"))) << faults.first().toStdString();
}

} // namespace
