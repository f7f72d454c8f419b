#pragma once

#include <QLoggingCategory>
#include <QMutex>
#include <QObject>
#include <QString>
#include <cstdio>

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
class DebugLog : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    void lineWritten(int level, const QString& text);
    // A message box or information dialog was shown (caption and text as written to the debug file).
    void dialogWritten(const QString& caption, const QString& text);

public:
    static DebugLog& instance();

    void write(int level, const QString& text);
    // A message box or information dialog that was shown: "D\t<caption>\t<text>" in the debug file.
    void writeDialog(const QString& caption, const QString& text);

    // Redirects the debug file (tests); an empty path stops writing to a file.
    void setFilePath(const QString& path);
    // The category output can be silenced (vidora-unit --quiet), whatever the logging rules say; the file
    // and subscribers still get every line.
    void setStandardErrorEnabled(bool enabled);

private:
    DebugLog();
    ~DebugLog() override;
    void appendToFile(const QByteArray& line);

    QMutex m_mutex;
    std::FILE* m_file = nullptr;
    bool m_stderrEnabled = true;
};

} // namespace Diagnostics

// The log call used everywhere.
void WriteDebugLine(int level, const QString& text);
