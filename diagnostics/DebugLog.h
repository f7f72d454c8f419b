#pragma once

#include <QMutex>
#include <QObject>
#include <QString>
#include <cstdio>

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

// The single sink behind every log call of the program. Every line goes to standard error and, when
// VIDORA_DEBUG_FILE is set, to that file as "<level>\t<text>". Windows that show the log subscribe to
// lineWritten; the signal may be emitted from any thread, so subscribers connect queued.
class DebugLog : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    void lineWritten(int level, const QString& text);

public:
    static DebugLog& instance();

    void write(int level, const QString& text);
    // A message box or information dialog that was shown: "D\t<caption>\t<text>" in the debug file.
    void writeDialog(const QString& caption, const QString& text);

    // Redirects the debug file (tests); an empty path stops writing to a file.
    void setFilePath(const QString& path);
    // Standard error output can be silenced for benchmarks; the file and subscribers still get every line.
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
