// Telemetry end to end: the viewer's panel and keys steer a camera of vidora-unit, and the pictures that come
// back show it move, stop and return to a preset; the toggles follow the unit's status; the panel is only
// offered for a steerable camera to a user with the right.
#include "../app/WindowParts.h"
#include "ViewerSession.h"
#include "app/TfrmController.h"
#include "layouts/ui/CameraSelection.h"
#include "layouts/ui/ScreenView.h"
#include "telemetry/ui/TelemetryPanel.h"
#include "video/ui/TClientDisplay.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <cmath>

namespace {

using C = TelemetryControl;

const std::pair<QString, QString> Operator{QStringLiteral("viewer"), QStringLiteral("secret")};

class Telemetry : public ViewerSession
{
protected:
    // Connects with `user` to a unit with cameras 1 and 2, camera 1 steerable unless told otherwise.
    void connectAs(const std::pair<QString, QString>& user, const QStringList& extra = {})
    {
        QStringList options{QStringLiteral("--user"),    QStringLiteral("viewer:secret"),
                            QStringLiteral("--user"),    QStringLiteral("plain:pw:110111111111"),
                            QStringLiteral("--cameras"), QStringLiteral("2"),
                            QStringLiteral("--fps"),     QStringLiteral("12")};
        startUnit(options + extra);
        answerLogins({user});
        connectToUnit();
        ASSERT_TRUE(WaitFor([&] { return viewer().session().isLoggedIn(); }, 10000));
        ASSERT_TRUE(WaitFor([&] { return tileCamera(1) == 1; }, 10000));
    }
    void connectSteering() { connectAs(Operator, {QStringLiteral("--telemetry"), QStringLiteral("0x1")}); }

    TelemetryPanel& panel() { return *part<TelemetryPanel>(viewer(), "pnlTelemetry"); }
    QAbstractButton* button(C::Control control) { return panel().button(control); }
    bool panelShown() { return panel().isVisibleTo(&viewer()); }
    // The panel is up and the unit's first status has arrived.
    bool waitForPanel()
    {
        return WaitFor([&] { return panelShown() && button(C::Left)->isEnabled(); }, 10000);
    }

    // What the unit logs when it carries out a command.
    QString unitLine(quint32 code, int camera, quint32 parameter) const
    {
        return QStringLiteral("vidora-unit %1: telemetry command %2 for camera %3, parameter %4")
            .arg(m_unit->address().toString())
            .arg(code)
            .arg(camera)
            .arg(parameter, 8, 16, QChar(u'0'));
    }

    // The next picture of tile 1 that differs from the last one seen.
    QImage nextPicture()
    {
        QByteArray jpeg;
        EXPECT_TRUE(WaitFor(
            [&] {
                jpeg = part<TClientDisplay>(viewer())->lastJpeg(1);
                return !jpeg.isEmpty() && jpeg != m_lastJpeg;
            },
            10000));
        m_lastJpeg = jpeg;
        return QImage::fromData(jpeg, "JPG").convertToFormat(QImage::Format_Grayscale8);
    }
    // A picture sent after everything done so far: the pictures already on their way (a slow run may have
    // many) are let through until two in a row show the same view. Bounded: a camera that never stops
    // returns its last picture, and the caller's next comparison fails.
    QImage settledPicture()
    {
        QImage previous = nextPicture();
        for (int i = 0; i < 60; ++i) {
            QImage current = nextPicture();
            if (SceneShift(previous, current) == 0)
                return current;
            previous = std::move(current);
        }
        return previous;
    }

    // How far the scene moved left from a to b, in pixels: the shift that lines up the rows of the upper
    // scene (below the titles, above the band with the moving element) best.
    static int SceneShift(const QImage& a, const QImage& b)
    {
        const int w = a.width(), h = a.height();
        int best = 0;
        double bestDiff = 1e9;
        for (int s = -w / 3; s <= w / 3; ++s) {
            double diff = 0;
            int n = 0;
            for (int y = h * 2 / 5; y < h * 3 / 5; y += 2) {
                const uchar* ra = a.constScanLine(y);
                const uchar* rb = b.constScanLine(y);
                for (int x = qMax(0, -s); x < qMin(w, w - s); x += 2, ++n)
                    diff += std::abs(int(ra[x + s]) - int(rb[x]));
            }
            if (n && diff / n < bestDiff) {
                bestDiff = diff / n;
                best = s;
            }
        }
        return best;
    }
    // Mean difference of the scene part of two pictures (same size), 0 for the same view.
    static double SceneDifference(const QImage& a, const QImage& b)
    {
        double diff = 0;
        int n = 0;
        for (int y = a.height() / 5; y < a.height() * 3 / 5; ++y)
            for (int x = 0; x < a.width(); ++x, ++n)
                diff += std::abs(int(a.constScanLine(y)[x]) - int(b.constScanLine(y)[x]));
        return n ? diff / n : 1e9;
    }
    static double Brightness(const QImage& a)
    {
        double sum = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                sum += a.constScanLine(y)[x];
        return sum / (double(a.width()) * a.height());
    }

