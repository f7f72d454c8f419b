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
    m_monotonic.start();
    // The summary timer runs in the thread of the event loop that outlives every other: the application's.
    if (QCoreApplication* app = QCoreApplication::instance(); app && app->thread() != thread())
        moveToThread(app->thread());
    const QByteArray path = qgetenv("VIDORA_DEBUG_FILE");
    if (!path.isEmpty())
        setFilePath(QString::fromLocal8Bit(path));
}

DebugLog::~DebugLog()
{
    // No signals this late: the counts of the last repeats and of the lines over the limit still reach the
    // file.
    QList<Line> summary;
    takeSummary(summary);
    const qint64 t = now();
    for (const Line& line : summary)
        appendToFile(FileLine(line.level, line.text), t);
    if (const qint64 dropped = m_fileRate.pending(); dropped > 0)
        m_file.append(FileLine(General, LineRateLimit::Summary(dropped)));
    m_file.close();
}

qint64 DebugLog::now() const
{
    return m_fixedTime ? *m_fixedTime : m_monotonic.elapsed();
}

void DebugLog::setFilePath(const QString& path)
{
    QMutexLocker lock(&m_mutex);
    // The lines a file missed are counted in it before it is left.
    if (const qint64 dropped = m_fileRate.pending(); dropped > 0)
        m_file.append(FileLine(General, LineRateLimit::Summary(dropped)));
    m_fileRate = LineRateLimit(m_fileRate.linesPerSecond());
    m_file.open(path, DebugFile::MaxBytesFromEnvironment());
}

void DebugLog::setFileMaxBytes(qint64 maxBytes)
{
    QMutexLocker lock(&m_mutex);
    m_file.setMaxBytes(maxBytes);
}

void DebugLog::setLinesPerSecond(int linesPerSecond)
{
    QMutexLocker lock(&m_mutex);
    m_fileRate.setLinesPerSecond(linesPerSecond);
    m_categoryRate.setLinesPerSecond(linesPerSecond);
}

void DebugLog::setFixedTime(std::optional<qint64> ms)
{
    QMutexLocker lock(&m_mutex);
    const bool otherClock = m_fixedTime.has_value() != ms.has_value();
    m_fixedTime = ms;
    if (!otherClock)
        return;
    // Seconds timed by another clock mean nothing on this one.
    m_fileRate = LineRateLimit(m_fileRate.linesPerSecond());
    m_categoryRate = LineRateLimit(m_categoryRate.linesPerSecond());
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

void DebugLog::appendToFile(const QByteArray& line, qint64 t)
{
    if (!m_file.isOpen())
        return;
    qint64 dropped = 0;
    if (!m_fileRate.admit(t, &dropped)) {
        requestRateTimer();
        return;
    }
    if (dropped > 0)
        m_file.append(FileLine(General, LineRateLimit::Summary(dropped)));
    m_file.append(line);
}

void DebugLog::output(const Line& line, qint64 t, QStringList& category)
{
    appendToFile(FileLine(line.level, line.text), t);
    // Only counted against the limit when the rules let the lines out at all.
    if (!m_stderrEnabled || !vidoraDebug().isDebugEnabled())
        return;
    qint64 dropped = 0;
    if (!m_categoryRate.admit(t, &dropped)) {
        requestRateTimer();
        return;
    }
    if (dropped > 0)
        category.append(LineRateLimit::Summary(dropped));
    category.append(line.text);
}

void DebugLog::takeSummary(QList<Line>& out)
{
    if (m_repeats == 0)
        return;
    out.append({m_last.level, RepeatSummary(m_repeats), m_repeats, m_last.text});
    m_repeats = 0;
}

void DebugLog::emitLines(const QList<Line>& lines, const QStringList& category)
{
    for (const QString& text : category)
        qCDebug(vidoraDebug).noquote() << text;
    for (const Line& line : lines) {
        if (line.repeatsOfText > 0)
            Q_EMIT repeatsCounted(line.level, line.repeatedText, line.repeatsOfText);
        Q_EMIT lineWritten(line.level, line.text);
    }
}

void DebugLog::write(int level, const QString& text)
{
    QList<Line> out;
    QStringList category;
    bool armTimer = false;
    {
        QMutexLocker lock(&m_mutex);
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
        const qint64 t = now();
        for (const Line& line : out)
            output(line, t, category);
    }
    // Outside the lock: a message handler may itself log.
    if (armTimer)
        QMetaObject::invokeMethod(this, &DebugLog::armRepeatTimer, Qt::QueuedConnection);
    emitLines(out, category);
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
    // Without an event loop the count goes out with the next different line.
    if (!summaryTimer(m_repeatTimer, &DebugLog::onRepeatTimer))
        return;
    if (!m_repeatTimer->isActive())
        m_repeatTimer->start(int(remaining));
}

bool DebugLog::summaryTimer(QPointer<QTimer>& timer, void (DebugLog::*slot)())
{
    if (timer)
        return true;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    timer = new QTimer(app);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, slot);
    return true;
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
    QStringList category;
    {
        QMutexLocker lock(&m_mutex);
        takeSummary(out);
        const qint64 t = now();
        for (const Line& line : out)
            output(line, t, category);
    }
    emitLines(out, category);
}

