#include "diagnostics/DebugLog.h"

#include <QMutexLocker>

namespace Diagnostics {

DebugLog& DebugLog::instance()
{
    static DebugLog log;
    return log;
}

DebugLog::DebugLog()
{
    const QByteArray path = qgetenv("VIDORA_DEBUG_FILE");
    if (!path.isEmpty())
        setFilePath(QString::fromLocal8Bit(path));
    if (qEnvironmentVariableIsSet("VIDORA_QUIET"))
        m_stderrEnabled = false;
}

DebugLog::~DebugLog()
{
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

void DebugLog::appendToFile(const QByteArray& line)
{
    if (!m_file)
        return;
    std::fwrite(line.constData(), 1, size_t(line.size()), m_file);
    std::fflush(m_file);
}

void DebugLog::write(int level, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    {
        QMutexLocker lock(&m_mutex);
        if (m_stderrEnabled) {
            std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stderr);
            std::fputc('\n', stderr);
        }
        appendToFile(QByteArray::number(level) + '\t' + utf8 + '\n');
    }
    Q_EMIT lineWritten(level, text);
}

void DebugLog::writeDialog(const QString& caption, const QString& text)
{
    {
        QMutexLocker lock(&m_mutex);
        appendToFile("D\t" + caption.toUtf8() + '\t' + text.toUtf8() + '\n');
    }
    Q_EMIT dialogWritten(caption, text);
}

} // namespace Diagnostics

void WriteDebugLine(int level, const QString& text)
{
    Diagnostics::DebugLog::instance().write(level, text);
}