    void showKeypad()
    {
        if (!panel().keypadShown())
            QTest::mouseClick(panel().imgPreset(), Qt::LeftButton);
        QApplication::processEvents();
    }
    void typeDigits(const QString& digits)
    {
        showKeypad();
        for (QChar d : digits)
            panel().digit(d.digitValue())->click();
    }

    void sendKey(QEvent::Type type, int key, bool autoRepeat = false)
    {
        QWidget* target = viewer().focusWidget() ? viewer().focusWidget() : &viewer();
        QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
        QApplication::sendEvent(target, &event);
    }

private:
    QByteArray m_lastJpeg;
};

TEST_F(Telemetry, EachDirectionButtonSendsItsPressAndReleaseCommands)
{
    connectSteering();
    ASSERT_TRUE(waitForPanel());
    const struct
    {
        C::Control control;
        quint32 press;
        quint32 release;
    } cases[] = {
        {C::Up, 0x0400, 2},   {C::UpRight, 0x0600, 3},  {C::Right, 0x0200, 1}, {C::DownRight, 0x0A00, 3},
        {C::Down, 0x0800, 2}, {C::DownLeft, 0x0900, 3}, {C::Left, 0x0100, 1},  {C::UpLeft, 0x0500, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(C::ControlName(c.control).toStdString());
        // Stops are shared between buttons: each pair is told by the count of its lines.
        const qsizetype releases = log().count(unitLine(4, 1, c.release));
        QTest::mousePress(button(c.control), Qt::LeftButton);
        ASSERT_TRUE(log().waitForLine(unitLine(4, 1, c.press)));
        EXPECT_EQ(log().count(unitLine(4, 1, c.release)), releases);
        QTest::mouseRelease(button(c.control), Qt::LeftButton);
        ASSERT_TRUE(log().waitForCount(unitLine(4, 1, c.release), releases + 1));
    }
}

TEST_F(Telemetry, PicturesShiftWhileRightIsHeldAndStopAfterTheRelease)
{
    connectSteering();
    ASSERT_TRUE(waitForPanel());
    const QImage before = settledPicture();
    QTest::mousePress(button(C::Right), Qt::LeftButton);
    ASSERT_TRUE(log().waitForLine(unitLine(4, 1, 0x0200)));
    // Each picture while the button is held is further on than the one before.
    int shifted = 0;
    for (int i = 0; i < 40 && shifted < 20; ++i) {
        const int now = SceneShift(before, nextPicture());
        EXPECT_GE(now, shifted);
        shifted = now;
    }
    EXPECT_GE(shifted, 20) << "the scene moved left as the camera turned right";
    QTest::mouseRelease(button(C::Right), Qt::LeftButton);
    ASSERT_TRUE(log().waitForLine(unitLine(4, 1, 1)));
    const QImage stopped = settledPicture();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(SceneShift(stopped, nextPicture()), 0) << "still moving after the release";
    EXPECT_GT(SceneShift(before, stopped), 0);
}

TEST_F(Telemetry, APresetBringsTheSavedViewBack)
{
    connectSteering();
    ASSERT_TRUE(waitForPanel());
    const QImage saved = settledPicture();
    // The administrator saves preset 5 from the Go button's menu.
    typeDigits(QStringLiteral("5"));
    QTest::mousePress(panel().mmcmdGotoPreset(), Qt::RightButton);
    ASSERT_TRUE(WaitFor([&] { return panel().popupPreset()->isVisible(); }));
    panel().popupPreset()->actions().at(0)->trigger();
    panel().popupPreset()->hide();
    ASSERT_TRUE(log().waitForLine(unitLine(2, 1, 5)));
    EXPECT_TRUE(panel().txtPresetNumber()->text().isEmpty());

    // Away: up and left, and zoomed in.
    QTest::mousePress(button(C::UpLeft), Qt::LeftButton);
    QTest::mousePress(button(C::ZoomIn), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return SceneDifference(saved, nextPicture()) > 10; }, 10000));
    QTest::mouseRelease(button(C::UpLeft), Qt::LeftButton);
    QTest::mouseRelease(button(C::ZoomIn), Qt::LeftButton);
    ASSERT_TRUE(log().waitForLine(unitLine(4, 1, 12)));
    EXPECT_GT(SceneDifference(saved, settledPicture()), 10);

    typeDigits(QStringLiteral("5"));
    QTest::mousePress(panel().mmcmdGotoPreset(), Qt::LeftButton);
    QTest::mouseRelease(panel().mmcmdGotoPreset(), Qt::LeftButton);
    ASSERT_TRUE(log().waitForLine(unitLine(1, 1, 5)));
    // Pictures from before the recall may still be on their way: wait for the view itself.
    EXPECT_TRUE(WaitFor([&] { return SceneDifference(saved, nextPicture()) < 1.0; }, 20000))
        << "back where it was saved";
}

