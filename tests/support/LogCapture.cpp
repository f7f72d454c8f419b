/*
 * Implements LogCapture over three DebugLog signals. Written lines go to both m_lines and
 * m_logged, a repeat count adds that many copies to m_logged only, and dialogs go to m_dialogs,
 * all under one mutex because the sink may write from any thread. Every question about m_logged
 * first has the sink flush its held-back repeats and only then takes the lock, and the waits poll
 * those questions through WaitFor. The destructor cuts the connections before the lists are
 * destroyed.
 */
#include "tests/support/LogCapture.h"

#include "diagnostics/DebugLog.h"
#include "tests/support/WaitFor.h"

#include <QMutexLocker>
#include <algorithm>

LogCapture::LogCapture()
{
    // Direct: the line is kept on the writing thread at once, so the order is the order of writing.
    m_connection = QObject::connect(
        &Diagnostics::DebugLog::instance(), &Diagnostics::DebugLog::lineWritten, &m_context,
        [this](int level, const QString& text) {
            const QMutexLocker lock(&m_mutex);
            m_lines.append({level, text});
            m_logged.append({level, text});
        },
        Qt::DirectConnection);
    m_repeatConnection = QObject::connect(
        &Diagnostics::DebugLog::instance(), &Diagnostics::DebugLog::repeatsCounted, &m_context,
        [this](int level, const QString& text, qint64 count) {
            const QMutexLocker lock(&m_mutex);
            // A count of 3 adds three copies, so one written line followed by a summary of 3
            // repeats makes count(text) give 4.
            for (qint64 i = 0; i < count; ++i)
                m_logged.append({level, text});
        },
        Qt::DirectConnection);
    m_dialogConnection = QObject::connect(
        &Diagnostics::DebugLog::instance(), &Diagnostics::DebugLog::dialogWritten, &m_context,
        [this](const QString& caption, const QString& text) {
            const QMutexLocker lock(&m_mutex);
            m_dialogs.append({caption, text});
        },
        Qt::DirectConnection);
}

LogCapture::~LogCapture()
{
    // Members are destroyed in reverse order, so m_context would disconnect only after the lists
    // were gone; disconnecting first keeps a line written during destruction from reaching them.
    QObject::disconnect(m_connection);
    QObject::disconnect(m_dialogConnection);
    QObject::disconnect(m_repeatConnection);
}

namespace {

// Repeats the sink holds back are counted now, so that the questions below see them.
void FlushRepeats()
{
    Diagnostics::DebugLog::instance().flushRepeats();
}

} // namespace

QList<LogCapture::Line> LogCapture::lines() const
{
    const QMutexLocker lock(&m_mutex);
    return m_lines;
}

QStringList LogCapture::texts() const
{
    QStringList out;
    for (const Line& line : lines())
        out << line.text;
    return out;
}

void LogCapture::clear()
{
    const QMutexLocker lock(&m_mutex);
    m_lines.clear();
    m_logged.clear();
    m_dialogs.clear();
}

qsizetype LogCapture::count(const QString& text) const
{
    // The flush runs before the lock is taken: it may emit repeatsCounted, whose direct handler
    // locks the same non-recursive mutex.
    FlushRepeats();
    const QMutexLocker lock(&m_mutex);
    return std::count_if(m_logged.begin(), m_logged.end(), [&](const Line& line) { return line.text == text; });
}

qsizetype LogCapture::count(int level, const QString& text) const
{
    FlushRepeats();
    const QMutexLocker lock(&m_mutex);
    // The defaulted == compares both level and text.
    return m_logged.count(Line{level, text});
}

bool LogCapture::anyStartsWith(const QString& prefix) const
{
    FlushRepeats();
    const QMutexLocker lock(&m_mutex);
    return std::any_of(m_logged.begin(), m_logged.end(),
                       [&](const Line& line) { return line.text.startsWith(prefix); });
}

qsizetype LogCapture::countContaining(const QString& part) const
{
    FlushRepeats();
    const QMutexLocker lock(&m_mutex);
    return std::count_if(m_logged.begin(), m_logged.end(), [&](const Line& line) { return line.text.contains(part); });
}

qsizetype LogCapture::indexOf(const QString& text, qsizetype from) const
{
    FlushRepeats();
    const QMutexLocker lock(&m_mutex);
    // A negative `from` is treated as 0.
    for (qsizetype i = qMax<qsizetype>(0, from); i < m_logged.size(); ++i) {
        if (m_logged[i].text == text)
            return i;
    }
    return -1;
}

bool LogCapture::inOrder(const QStringList& texts) const
{
    qsizetype from = 0;
    for (const QString& text : texts) {
        // Each search starts just after the last match: over a, b, a the list a, b passes and so
        // does b, a, but a, a, a fails.
        const qsizetype at = indexOf(text, from);
        if (at < 0)
            return false;
        from = at + 1;
    }
    return true;
}

bool LogCapture::waitForLine(const QString& text, int timeoutMs) const
{
    return waitForCount(text, 1, timeoutMs);
}

bool LogCapture::waitForCount(const QString& text, qsizetype count, int timeoutMs) const
{
    // Each poll calls count(), which flushes repeats, so a repeat still held back by the sink
    // still counts toward `count`.
    return WaitFor([&] { return this->count(text) >= count; }, timeoutMs);
}

bool LogCapture::cameBefore(const QString& text, const QString& sentinel) const
{
    const qsizetype found = indexOf(text);
    if (found < 0)
        return false;
    // With no sentinel written, a text found anywhere counts as before it.
    const qsizetype end = indexOf(sentinel);
    return end < 0 || found < end;
}

QList<LogCapture::Dialog> LogCapture::dialogs() const
{
    const QMutexLocker lock(&m_mutex);
    return m_dialogs;
}

bool LogCapture::dialogShown(const QString& text) const
{
    const QMutexLocker lock(&m_mutex);
    // Dialogs are never summarised as repeats, so this needs no flush.
    return std::any_of(m_dialogs.begin(), m_dialogs.end(), [&](const Dialog& dialog) { return dialog.text == text; });
}

bool LogCapture::waitForDialog(const QString& text, int timeoutMs) const
{
    return WaitFor([&] { return dialogShown(text); }, timeoutMs);
}
