#include "dialogs/WindowAccessibility.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace {

QAccessibleInterface* PlainWindowInterface(const QString& className, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr || widget->windowType() != Qt::Window)
        return nullptr;
    // Asked for the object's own class only, and only when that class derives from QWidget itself: a
    // subclass of QDialog or QMainWindow has a role of its own.
    const QMetaObject* own = object->metaObject();
    if (className != QLatin1String(own->className()) || own->superClass() != &QWidget::staticMetaObject)
        return nullptr;
    // QAccessibleWidget names a window by its title.
    return new QAccessibleWidget(widget, QAccessible::Window);
}

} // namespace

namespace WindowAccessibility {

void Install()
{
    // Qt asks the factories installed last first, and its own is installed with the application object.
    static const bool installed = [] {
        QAccessible::installFactory(PlainWindowInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace WindowAccessibility
