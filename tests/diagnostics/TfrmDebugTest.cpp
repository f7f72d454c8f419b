/*
 * Checks the Debug window. Each level has a default filter and colour, and Memo1 keeps the last
 * 150 shown lines with a time stamp. Memo2 is emptied before every eleventh shown line, and lines
 * from the log sink arrive queued. Lines go in through appendLine or WriteDebugLine. They are read
 * back through memo1Lines and memo2Lines, which hold the window's lines, while the Pane accessors
 * show what the panes have drawn and stay empty until the window is shown.
 */
#include "diagnostics/ui/TfrmDebug.h"

#include "diagnostics/DebugLog.h"
#include "tests/support/LogCapture.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

struct LevelCase
{
    int level;
    const char* box; // object name of the filter box, "" for levels without one
    bool shownByDefault;
    QColor colour;
};

class DebugWindowLevels : public ::testing::TestWithParam<LevelCase>
{};

TEST_P(DebugWindowLevels, DefaultFilterAndColour)
{
    const LevelCase& c = GetParam();
    TfrmDebug window;
    QCheckBox* box = window.filterBox(c.level);
    // A non-empty name means the level must have a filter box with that name. Otherwise it must
    // have none.
    if (*c.box) {
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->objectName(), QLatin1String(c.box));
    } else {
        EXPECT_EQ(box, nullptr);
    }
    window.appendLine(c.level, QStringLiteral("line"));
    ASSERT_EQ(window.memo1Lines().size(), c.shownByDefault ? 1 : 0);
    // Every level hidden by default has a box in the cases, so box is not null here.
    if (!c.shownByDefault) {
        // Ticking the box shows later lines only.
        box->setChecked(true);
        window.appendLine(c.level, QStringLiteral("later"));
        ASSERT_EQ(window.memo1Lines().size(), 1);
        EXPECT_TRUE(window.memo1Lines().first().endsWith(QLatin1String("later")));
    }
    // For a hidden-by-default level, row 0 is the "later" line, the only one shown.
    EXPECT_EQ(window.memo1LineColour(0), c.colour);
    EXPECT_EQ(TfrmDebug::levelColour(c.level), c.colour);
    // Memo2 holds one line in every case, because a filtered line never reaches it.
    EXPECT_EQ(window.memo2Lines().size(), 1);
}

// The levels with boxes are 1, 2, 4, 8 and 16. The values 32 and 3, which is a mix of 1 and 2,
// fall to the shown-in-black default.
INSTANTIATE_TEST_SUITE_P(Levels, DebugWindowLevels,
                         ::testing::Values(LevelCase{1, "chkGeneral", true, QColor(0, 0, 0)},
                                           LevelCase{2, "chkFunctionTrace", false, QColor(0, 128, 0)},
                                           LevelCase{4, "chkBoundsCheck", true, QColor(255, 0, 0)},
                                           LevelCase{8, "chkMessages", true, QColor(255, 0, 255)},
                                           LevelCase{16, "chkTimer", false, QColor(255, 255, 0)},
                                           // Any other level is always shown, in black.
                                           LevelCase{32, "", true, QColor(0, 0, 0)},
                                           LevelCase{3, "", true, QColor(0, 0, 0)}));

// A screen reader finds it as a window with its caption, not as a filler.
TEST(DebugWindow, IsAnnouncedAsAWindowWithItsCaption)
{
    TfrmDebug window;
    QAccessibleInterface* self = QAccessible::queryAccessibleInterface(&window);
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->role(), QAccessible::Window);
    EXPECT_EQ(self->text(QAccessible::Name), QStringLiteral("Debug"));
    // Its panes are no windows.
    for (QWidget* part : window.findChildren<QWidget*>())
        EXPECT_NE(QAccessible::queryAccessibleInterface(part)->role(), QAccessible::Window)
            << part->objectName().toStdString();
}

