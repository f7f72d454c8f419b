#pragma once

#include "diagnostics/DebugLog.h"

#include <QObject>
#include <QStringList>

// Collects the debug lines written while it lives (lines are emitted on the writing thread).
class LogCapture
{
public:
    LogCapture()
    {
        QObject::connect(&Diagnostics::DebugLog::instance(), &Diagnostics::DebugLog::lineWritten, &m_context,
                         [this](int, const QString& text) { m_lines.append(text); });
    }

    const QStringList& lines() const { return m_lines; }
    qsizetype count(const QString& text) const { return m_lines.count(text); }

private:
    QObject m_context;
    QStringList m_lines;
};
