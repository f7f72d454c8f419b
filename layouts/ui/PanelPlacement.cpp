/*
 * Inserts a panel beside an anchor widget in whichever box layout holds it, searching the anchor
 * parent's layout tree depth first. An offset of 0 places the panel before the anchor and 1 places
 * it after.
 */
#include "layouts/ui/PanelPlacement.h"

#include <QBoxLayout>
#include <QWidget>

namespace {

QBoxLayout* holderOf(QLayout* layout, QWidget* anchor)
{
    if (!layout)
        return nullptr;
    // The first box layout met that holds the anchor directly wins; nested layouts are reached
    // through each item's layout().
    if (auto* box = qobject_cast<QBoxLayout*>(layout); box && box->indexOf(anchor) >= 0)
        return box;
    for (int i = 0; i < layout->count(); ++i)
        if (QBoxLayout* found = holderOf(layout->itemAt(i)->layout(), anchor))
            return found;
    return nullptr;
}

bool insertAt(QWidget* anchor, QWidget* panel, int offset)
{
    QWidget* parent = anchor ? anchor->parentWidget() : nullptr;
    QBoxLayout* box = parent ? holderOf(parent->layout(), anchor) : nullptr;
    if (!box)
        return false;
    box->insertWidget(box->indexOf(anchor) + offset, panel);
    return true;
}

} // namespace

namespace PanelPlacement {

bool insertBefore(QWidget* anchor, QWidget* panel)
{
    return insertAt(anchor, panel, 0);
}

bool insertAfter(QWidget* anchor, QWidget* panel)
{
    return insertAt(anchor, panel, 1);
}

} // namespace PanelPlacement
