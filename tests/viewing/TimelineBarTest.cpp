// The timeline bar's own behaviour, offscreen: when it shows, what a click, a click on a mark and the jumps
// ask for, and the span buttons.
#include "viewing/ui/TimelineBar.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

class TimelineBarTest : public ::testing::Test, public TimelineSource
{
protected:
    TimelineBarTest() { m_bar.resize(700, 40); }
    bool timelineActive() const override { return m_active; }
    bool timelineHidden() const override { return m_hidden; }
    std::optional<qint64> pictureSeconds() const override { return m_time; }
    void click(int x)
    {
        QWidget* strip = m_bar.strip();
        const QPointF at(x, 5);
        QMouseEvent press(QEvent::MouseButtonPress, at, strip->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(strip, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, strip->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(strip, &release);
    }

    TimelineBar m_bar{*this};
    bool m_active = false;
    bool m_hidden = false;
    std::optional<qint64> m_time;
};

TEST_F(TimelineBarTest, ShownOnlyWhileActiveAndNotHidden)
{
    m_bar.poll();
    EXPECT_TRUE(m_bar.isHidden());
    m_active = true;
    m_time = 500000;
    m_bar.poll();
    EXPECT_FALSE(m_bar.isHidden());
    EXPECT_EQ(m_bar.timeline().position(), 500000);
    m_hidden = true;
    m_bar.poll();
    EXPECT_TRUE(m_bar.isHidden());
    // Hidden in the full-screen view, the keys still jump.
    QSignalSpy gotos(&m_bar, &TimelineBar::gotoRequested);
    m_bar.jumpActions()[0]->trigger();
    ASSERT_EQ(gotos.count(), 1);
    EXPECT_EQ(gotos.at(0).at(0).toLongLong(), 500000 - 60);
    // Not in a playback session: nothing.
    m_active = false;
    m_bar.jumpActions()[3]->trigger();
    EXPECT_EQ(gotos.count(), 1);
}

TEST_F(TimelineBarTest, ClicksGoToTheirTimeOrTheirMarkAndTheButtonsJumpAndChangeTheSpan)
{
    m_active = true;
    m_time = 500000;
    m_bar.show();
    m_bar.poll();
    ASSERT_GT(m_bar.strip()->width(), 100);
    QSignalSpy gotos(&m_bar, &TimelineBar::gotoRequested);
    QSignalSpy marks(&m_bar, &TimelineBar::markClicked);

    const int x = m_bar.strip()->width() / 3;
    click(x);
    ASSERT_EQ(gotos.count(), 1);
    EXPECT_EQ(gotos.at(0).at(0).toLongLong(), m_bar.timeAtX(x));
    EXPECT_LT(gotos.at(0).at(0).toLongLong(), 500000);

    m_bar.timeline().setMarks({{500100, 4, 2}});
    click(m_bar.xOf(500100) + 3);
    ASSERT_EQ(marks.count(), 1);
    EXPECT_EQ(marks.at(0).at(0).toInt(), 4);
    EXPECT_EQ(gotos.count(), 1);

    const struct
    {
        int button;
        qint64 seconds;
    } jumps[] = {{0, -60}, {1, -10}, {2, 10}, {3, 60}};
    for (const auto& j : jumps) {
        m_bar.jumpButton(j.button)->click();
        EXPECT_EQ(gotos.last().at(0).toLongLong(), 500000 + j.seconds);
    }

    const qint64 span = m_bar.timeline().span();
    m_bar.widenButton()->click();
    EXPECT_GT(m_bar.timeline().span(), span);
    m_bar.narrowButton()->click();
    m_bar.narrowButton()->click();
    EXPECT_LT(m_bar.timeline().span(), span);
    EXPECT_FALSE(m_bar.narrowButton()->isEnabled());
}

// The strip's time labels: the picture's time first, the ends' times where they keep clear of it, none
// outside the strip and none touching another.
TEST(TimelineLabelsTest, NoLabelTouchesAnotherOrLeavesTheStrip)
{
    const QFontMetrics metrics(QApplication::font());
    const QString start = QStringLiteral("07:24");
    const QString end = QStringLiteral("07:34");
    const QString position = QStringLiteral("07:29:52");
    const int startWidth = metrics.horizontalAdvance(start);
    const int endWidth = metrics.horizontalAdvance(end);
    const int positionWidth = metrics.horizontalAdvance(position);
    const int gap = TimelineBar::LabelGap;
    struct Case
    {
        int width;
        bool withPosition;
        QStringList expected;
    };
    const Case cases[] = {
        {startWidth + positionWidth + endWidth + 4 * gap, true, {position, start, end}},
        {positionWidth + 2 * gap, true, {position}},
        {positionWidth - 1, true, {}}, // not even the picture's time fits
        {startWidth + endWidth + 2 * gap, false, {start, end}},
        {startWidth + endWidth, false, {}},
    };
    for (const Case& c : cases) {
        const QRect area(3, 1, c.width, 20);
        const TimelineLabels labels =
            TimelineBar::PlaceLabels(metrics, area, start, end, c.withPosition ? position : QString());
        QStringList shown;
        for (size_t i = 0; i < labels.shown.size(); ++i) {
            const TimelineLabels::Label& label = labels.shown[i];
            shown << label.text;
            EXPECT_TRUE(area.contains(label.rect)) << c.width << " " << label.text.toStdString();
            EXPECT_GE(label.rect.width(), metrics.horizontalAdvance(label.text));
            for (size_t j = 0; j < i; ++j)
                EXPECT_FALSE(label.rect.adjusted(-gap / 2, 0, gap / 2, 0).intersects(labels.shown[j].rect))
                    << c.width << " " << label.text.toStdString();
        }
        EXPECT_EQ(shown, c.expected) << c.width;
    }
}

} // namespace
