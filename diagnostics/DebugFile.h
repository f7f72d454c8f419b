#pragma once

#include <QByteArray>
#include <QString>
#include <cstdio>

// The debug file (VIDORA_DEBUG_FILE): lines appended as they come, and bounded in size. When a line would
// take the file past its limit, the file is renamed to "<file>.1" (replacing an older one) and a new file
// is started, so the two together never hold much more than twice the limit.
class DebugFile
{
public:
    static constexpr qint64 DefaultMaxBytes = 64 * 1024 * 1024;
    // A limit below this would rotate on every few lines.
    static constexpr qint64 MinMaxBytes = 4096;

    DebugFile() = default;
    ~DebugFile();
    DebugFile(const DebugFile&) = delete;
    DebugFile& operator=(const DebugFile&) = delete;

    // Opens the file for appending (an empty path: no file). The limit is clamped to MinMaxBytes.
    void open(const QString& path, qint64 maxBytes = DefaultMaxBytes);
    void close();
    bool isOpen() const { return m_file != nullptr; }
    void setMaxBytes(qint64 maxBytes);
    qint64 maxBytes() const { return m_maxBytes; }

    void append(const QByteArray& line);

    // VIDORA_DEBUG_FILE_MAX_BYTES when it is a number, else the default.
    static qint64 MaxBytesFromEnvironment();
    static QString RotatedPath(const QString& path) { return path + QStringLiteral(".1"); }

private:
    void rotate();

    QString m_path;
    std::FILE* m_file = nullptr;
    qint64 m_size = 0;
    qint64 m_maxBytes = DefaultMaxBytes;
};
