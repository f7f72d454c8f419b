#pragma once

#include <QAccessible>
#include <QAccessibleInterface>
#include <QString>
#include <QWidget>

// What a screen reader announces for a widget: the name of what labels it when something does (Qt reports
// a titled group box as the label of its direct children, and a label as that of its buddy), else the
// widget's own accessible name.
inline QString Announcement(QWidget* widget)
{
    QAccessibleInterface* self = QAccessible::queryAccessibleInterface(widget);
    if (self == nullptr)
        return {};
    const auto labels = self->relations(QAccessible::Label);
    if (!labels.isEmpty() && labels.first().first != nullptr)
        return labels.first().first->text(QAccessible::Name);
    return self->text(QAccessible::Name);
}
