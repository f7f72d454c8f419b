#pragma once

#include "diagnostics/DebugLog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QString>

// The small pieces every page of the Setup window is made of.
namespace AdminWidgets {

inline void Trace(const char* name)
{
    WriteDebugLine(Diagnostics::FunctionTrace, QLatin1String(name) + QStringLiteral("()"));
}

inline QPushButton* Button(const QString& text, const QString& name, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

inline QLineEdit* Field(const QString& name, int maxLength, QWidget* parent)
{
    auto* f = new QLineEdit(parent);
    f->setObjectName(name);
    if (maxLength > 0)
        f->setMaxLength(maxLength);
    return f;
}

} // namespace AdminWidgets