TEST(DebugWindow, LinesCarryTheTimePrefix)
{
    TfrmDebug window;
    window.appendLine(1, QStringLiteral("Hello"));
    // Each line gets an [hh:mm:ss] prefix and a space before the text.
    static const QRegularExpression stamped(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\] Hello$"));
    EXPECT_TRUE(stamped.match(window.memo1Lines().value(0)).hasMatch()) << window.memo1Lines().value(0).toStdString();
}

TEST(DebugWindow, UncheckingAFilterHidesLaterLinesOnly)
{
    TfrmDebug window;
    window.appendLine(8, QStringLiteral("before"));
    // Unchecking the box affects only later lines: "before" stays and "after" is dropped.
    window.filterBox(8)->setChecked(false);
    window.appendLine(8, QStringLiteral("after"));
    ASSERT_EQ(window.memo1Lines().size(), 1);
    EXPECT_TRUE(window.memo1Lines().first().endsWith(QLatin1String("before")));
}

TEST(DebugWindow, PaneLimits)
{
    TfrmDebug window;
    for (int i = 1; i <= 150; ++i)
        window.appendLine(1, QStringLiteral("line %1").arg(i));
    EXPECT_EQ(window.memo1Lines().size(), 150);
    EXPECT_TRUE(window.memo1Lines().first().endsWith(QLatin1String("line 1")));
    // The 151st line pushes the first one out.
    window.appendLine(1, QStringLiteral("line 151"));
    EXPECT_EQ(window.memo1Lines().size(), 150);
    // Memo1 drops its oldest line once 150 are held.
    EXPECT_TRUE(window.memo1Lines().first().endsWith(QLatin1String("line 2")));
    EXPECT_TRUE(window.memo1Lines().last().endsWith(QLatin1String("line 151")));
    // 151 lines: Memo2 cycled through 1..10 fifteen times and now holds line 151 alone.
    ASSERT_EQ(window.memo2Lines().size(), 1);
    EXPECT_TRUE(window.memo2Lines().first().endsWith(QLatin1String("line 151")));
}

TEST(DebugWindow, Memo2CyclesThroughOneToTenLines)
{
    TfrmDebug window;
    std::vector<int> sizes;
    for (int i = 1; i <= 21; ++i) {
        window.appendLine(1, QStringLiteral("line %1").arg(i));
        sizes.push_back(int(window.memo2Lines().size()));
    }
    const std::vector<int> expected{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1};
    // Memo2 empties on the 11th and 21st shown lines before adding them.
    EXPECT_EQ(sizes, expected);
    // A filtered line neither counts nor empties the pane.
    window.appendLine(2, QStringLiteral("trace"));
    // Level 2 is filtered by default, so it adds nothing and does not advance the ten-line cycle.
    EXPECT_EQ(window.memo2Lines().size(), 1);
}

TEST(DebugWindow, ClearEmptiesBothPanes)
{
    TfrmDebug window;
    for (int i = 0; i < 5; ++i)
        window.appendLine(1, QStringLiteral("x"));
    window.cmdClear()->click();
    EXPECT_TRUE(window.memo1Lines().isEmpty());
    EXPECT_TRUE(window.memo2Lines().isEmpty());
    // Memo2 starts counting again from an empty pane.
    for (int i = 0; i < 10; ++i)
        window.appendLine(1, QStringLiteral("y"));
    EXPECT_EQ(window.memo2Lines().size(), 10);
}