TEST_F(Telemetry, TogglesFollowTheUnitsStatus)
{
    connectSteering();
    ASSERT_TRUE(waitForPanel());
    const double dark = Brightness(settledPicture());
    button(C::Lamp)->click();
    ASSERT_TRUE(WaitFor([&] { return button(C::Lamp)->isChecked(); }));
    EXPECT_TRUE(logged("TCP : Telem message received for camera 1 : 00000004") ||
                logged("UDP : Telem message received for camera 1 : 00000004"));
    EXPECT_TRUE(WaitFor([&] { return Brightness(nextPicture()) > dark + 20; }, 20000)) << "the lamp lights the picture";
    button(C::AutoPan)->click();
    ASSERT_TRUE(WaitFor([&] { return button(C::AutoPan)->isChecked(); }));
    EXPECT_TRUE(button(C::Lamp)->isChecked());
    QTest::mousePress(button(C::Wash), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return button(C::Wash)->isChecked(); }));
    QTest::mouseRelease(button(C::Wash), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !button(C::Wash)->isChecked(); }));
    // Steering by hand ends the auto pan; the unit says so.
    QTest::mousePress(button(C::Left), Qt::LeftButton);
    QTest::mouseRelease(button(C::Left), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !button(C::AutoPan)->isChecked(); }));
    button(C::Lamp)->click();
    ASSERT_TRUE(WaitFor([&] { return !button(C::Lamp)->isChecked(); }));
    EXPECT_FALSE(button(C::Wipe)->isChecked());
    EXPECT_FALSE(button(C::Patrol)->isChecked());
}

TEST_F(Telemetry, ThePanelIsOfferedForASteerableCameraToAUserWithTheRight)
{
    connectAs(Operator, {QStringLiteral("--telemetry"), QStringLiteral("0x2")});
    // Camera 1 cannot be steered.
    EXPECT_FALSE(panelShown());
    part<CameraSelection>(viewer())->CamButtonClick(2);
    ASSERT_TRUE(waitForPanel());
    part<CameraSelection>(viewer())->CamButtonClick(1);
    EXPECT_FALSE(panelShown());
    part<QPushButton>(viewer(), "mmcmdDisconnect")->click();

    // A user without the telemetry right never sees it.
    connectAs({QStringLiteral("plain"), QStringLiteral("pw")}, {QStringLiteral("--telemetry"), QStringLiteral("0x3")});
    EXPECT_FALSE(panelShown());
    part<CameraSelection>(viewer())->CamButtonClick(2);
    ASSERT_TRUE(WaitFor([&] { return tileCamera(1) == 2; }, 10000));
    EXPECT_FALSE(panelShown());
    // Nor the preset echo of the full-screen view.
    part<ScreenView>(viewer())->mnuFullScreenClick();
    ASSERT_TRUE(part<ScreenView>(viewer())->FullScreen());
    EXPECT_FALSE(part<TClientDisplay>(viewer())->presetLabel()->isVisibleTo(&viewer()));
}

TEST_F(Telemetry, AHeldKeyInFullScreenSendsOnceAndOtherwiseIsLeftAlone)
{
    connectSteering();
    ASSERT_TRUE(waitForPanel());
    part<ScreenView>(viewer())->mnuFullScreenClick();
    ASSERT_TRUE(part<ScreenView>(viewer())->FullScreen());
    EXPECT_FALSE(panelShown()) << "full screen shows pictures only";

    sendKey(QEvent::KeyPress, Qt::Key_Left);
    for (int i = 0; i < 5; ++i) {
        sendKey(QEvent::KeyRelease, Qt::Key_Left, true);
        sendKey(QEvent::KeyPress, Qt::Key_Left, true);
    }
    sendKey(QEvent::KeyRelease, Qt::Key_Left);
    ASSERT_TRUE(log().waitForLine(unitLine(4, 1, 1)));
    EXPECT_EQ(log().count(unitLine(4, 1, 0x0100)), 1);
    EXPECT_EQ(log().count(unitLine(4, 1, 1)), 1);

    // The keypad's digits show in the display's preset label; Enter goes to the preset.
    QLabel* label = part<TClientDisplay>(viewer())->presetLabel();
    EXPECT_TRUE(label->isVisibleTo(&viewer()));
    for (int key : {Qt::Key_1, Qt::Key_2}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::KeypadModifier);
        QApplication::sendEvent(viewer().focusWidget() ? viewer().focusWidget() : &viewer(), &press);
    }
    EXPECT_EQ(label->text(), QStringLiteral("12"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier);
    QApplication::sendEvent(viewer().focusWidget() ? viewer().focusWidget() : &viewer(), &enter);
    ASSERT_TRUE(log().waitForLine(unitLine(1, 1, 12)));
    EXPECT_TRUE(label->text().isEmpty());

    // Back in the window the keys belong to the window's controls again.
    part<ScreenView>(viewer())->mnuRestoreScreenClick();
    ASSERT_FALSE(part<ScreenView>(viewer())->FullScreen());
    ASSERT_TRUE(waitForPanel());
    sendKey(QEvent::KeyPress, Qt::Key_Right);
    sendKey(QEvent::KeyRelease, Qt::Key_Right);
    button(C::Wipe)->click(); // the sentinel
    ASSERT_TRUE(log().waitForLine(unitLine(8, 1, 2)));
    EXPECT_FALSE(log().contains(unitLine(4, 1, 0x0200)));
}

} // namespace
