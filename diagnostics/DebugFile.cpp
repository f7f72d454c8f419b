#include "diagnostics/DebugFile.h"

#include <QFile>
#include <algorithm>
#include <cstdio>

DebugFile::~DebugFile()
{
    close();
}

qint64 DebugFile::MaxBytesFromEnvironment()
{
    bool ok = false;
    const qint64 bytes = qEnvironmentVariable("VIDORA_DEBUG_FILE_MAX_BYTES").toLongLong(&ok);
    return ok && bytes > 0 ? bytes : DefaultMaxBytes;
}

void DebugFile::setMaxBytes(qint64 maxBytes)
{
    m_maxBytes = std::max(maxBytes, MinMaxBytes);
}

void DebugFile::open(const QString& path, qint64 maxBytes)
{
    close();
    setMaxBytes(maxBytes);
    if (path.isEmpty())
        return;
    m_path = path;
    m_file = std::fopen(QFile::encodeName(path).constData(), "a");
    if (!m_file)
        return;
    // Appending to a file of an earlier run: its size counts towards the limit.
    std::fseek(m_file, 0, SEEK_END);
    m_size = std::max<long>(0, std::ftell(m_file));
}

void DebugFile::close()
{
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
    m_size = 0;
}

void DebugFile::rotate()
{
    std::fclose(m_file);
    m_file = nullptr;
    const QByteArray path = QFile::encodeName(m_path);
    // rename() replaces the older rotated file in one step; if it fails the file is started afresh anyway,
    // so that the limit holds.
    if (std::rename(path.constData(), QFile::encodeName(RotatedPath(m_path)).constData()) == 0)
        m_file = std::fopen(path.constData(), "a");
    else
        m_file = std::fopen(path.constData(), "w");
    m_size = 0;
}

void DebugFile::append(const QByteArray& line)
{
    if (!m_file)
        return;
    if (m_size > 0 && m_size + line.size() > m_maxBytes)
        rotate();
    if (!m_file)
        return;
    const size_t written = std::fwrite(line.constData(), 1, size_t(line.size()), m_file);
    std::fflush(m_file);
    m_size += qint64(written);
}