void DebugLog::requestRateTimer()
{
    // Posting an event takes no lock of ours, so this may run with m_mutex held.
    if (m_rateTimerRequested)
        return;
    m_rateTimerRequested = true;
    QMetaObject::invokeMethod(this, &DebugLog::armRateTimer, Qt::QueuedConnection);
}

void DebugLog::armRateTimer()
{
    qint64 remaining = 0;
    {
        QMutexLocker lock(&m_mutex);
        m_rateTimerRequested = false;
        const qint64 t = now();
        if (m_fileRate.pending() == 0 && m_categoryRate.pending() == 0)
            return;
        remaining = qMax(m_fileRate.pending() ? m_fileRate.msUntilSummary(t) : 0,
                         m_categoryRate.pending() ? m_categoryRate.msUntilSummary(t) : 0);
    }
    // Without an event loop the count goes out with the next line the limit lets through.
    if (!summaryTimer(m_rateTimer, &DebugLog::flushRateSummaries))
        return;
    if (!m_rateTimer->isActive())
        m_rateTimer->start(int(remaining));
}

void DebugLog::flushRateSummaries()
{
    QStringList category;
    bool pending = false;
    {
        QMutexLocker lock(&m_mutex);
        const qint64 t = now();
        if (const qint64 dropped = m_fileRate.takeDropped(t); dropped > 0)
            m_file.append(FileLine(General, LineRateLimit::Summary(dropped)));
        if (const qint64 dropped = m_categoryRate.takeDropped(t); dropped > 0)
            category.append(LineRateLimit::Summary(dropped));
        pending = m_fileRate.pending() > 0 || m_categoryRate.pending() > 0;
    }
    for (const QString& text : category)
        qCDebug(vidoraDebug).noquote() << text;
    // Lines refused in a second that still runs: their count goes out when it is over.
    if (pending)
        armRateTimer();
}

void DebugLog::writeDialog(const QString& caption, const QString& text)
{
    QList<Line> summary;
    QStringList category;
    {
        QMutexLocker lock(&m_mutex);
        takeSummary(summary);
        const qint64 t = now();
        for (const Line& line : summary)
            output(line, t, category);
        appendToFile("D\t" + caption.toUtf8() + '\t' + text.toUtf8() + '\n', t);
    }
    emitLines(summary, category);
    Q_EMIT dialogWritten(caption, text);
}

} // namespace Diagnostics

void WriteDebugLine(int level, const QString& text)
{
    Diagnostics::DebugLog::instance().write(level, text);
}