TEST(DebugWindow, SendMciAndSystemNameAskForTheTypedCommand)
{
    TfrmDebug window;
    QStringList sent;
    QObject::connect(&window, &TfrmDebug::mciCommandRequested, &window, [&sent](const QString& line) { sent << line; });
    struct Case
    {
        QLineEdit* field;
        QPushButton* button;
        const char* typed;
        const char* expected;
    };
    const Case cases[] = {
        {window.txtMCI(), window.cmdSendMCI(), "M\\GET\\STATUS", "M\\GET\\STATUS"},
        {window.txtSystemName(), window.cmdSystemName(), "Front Door", "M\\SET\\SYSTEM_NAME\\Front Door"},
        {window.txtSystemName(), window.cmdSystemName(), "", "M\\SET\\SYSTEM_NAME\\"},
    };
    for (const Case& c : cases) {
        sent.clear();
        c.field->setText(QString::fromUtf8(c.typed));
        c.button->click();
        EXPECT_EQ(sent, QStringList{QString::fromUtf8(c.expected)}) << c.typed;
    }
}

TEST(DebugWindow, SendMciWithoutAReceiverIsLogged)
{
    TfrmDebug window;
    LogCapture log;
    window.txtMCI()->setText(QStringLiteral("M\\GET\\STATUS"));
    window.cmdSendMCI()->click();
    // With nothing connected to mciCommandRequested, the click logs the missing handler exactly
    // once.
    EXPECT_EQ(log.count(QStringLiteral("Debug: SendMCICommand Handler not defined")), 1);
}

TEST(DebugWindow, LinesFromTheSinkArriveQueued)
{
    TfrmDebug window;
    WriteDebugLine(4, QStringLiteral("bounds"));
    // The sink's line reaches the window through the event loop, so it is only there after
    // processEvents.
    EXPECT_TRUE(window.memo1Lines().isEmpty());
    QApplication::processEvents();
    ASSERT_EQ(window.memo1Lines().size(), 1);
    EXPECT_TRUE(window.memo1Lines().first().endsWith(QLatin1String("bounds")));
}

TEST(DebugWindow, PanesShowTheLinesWhetherWrittenHiddenOrVisible)
{
    TfrmDebug window;
    for (int i = 1; i <= 155; ++i)
        window.appendLine(i % 2 ? 1 : 4, QStringLiteral("hidden %1").arg(i));
    // Hidden: nothing drawn yet.
    EXPECT_TRUE(window.memo1PaneLines().isEmpty());
    window.show();
    EXPECT_EQ(window.memo1PaneLines(), window.memo1Lines());
    EXPECT_EQ(window.memo2PaneLines(), window.memo2Lines());
    EXPECT_EQ(window.memo1PaneLines().size(), 150);
    EXPECT_EQ(window.memo1PaneLineColour(0), QColor(255, 0, 0)); // "hidden 6", a level-4 line
    // Visible: lines go straight into the panes, with the same limits.
    for (int i = 1; i <= 7; ++i)
        window.appendLine(8, QStringLiteral("shown %1").arg(i));
    EXPECT_EQ(window.memo1PaneLines(), window.memo1Lines());
    EXPECT_EQ(window.memo2PaneLines(), window.memo2Lines());
    EXPECT_EQ(window.memo2PaneLines().size(), 2);
    // Row 149 is the newest line, "shown 7", which is level 8 and therefore magenta.
    EXPECT_EQ(window.memo1PaneLineColour(149), QColor(255, 0, 255));
    window.hide();
    window.appendLine(1, QStringLiteral("later"));
    window.show();
    // A line added while hidden is drawn when the window is shown again, still within 150 lines.
    EXPECT_TRUE(window.memo1PaneLines().last().endsWith(QLatin1String("later")));
    EXPECT_EQ(window.memo1PaneLines().size(), 150);
}

TEST(DebugWindow, ScalesToNinetySixPixelsPerInch)
{
    EXPECT_DOUBLE_EQ(TfrmDebug::scaleFactor(96), 1.0);
    // The factor is 96 divided by the screen's DPI: 96 / 120 = 0.8.
    EXPECT_DOUBLE_EQ(TfrmDebug::scaleFactor(120), 0.8);
    EXPECT_DOUBLE_EQ(TfrmDebug::scaleFactor(72), 96.0 / 72.0);
    TfrmDebug window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Debug"));
}

} // namespace
