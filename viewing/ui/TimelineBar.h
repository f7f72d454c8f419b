#pragma once

#include "viewing/Timeline.h"

#include <QRect>
#include <QTimer>
#include <QWidget>
#include <optional>
#include <vector>

class QAction;
class QFontMetrics;
class QLabel;
class QPushButton;

// What the timeline asks about the session and the window.
class TimelineSource
{
public:
    virtual bool timelineActive() const = 0;                  // a logged-in playback session
    virtual bool timelineHidden() const = 0;                  // the full-screen view
    virtual std::optional<qint64> pictureSeconds() const = 0; // unit seconds of the latest picture

protected:
    ~TimelineSource() = default;
};

// The time labels drawn on the strip, none touching another.
struct TimelineLabels
{
    struct Label
    {
        QRect rect;
        QString text;
    };
    std::vector<Label> shown;
};

// The playback timeline under the pictures: the span of recorded time around the current picture time,
// a marker at that time, the events of the last event search as marks, buttons for jumps of 10 seconds
// and a minute back and forward, and buttons that widen and narrow the span. A click or a drag on the strip
// asks for a go-to of the time under the pointer (on release); a click on a mark asks for that event.
// Works while its source says it is active (a logged-in playback session) and is shown then unless the source
// says hidden (the full-screen view, where the pictures have the window to themselves); it polls the
// session's picture time.
class TimelineBar : public QWidget
{
    Q_OBJECT

Q_SIGNALS:
    void gotoRequested(qint64 seconds);
    void markClicked(int row);

public:
    static constexpr int PollMs = 250;
    // A click this close to a mark (pixels) takes the mark.
    static constexpr int MarkReach = 5;
    // The least room between two time labels, and between a label and the strip's ends (pixels).
    static constexpr int LabelGap = 6;
    static constexpr int LabelInset = 3;

    // Where the start, end and picture times go in `area` (the picture's time empty while none is known).
    static TimelineLabels PlaceLabels(const QFontMetrics& metrics, const QRect& area, const QString& start,
                                      const QString& end, const QString& position);

    explicit TimelineBar(const TimelineSource& source, QWidget* parent = nullptr);

    Timeline& timeline() { return m_timeline; }
    QWidget* strip() const { return m_strip; }
    // The jumps; the owner adds them to the window for their keys (Ctrl+[ and Ctrl+], with Alt a minute).
    const std::array<QAction*, 4>& jumpActions() const { return m_jumps; }
    QPushButton* jumpButton(int index) const { return m_jumpButtons[size_t(index)]; }
    QPushButton* widenButton() const { return m_widen; }
    QPushButton* narrowButton() const { return m_narrow; }
    // A go-to of the current time moved by `seconds`; nothing while no picture time is known.
    void jump(qint64 seconds);
    // Polls the source now.
    void poll();
    // The place (x in the strip) of a time, and the time at a place.
    int xOf(qint64 seconds) const;
    qint64 timeAtX(int x) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paintStrip();
    QFont labelFont() const;
    void updateSpanLabel();

    const TimelineSource& m_source;
    Timeline m_timeline;
    QWidget* m_strip = nullptr;
    QLabel* m_spanLabel = nullptr;
    QPushButton* m_widen = nullptr;
    QPushButton* m_narrow = nullptr;
    std::array<QAction*, 4> m_jumps{};
    std::array<QPushButton*, 4> m_jumpButtons{};
    std::optional<int> m_dragX;
    QTimer m_poll;
};
