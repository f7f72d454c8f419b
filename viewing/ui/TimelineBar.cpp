/*
 * Builds the playback timeline row: two back-jump buttons, the strip, two forward-jump buttons,
 * then the narrow and widen buttons around a span label, all driving one Timeline. A timer calls
 * poll() every PollMs to show or hide the bar as the source says and to move the Timeline's
 * position to the latest picture time. The jump buttons and keys, the strip's mouse and wheel
 * events and the span buttons all work through the Timeline, and only jumps and strip clicks end
 * in gotoRequested or markClicked. The strip has no paint code of its own: eventFilter paints it
 * with paintStrip. PlaceLabels is static and needs only font metrics, so label placement can be
 * worked out without a widget.
 */
#include "viewing/ui/TimelineBar.h"

#include "layouts/ui/FittedButton.h"
#include "protocol/UnitClock.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QWheelEvent>
#include <cmath>

namespace {

// The clock time of unit seconds, as the pictures' status bars show it (no zone applied).
QString ClockText(qint64 seconds, bool withSeconds)
{
    const UnitClock::Tm tm = UnitClock::TimeTToTm(qint32(seconds));
    return withSeconds ? QString::asprintf("%02d:%02d:%02d", tm.hour, tm.min, tm.sec)
                       : QString::asprintf("%02d:%02d", tm.hour, tm.min);
}

QString SpanText(qint64 seconds)
{
    // Whole minutes below an hour, otherwise whole hours, both truncated: 300 s gives "5 min" and
    // 5400 s gives "1 h".
    if (seconds < 3600)
        return QObject::tr("%1 min").arg(seconds / 60);
    return QObject::tr("%1 h").arg(seconds / 3600);
}

} // namespace

TimelineLabels TimelineBar::PlaceLabels(const QFontMetrics& metrics, const QRect& area, const QString& start,
                                        const QString& end, const QString& position)
{
    // The picture's time in the middle comes first; an end's time is left out where it would touch it.
    TimelineLabels labels;
    // QRect::right() is left + width - 1, hence the + 1 for right alignment. For an area from 0 to
    // 199 (width 200) and text 50 pixels wide, right alignment gives left 150 and centring gives
    // left 75.
    const auto rectOf = [&](const QString& text, Qt::Alignment align) {
        const int width = metrics.horizontalAdvance(text);
        const int left = align == Qt::AlignLeft    ? area.left()
                         : align == Qt::AlignRight ? area.right() + 1 - width
                                                   : area.left() + (area.width() - width) / 2;
        return QRect(left, area.top(), width, metrics.height());
    };
    std::optional<QRect> middle;
    // The picture's time is shown only when it fits whole in the area, and it is placed before the
    // ends are tested against it.
    if (!position.isEmpty() && metrics.horizontalAdvance(position) <= area.width()) {
        middle = rectOf(position, Qt::AlignHCenter);
        labels.shown.push_back({*middle, position});
    }
    const QRect left = rectOf(start, Qt::AlignLeft);
    const QRect right = rectOf(end, Qt::AlignRight);
    // The start needs LabelGap clear of whatever follows it: the middle label if there is one,
    // otherwise the end label. With the start ending at 40, the middle beginning at 45 and a gap
    // of 6, 46 < 45 fails and the start is left out.
    const bool leftFits = left.right() + LabelGap < (middle ? middle->left() : right.left());
    // The mirror test for the end label, against the middle label or, if there is none, against
    // the start.
    const bool rightFits = (middle ? middle->right() : left.right()) + LabelGap < right.left();
    if (leftFits)
        labels.shown.push_back({left, start});
    if (rightFits)
        labels.shown.push_back({right, end});
    return labels;
}

QFont TimelineBar::labelFont() const
{
    QFont f = font();
    f.setPointSize(7);
    return f;
}

