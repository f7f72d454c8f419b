#include "diagnostics/DebugLog.h"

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

DebugLog::DebugLog()
{
    const QByteArray path = qgetenv("VIDORA_DEBUG_FILE");
    if (!path.isEmpty())
        setFilePath(QString::fromLocal8Bit(path));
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
    bool toCategory = false;
    {
        QMutexLocker lock(&m_mutex);
        toCategory = m_stderrEnabled;
        appendToFile(QByteArray::number(level) + '\t' + text.toUtf8() + '\n');
    }
    // Outside the lock: a message handler may itself log.
    if (toCategory)
        qCDebug(vidoraDebug).noquote() << text;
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
