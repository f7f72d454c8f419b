#include "diagnostics/DebugLog.h"

#include <QCoreApplication>
#include <QMutexLocker>

// Named "vidora": Qt reads a rule "<category>.debug" as the debug messages of <category>, so the rule
// vidora.debug=true is what switches these lines on.
Q_LOGGING_CATEGORY(vidoraDebug, "vidora", QtWarningMsg)

namespace Diagnostics {

DebugLog& DebugLog::instance()
{
    static DebugLog log;
    return log;
}

namespace {

// Repeats of a line within this time of its last occurrence are counted, and their count is written at
// most this often.
constexpr qint64 RepeatWindowMs = 1000;

QByteArray FileLine(int level, const QString& text)
{
    return QByteArray::number(level) + '\t' + text.toUtf8() + '\n';
}

} // namespace

DebugLog::DebugLog()
{
    // The summary timer runs in the thread of the event loop that outlives every other: the application's.
    if (QCoreApplication* app = QCoreApplication::instance(); app && app->thread() != thread())
        moveToThread(app->thread());
    const QByteArray path = qgetenv("VIDORA_DEBUG_FILE");
    if (!path.isEmpty())
        setFilePath(QString::fromLocal8Bit(path));
}

DebugLog::~DebugLog()
{
    // No signals this late: the count of the last repeats still reaches the file.
    QList<Line> summary;
    takeSummary(summary);
    for (const Line& line : summary)
        appendToFile(FileLine(line.level, line.text));
    if (m_file)
        std::fclose(m_file);
}

void DebugLog::setFilePath(const QString& path)
{
    QMutexLocker lock(&m_mutex);
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    if (!path.isEmpty())
        m_file = std::fopen(path.toLocal8Bit().constData(), "a");
}

void DebugLog::setStandardErrorEnabled(bool enabled)
{
    QMutexLocker lock(&m_mutex);
    m_stderrEnabled = enabled;
}

QString DebugLog::RepeatSummary(qint64 count)
{
    return count == 1 ? QStringLiteral("Previous line repeated 1 time")
                      : QStringLiteral("Previous line repeated %1 times").arg(count);
}

void DebugLog::appendToFile(const QByteArray& line)
{
    if (!m_file)
        return;
    std::fwrite(line.constData(), 1, size_t(line.size()), m_file);
    std::fflush(m_file);
}

void DebugLog::takeSummary(QList<Line>& out)
{
    if (m_repeats == 0)
        return;
    out.append({m_last.level, RepeatSummary(m_repeats), m_repeats, m_last.text});
    m_repeats = 0;
}

void DebugLog::emitLines(const QList<Line>& lines, bool toCategory)
{
    for (const Line& line : lines) {
        if (line.repeatsOfText > 0)
            Q_EMIT repeatsCounted(line.level, line.repeatedText, line.repeatsOfText);
        if (toCategory)
            qCDebug(vidoraDebug).noquote() << line.text;
        Q_EMIT lineWritten(line.level, line.text);
    }
}

void DebugLog::write(int level, const QString& text)
{
    QList<Line> out;
    bool toCategory = false;
    bool armTimer = false;
    {
        QMutexLocker lock(&m_mutex);
        toCategory = m_stderrEnabled;
        const bool repeat = m_hasLast && m_last.level == level && m_last.text == text && m_lastSeen.isValid() &&
                            m_lastSeen.elapsed() < RepeatWindowMs;
        if (repeat) {
            m_lastSeen.start();
            if (m_repeats++ == 0) {
                m_summaryClock.start();
                armTimer = !m_timerRequested;
                m_timerRequested = true;
            } else if (m_summaryClock.elapsed() >= RepeatWindowMs) {
                // A thread that floods without an event loop between still gets its count once a second.
                takeSummary(out);
            }
        } else {
            takeSummary(out);
            out.append({level, text, 0, QString()});
            m_hasLast = true;
            m_last = {level, text, 0, QString()};
            m_lastSeen.start();
        }
        for (const Line& line : out)
            appendToFile(FileLine(line.level, line.text));
    }
    // Outside the lock: a message handler may itself log.
    if (armTimer)
        QMetaObject::invokeMethod(this, &DebugLog::armRepeatTimer, Qt::QueuedConnection);
    emitLines(out, toCategory);
}

void DebugLog::armRepeatTimer()
{
    qint64 remaining = 0;
    {
        QMutexLocker lock(&m_mutex);
        m_timerRequested = false;
        if (m_repeats == 0)
            return;
        remaining = qMax<qint64>(0, RepeatWindowMs - m_summaryClock.elapsed());
    }
    if (!m_repeatTimer) {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return; // no event loop: the count goes out with the next different line
        m_repeatTimer = new QTimer(app);
        m_repeatTimer->setSingleShot(true);
        connect(m_repeatTimer, &QTimer::timeout, this, &DebugLog::onRepeatTimer);
    }
    if (!m_repeatTimer->isActive())
        m_repeatTimer->start(int(remaining));
}

void DebugLog::onRepeatTimer()
{
    qint64 remaining = 0;
    {
        QMutexLocker lock(&m_mutex);
        if (m_repeats == 0)
            return;
        remaining = RepeatWindowMs - m_summaryClock.elapsed();
    }
    // The count was written and a new one started since the timer was set: its second is not over yet.
    if (remaining > 0)
        m_repeatTimer->start(int(remaining));
    else
        flushRepeats();
}

void DebugLog::flushRepeats()
{
    QList<Line> out;
    bool toCategory = false;
    {
        QMutexLocker lock(&m_mutex);
        toCategory = m_stderrEnabled;
        takeSummary(out);
        for (const Line& line : out)
            appendToFile(FileLine(line.level, line.text));
    }
    emitLines(out, toCategory);
}

void DebugLog::writeDialog(const QString& caption, const QString& text)
{
    QList<Line> summary;
    bool toCategory = false;
    {
        QMutexLocker lock(&m_mutex);
        toCategory = m_stderrEnabled;
        takeSummary(summary);
        for (const Line& line : summary)
            appendToFile(FileLine(line.level, line.text));
        appendToFile("D\t" + caption.toUtf8() + '\t' + text.toUtf8() + '\n');
    }
    emitLines(summary, toCategory);
    Q_EMIT dialogWritten(caption, text);
}

} // namespace Diagnostics

void WriteDebugLine(int level, const QString& text)
{
    Diagnostics::DebugLog::instance().write(level, text);
}
