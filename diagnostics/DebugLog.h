#pragma once

#include "diagnostics/DebugFile.h"
#include "diagnostics/LineRateLimit.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <optional>

// The category of debug lines on standard error (its debug messages are the rule vidora.debug). Off by
// default so that a terminal stays quiet; QT_LOGGING_RULES="vidora.debug=true" shows every line. Warnings
// of the category always show.
Q_DECLARE_LOGGING_CATEGORY(vidoraDebug)

namespace Diagnostics {

// Bit values of a debug line's level.
enum Level : int
{
    General = 1,
    FunctionTrace = 2,
    BoundsCheck = 4,
    Messages = 8,
    Timer = 16,
};

// The single sink behind every log call of the program. Every line goes to the vidora.debug category
// (standard error when enabled) and, when VIDORA_DEBUG_FILE is set, to that file as "<level>\t<text>". Windows that
// show the log subscribe to lineWritten; the signal may be emitted from any thread, so subscribers connect queued.
// A line that repeats the one before it (same level and text) within a second of its last occurrence is not
// written again: it is counted, and the count goes out as one line "Previous line repeated N times" (at the
// level of the repeated line) when a different line comes, or at most a second after the first repeat even
// if nothing else is written, so that a flood of bad input keeps the log bounded.
// Lines that vary get past that, so each output that grows without bound (the file and standard error) also
// takes at most DefaultLinesPerSecond lines a second and writes one line "... N debug lines dropped (rate
// limit)" for the rest once the second is over; the file is limited in size too, with one rotation (see
// DebugFile). Subscribers get every line: the debug window keeps only the last lines anyway.
class DebugLog : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    void lineWritten(int level, const QString& text);
    // Repeats of a line that were not written, just before their summary line goes out: what the line
    // was and how often it repeated (for readers that count what was logged rather than what was written).
    void repeatsCounted(int level, const QString& text, qint64 count);
    // A message box or information dialog was shown (caption and text as written to the debug file).
    void dialogWritten(const QString& caption, const QString& text);

public:
    static DebugLog& instance();

    void write(int level, const QString& text);
    // A message box or information dialog that was shown: "D\t<caption>\t<text>" in the debug file.
    void writeDialog(const QString& caption, const QString& text);

    // Far more than a session writes (a few dozen lines a second, a few hundred at the busiest moments).
    static constexpr int DefaultLinesPerSecond = 2000;

    // Redirects the debug file (tests); an empty path stops writing to a file. The size limit is
    // VIDORA_DEBUG_FILE_MAX_BYTES, else DebugFile::DefaultMaxBytes.
    void setFilePath(const QString& path);
    // Limits of the outputs (tests).
    void setFileMaxBytes(qint64 maxBytes);
    void setLinesPerSecond(int linesPerSecond);
    // The time in milliseconds that the limits read instead of the monotonic clock, moved by the test;
    // nothing: the monotonic clock again. (The sink sits below the library of the program's clock.)
    void setFixedTime(std::optional<qint64> ms);
    // Writes the summaries of lines refused in a second that is over (the timer's work; tests).
    void flushRateSummaries();
    // The category output can be silenced (vidora-unit --quiet), whatever the logging rules say; the file
    // and subscribers still get every line.
    void setStandardErrorEnabled(bool enabled);

    // The summary of `count` repeats of the previous line.
    static QString RepeatSummary(qint64 count);
    // Writes the summary of the repeats counted so far now (the one-second timer's work; tests).
    void flushRepeats();

private:
    struct Line
    {
        int level = 0;
        QString text;
        qint64 repeatsOfText = 0; // a summary line: the repeats it counts of the line before
        QString repeatedText;
    };

    DebugLog();
    ~DebugLog() override;
    // With the lock held: the line to the file and standard error as far as their limits allow; the texts
    // for the category go into `category`, to be printed outside the lock.
    void output(const Line& line, qint64 now, QStringList& category);
    void appendToFile(const QByteArray& line, qint64 now);
    qint64 now() const;
    void requestRateTimer();
    void armRateTimer();
    // Outside the lock: the category texts, then the lines to the subscribers.
    void emitLines(const QList<Line>& lines, const QStringList& category);
    // With the lock held: the summary line of the pending repeats, if any, taken off the count.
    void takeSummary(QList<Line>& out);
    void armRepeatTimer();
    void onRepeatTimer();
    // The single-shot timer that writes a count when its second is over, made on first use under the
    // application (false without one).
    bool summaryTimer(QPointer<QTimer>& timer, void (DebugLog::*slot)());

    QMutex m_mutex;
    DebugFile m_file;
    bool m_stderrEnabled = true;
    LineRateLimit m_fileRate{DefaultLinesPerSecond};
    LineRateLimit m_categoryRate{DefaultLinesPerSecond};
    std::optional<qint64> m_fixedTime;
    QElapsedTimer m_monotonic;
    bool m_rateTimerRequested = false;
    QPointer<QTimer> m_rateTimer;

    // The last line written and the repeats of it not written yet.
    bool m_hasLast = false;
    Line m_last;
    qint64 m_repeats = 0;
    QElapsedTimer m_lastSeen;     // the last occurrence of m_last
    QElapsedTimer m_summaryClock; // since the first repeat not summarised yet
    bool m_timerRequested = false;
    // Owned by the application, so that it goes with the event loop and not at static destruction.
    QPointer<QTimer> m_repeatTimer;
};

} // namespace Diagnostics

// The log call used everywhere.
void WriteDebugLine(int level, const QString& text);
