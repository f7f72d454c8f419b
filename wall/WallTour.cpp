/*
 * Turns a wall's pages one after another on a repeating timer, emitting pageChanged for each page
 * to show. Every setter and state change ends in rearm(), which runs the timer only when started,
 * not paused, with a positive interval and more than one page.
 */
#include "wall/WallTour.h"

#include <algorithm>

WallTour::WallTour(QObject* parent) : QObject(parent)
{
    m_timer.setSingleShot(false);
    connect(&m_timer, &QTimer::timeout, this, &WallTour::advance);
}

void WallTour::rearm()
{
    // start() restarts a running QTimer, so resuming or choosing a page gives the current page a
    // whole interval again.
    if (m_started && !m_paused && m_interval.count() > 0 && m_pageCount > 1)
        m_timer.start(m_interval);
    else
        m_timer.stop();
}

void WallTour::setPageCount(int count)
{
    m_pageCount = std::max(1, count);
    // Shrinking from 5 pages to 3 while on page 4 moves to page 2 and announces it.
    if (m_page >= m_pageCount) {
        m_page = m_pageCount - 1;
        Q_EMIT pageChanged(m_page);
    }
    rearm();
}

void WallTour::setIntervalSeconds(int seconds)
{
    setInterval(std::chrono::seconds(std::max(0, seconds)));
}

void WallTour::setInterval(std::chrono::milliseconds interval)
{
    m_interval = std::max(std::chrono::milliseconds(0), interval);
    rearm();
}

void WallTour::start()
{
    m_started = true;
    rearm();
}

void WallTour::stop()
{
    m_started = false;
    rearm();
}

void WallTour::pause()
{
    m_paused = true;
    rearm();
}

void WallTour::resume()
{
    m_paused = false;
    rearm();
}

void WallTour::showPage(int page)
{
    if (page < 0 || page >= m_pageCount)
        return;
    const bool moved = page != m_page;
    m_page = page;
    rearm();
    if (moved)
        Q_EMIT pageChanged(m_page);
}

void WallTour::advance()
{
    if (m_pageCount < 2)
        return;
    // On the last of 3 pages, page 2, (2 + 1) % 3 wraps to page 0.
    m_page = (m_page + 1) % m_pageCount;
    Q_EMIT pageChanged(m_page);
}