TimelineBar::TimelineBar(const TimelineSource& source, QWidget* parent) : QWidget(parent), m_source(source)
{
    setObjectName(QStringLiteral("pnlTimeline"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    struct Jump
    {
        const char* name;
        QString caption;
        qint64 seconds;
        QKeySequence key;
    };
    // The order matters: the strip is inserted before index 2, so the two back jumps sit left of
    // the strip and the two forward jumps right of it.
    const std::array<Jump, 4> jumps{
        {{"mmcmdBackMinute", tr("-1 min"), -Timeline::LongJump, QKeySequence(tr("Ctrl+Alt+["))},
         {"mmcmdBackTen", tr("-10 s"), -Timeline::ShortJump, QKeySequence(tr("Ctrl+["))},
         {"mmcmdForwardTen", tr("+10 s"), Timeline::ShortJump, QKeySequence(tr("Ctrl+]"))},
         {"mmcmdForwardMinute", tr("+1 min"), Timeline::LongJump, QKeySequence(tr("Ctrl+Alt+]"))}}};
    m_strip = new QWidget(this);
    m_strip->setObjectName(QStringLiteral("TimelineStrip"));
    m_strip->setMinimumHeight(28);
    // Room at least for the picture's time; the ends' times show where there is room for them too.
    const QFontMetrics labels(labelFont());
    // Leaves room for an hh:mm:ss label, measured on "00:00:00", plus a gap and an inset on each
    // side.
    m_strip->setMinimumWidth(labels.horizontalAdvance(ClockText(0, true)) + 2 * (LabelGap + LabelInset));
    // Without tracking, Qt delivers strip moves only while a button is held, which is all the drag
    // handling needs.
    m_strip->setMouseTracking(false);
    // All of the strip's painting and input go through eventFilter below.
    m_strip->installEventFilter(this);
    for (size_t i = 0; i < jumps.size(); ++i) {
        const Jump& j = jumps[i];
        // As wide as the caption: at the smallest window the strip and the controls beside it share 780 pixels.
        auto* button = new FittedButton(j.caption, this);
        button->setObjectName(QLatin1String(j.name));
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolTip(j.caption + QStringLiteral(" (") + j.key.toString(QKeySequence::NativeText) +
                           QStringLiteral(")"));
        m_jumpButtons[i] = button;
        auto* action = new QAction(j.caption, this);
        action->setShortcut(j.key);
        m_jumps[i] = action;
        const qint64 seconds = j.seconds;
        // The button and the key call the same jump with the seconds copied into each lambda.
        connect(button, &QPushButton::clicked, this, [this, seconds] { jump(seconds); });
        connect(action, &QAction::triggered, this, [this, seconds] { jump(seconds); });
        // At index 2 the strip goes in with stretch 1, so it takes all the spare width between the
        // back and forward buttons.
        if (i == 2)
            row->addWidget(m_strip, 1);
        row->addWidget(button);
    }
    m_narrow = new QPushButton(QStringLiteral("-"), this);
    m_narrow->setObjectName(QStringLiteral("mmcmdTimelineNarrow"));
    m_narrow->setToolTip(tr("Narrow the timeline"));
    m_narrow->setAccessibleName(tr("Narrow the timeline"));
    m_widen = new QPushButton(QStringLiteral("+"), this);
    m_widen->setObjectName(QStringLiteral("mmcmdTimelineWiden"));
    m_widen->setToolTip(tr("Widen the timeline"));
    m_widen->setAccessibleName(tr("Widen the timeline"));
    m_spanLabel = new QLabel(this);
    for (QPushButton* b : {m_narrow, m_widen}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedWidth(24);
    }
    row->addWidget(m_narrow);
    row->addWidget(m_spanLabel);
    row->addWidget(m_widen);
    // After each change the label and the enabled states are refreshed, so a button disables once
    // its limit is reached.
    connect(m_narrow, &QPushButton::clicked, this, [this] {
        m_timeline.narrow();
        updateSpanLabel();
    });
    connect(m_widen, &QPushButton::clicked, this, [this] {
        m_timeline.widen();
        updateSpanLabel();
    });
    updateSpanLabel();

    m_poll.setInterval(PollMs);
    connect(&m_poll, &QTimer::timeout, this, &TimelineBar::poll);
    m_poll.start();
    // Stays hidden until the first poll finds an active session that the source does not hide.
    hide();
}

void TimelineBar::updateSpanLabel()
{
    m_spanLabel->setText(SpanText(m_timeline.span()));
    m_narrow->setEnabled(m_timeline.canNarrow());
    m_widen->setEnabled(m_timeline.canWiden());
    // The strip repaints because the span it maps to its width has changed.
    m_strip->update();
}

void TimelineBar::poll()
{
    const bool active = m_source.timelineActive();
    const bool shown = active && !m_source.timelineHidden();
    // setVisible is called only when the visibility would change.
    if (shown != isVisible())
        setVisible(shown);
    // An inactive session leaves the position as it was.
    if (!active)
        return;
    // Only a known time that differs from the current position moves it and repaints, so an
    // unchanged time costs no paint on each poll.
    if (const std::optional<qint64> time = m_source.pictureSeconds(); time && time != m_timeline.position()) {
        m_timeline.setPosition(*time);
        m_strip->update();
    }
}

void TimelineBar::jump(qint64 seconds)
{
    // The keys jump in the full-screen view too, where the bar itself is hidden.
    if (!m_source.timelineActive())
        return;
    // jumpTarget can give nothing, and then no go-to is asked for.
    if (const std::optional<qint64> target = m_timeline.jumpTarget(seconds))
        Q_EMIT gotoRequested(*target);
}

int TimelineBar::xOf(qint64 seconds) const
{
    // Maps a fraction from 0 to 1 onto x from 0 to width - 1. The std::max keeps the divisor at
    // least 1 on a strip one pixel wide or less. For a width of 201, fraction 0.5 gives x 100.
    return int(std::lround(m_timeline.fractionOf(seconds) * double(std::max(1, m_strip->width() - 1))));
}

qint64 TimelineBar::timeAtX(int x) const
{
    // The inverse of xOf, with the same divisor, so timeAtX(xOf(t)) lands within a pixel of t.
    return m_timeline.timeAt(double(x) / double(std::max(1, m_strip->width() - 1)));
}

void TimelineBar::paintStrip()
{
    QPainter painter(m_strip);
    const QRect r = m_strip->rect();
    painter.fillRect(r, palette().color(QPalette::Base));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(QPalette::Text));
    const QFont f = labelFont();
    painter.setFont(f);
    // Ticks at a tenth of the span, the ends labelled.
    for (int i = 0; i <= 10; ++i) {
        // Eleven ticks from edge to edge: a strip 201 pixels wide gets them at 0, 20, and so on up
        // to 200.
        const int x = r.left() + i * (r.width() - 1) / 10;
        painter.drawLine(x, r.bottom() - 4, x, r.bottom());
    }
    const QRect text = r.adjusted(LabelInset, 1, -LabelInset, -1);
    const std::optional<qint64> position = m_timeline.position();
    // Without a known picture time the middle text is empty, so PlaceLabels places only the two
    // ends.
    const TimelineLabels labels =
        PlaceLabels(QFontMetrics(f), text, ClockText(m_timeline.start(), false), ClockText(m_timeline.end(), false),
                    position ? ClockText(*position, true) : QString());
    for (const TimelineLabels::Label& label : labels.shown)
        painter.drawText(label.rect, Qt::AlignLeft | Qt::AlignTop, label.text);
    // Event marks: small orange triangles at the bottom.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(230, 120, 0));
    for (const Timeline::Mark& m : m_timeline.visibleMarks()) {
        const int x = xOf(m.seconds);
        // A triangle 8 pixels wide and 10 high with its tip up, centred on the mark's x.
        const QPoint triangle[3] = {{x, r.bottom() - 10}, {x - 4, r.bottom()}, {x + 4, r.bottom()}};
        painter.drawPolygon(triangle, 3);
    }
    // The current picture time, and where a drag would go.
    if (position) {
        const int x = xOf(*position);
        painter.setPen(QPen(QColor(200, 0, 0), 2));
        painter.drawLine(x, r.top(), x, r.bottom());
    }
    if (m_dragX) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DashLine));
        painter.drawLine(*m_dragX, r.top(), *m_dragX, r.bottom());
    }
}

