/*
 * Maps a display-mode number to its translated layout name.
 */
#include "video/LayoutName.h"

#include "video/DisplayMode.h"

#include <QCoreApplication>

namespace {

// QT_TRANSLATE_NOOP only marks the strings for extraction; Name() translates them. The index is
// the display-mode number.
const char* const Names[Layouts::DisplayModeCount] = {
    QT_TRANSLATE_NOOP("Layouts", "Full"),
    QT_TRANSLATE_NOOP("Layouts", "Quad"),
    QT_TRANSLATE_NOOP("Layouts", "Five Plus One"),
    QT_TRANSLATE_NOOP("Layouts", "Six"),
    QT_TRANSLATE_NOOP("Layouts", "Nine"),
    QT_TRANSLATE_NOOP("Layouts", "Eight Plus Two"),
    QT_TRANSLATE_NOOP("Layouts", "Twelve Plus One"),
    QT_TRANSLATE_NOOP("Layouts", "Sixteen"),
};

} // namespace

QString Layouts::Name(int displayMode)
{
    // A number out of range gives an empty string instead of reading past the table.
    if (displayMode < 0 || displayMode >= DisplayModeCount)
        return {};
    return QCoreApplication::translate("Layouts", Names[displayMode]);
}
