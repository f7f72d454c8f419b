#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>

// Shows the wall's pages in turn, one interval each, starting over after the last. It holds while the
// operator works a page (pause ... resume) and then gives that page a whole interval again.
class WallTour : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    // The page to show now.
    void pageChanged(int page);

public:
    explicit WallTour(QObject* parent = nullptr);

    // The wall's number of pages (at least 1); the current page stays within them.
    void setPageCount(int count);
    // The wall's interval; 0 turns the tour off.
    void setIntervalSeconds(int seconds);
    void setInterval(std::chrono::milliseconds interval);
    std::chrono::milliseconds interval() const { return m_interval; }

    // Starts and stops touring; a tour with no interval or a single page is started but never turns.
    void start();
    void stop();
    bool isStarted() const { return m_started; }
    // Whether a page change is due: started, an interval set, more than one page, not paused.
    bool isTurning() const { return m_timer.isActive(); }

    // The operator works the page shown (a menu, a drag, a dialog): the tour holds.
    void pause();
    // The operator is done: the page shown keeps a whole interval before the next.
    void resume();
    bool isPaused() const { return m_paused; }

    int currentPage() const { return m_page; }
    // The operator chose a page: the tour goes on from there (pageChanged when it differs).
    void showPage(int page);

    // The next page now: the timer's work (tests call it directly).
    void advance();

private:
    void rearm();

    QTimer m_timer;
    std::chrono::milliseconds m_interval{0};
    int m_pageCount = 1;
    int m_page = 0;
    bool m_started = false;
    bool m_paused = false;
};
