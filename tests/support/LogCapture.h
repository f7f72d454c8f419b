#pragma once

#include <QList>
#include <QMetaObject>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

// Collects every debug line written while it lives, fed by the log sink's lineWritten signal, in the
// order the lines were written (from any thread), and the message boxes and information dialogs shown
// (the sink's dialogWritten). The sink writes a line repeated within a second once and then counts it
// ("Previous line repeated N times"): lines() and texts() are the lines as written, summaries included,
// while every other question (count, contains, indexOf, waitForLine, ...) is asked of the lines as logged,
// each repeat in its place; those questions first have the sink write the count of repeats not yet
// summarised, so a repeat is never missed for want of a later line. Tests check what was logged, wait for a line, and
// make negative checks against a sentinel: wait for a line that must come after the forbidden one, then check that the
// forbidden line did not come before it.
class LogCapture
{
public:
    struct Line
    {
        int level = 0;
        QString text;
        bool operator==(const Line&) const = default;
    };
    struct Dialog
    {
        QString caption;
        QString text;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The lines as written.
    QList<Line> lines() const;
    QStringList texts() const;
    void clear();

    // Lines with exactly this text (any level, or this level).
    qsizetype count(const QString& text) const;
    qsizetype count(int level, const QString& text) const;
    bool contains(const QString& text) const { return count(text) > 0; }
    bool contains(int level, const QString& text) const { return count(level, text) > 0; }
    bool anyStartsWith(const QString& prefix) const;
    // Lines whose text contains `part`.
    qsizetype countContaining(const QString& part) const;
    // The index of the first line with exactly this text at or after `from`; -1 when there is none.
    qsizetype indexOf(const QString& text, qsizetype from = 0) const;
    // Every text of the list was written, each after the one before it (other lines may come between).
    bool inOrder(const QStringList& texts) const;

    // Serves events until a line with exactly this text was written (or `count` of them); false on time-out.
    bool waitForLine(const QString& text, int timeoutMs = 5000) const;
    bool waitForCount(const QString& text, qsizetype count, int timeoutMs = 5000) const;

    // For negative checks: true when a line `text` was written before the first line `sentinel`, or at all
    // when no sentinel has been written. Wait for the sentinel first.
    bool cameBefore(const QString& text, const QString& sentinel) const;

    // Dialogs shown while capturing, in order; whether one with exactly this text was shown.
    QList<Dialog> dialogs() const;
    bool dialogShown(const QString& text) const;
    bool waitForDialog(const QString& text, int timeoutMs = 5000) const;

private:
    QObject m_context;
    QMetaObject::Connection m_connection;
    QMetaObject::Connection m_dialogConnection;
    QMetaObject::Connection m_repeatConnection;
    mutable QMutex m_mutex;
    QList<Line> m_lines;  // as written
    QList<Line> m_logged; // as logged: every repeat in its place
    QList<Dialog> m_dialogs;
};
