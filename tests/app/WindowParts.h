#pragma once

#include <QApplication>
#include <QList>
#include <QObject>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>

// Tests find the main window's parts as a user would: its widgets by object name, the parts it wires
// together (display, camera selection, screen view, ...) by type. A part that is missing or not the only
// one of its name or type fails the test and comes back as nullptr.
namespace WindowParts {

template <typename T>
T* only(const QList<T*>& found, const QObject& window, const std::string& what)
{
    if (found.size() != 1) {
        ADD_FAILURE() << found.size() << " parts " << what << " in " << window.objectName().toStdString()
                      << " (one expected)";
        return nullptr;
    }
    return found.first();
}

} // namespace WindowParts

// The one descendant of `window` of type T with this object name.
template <typename T>
T* part(const QObject& window, const char* objectName)
{
    return WindowParts::only(window.findChildren<T*>(QString::fromUtf8(objectName)), window,
                             std::string("named ") + objectName);
}

// The one descendant of `window` of type T.
template <typename T>
T* part(const QObject& window)
{
    return WindowParts::only(window.findChildren<T*>(), window, "of this type");
}

// The one top-level widget of type T with this object name (a window of its own, such as the debug window).
template <typename T>
T* topLevelPart(const char* objectName)
{
    QList<T*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->objectName() == QLatin1String(objectName))
            found << t;
    if (found.size() != 1) {
        ADD_FAILURE() << found.size() << " top-level windows named " << objectName << " (one expected)";
        return nullptr;
    }
    return found.first();
}