bool TimelineBar::eventFilter(QObject* watched, QEvent* event)
{
    // Only the strip is handled here; other watched objects get the base behaviour.
    if (watched != m_strip)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    // Returning true stops the strip's own paint handling, so only paintStrip draws it.
    case QEvent::Paint:
        paintStrip();
        return true;
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        // Clamped to 0 to width - 1. The std::max keeps the upper bound from falling below the
        // lower one on a zero-width strip.
        m_dragX = qBound(0, mouse->position().toPoint().x(), std::max(0, m_strip->width() - 1));
        m_strip->update();
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A move counts only while a drag started by a left press is running and the left button
        // is still down.
        if (!m_dragX || !(mouse->buttons() & Qt::LeftButton))
            return false;
        m_dragX = qBound(0, mouse->position().toPoint().x(), std::max(0, m_strip->width() - 1));
        m_strip->update();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A release with no drag in progress, or from another button, is passed on.
        if (mouse->button() != Qt::LeftButton || !m_dragX)
            return false;
        const int x = qBound(0, mouse->position().toPoint().x(), std::max(0, m_strip->width() - 1));
        // The drag line is cleared before the signals go out, so the strip never keeps painting it
        // afterwards.
        m_dragX.reset();
        m_strip->update();
        const double width = double(std::max(1, m_strip->width() - 1));
        // MarkReach is turned into a fraction of the width so markNear compares in the same units:
        // at a width of 201, 5 pixels become 0.025. A mark within reach takes the click instead of
        // a go-to.
        if (const auto mark = m_timeline.markNear(double(x) / width, MarkReach / width))
            Q_EMIT markClicked(mark->row);
        else
            Q_EMIT gotoRequested(timeAtX(x));
        return true;
    }
    case QEvent::Wheel: {
        // The wheel over the strip widens (back) and narrows (forward) the span.
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        // Forward (positive) narrows and back (negative) widens; a zero delta changes nothing.
        if (delta > 0)
            m_timeline.narrow();
        else if (delta < 0)
            m_timeline.widen();
        // The label and strip are refreshed even when the span did not change.
        updateSpanLabel();
        return true;
    }
    default:
        return false;
    }
}
