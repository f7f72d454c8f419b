/*
 * Walks a widget tree for two kinds of layout fault: captions whose measured size exceeds the room
 * their style gives them, and visible siblings whose rectangles intersect. Both recursive walks
 * descend only through direct children that pass shown(), step into a scroll area's visible
 * content widget instead of its viewport and scroll bars, and do not enter composite widgets.
 * CutTexts and Overlaps each start an empty list, and the helpers append one line per fault, named
 * by the widget's slash-separated path.
 */
#include "FitCheck.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QToolBar>
#include <QWidget>

namespace {

// Builds the path from the outermost ancestor that is not a window, falling back to the class name
// for an unnamed widget; a button "ok" in an unnamed QFrame inside a dialog reads "QFrame/ok", and
// the dialog itself is left out.
QString nameOf(const QWidget& w)
{
    const QString name = w.objectName().isEmpty() ? QString::fromLatin1(w.metaObject()->className()) : w.objectName();
    const QWidget* parent = w.parentWidget();
    return parent && !parent->isWindow() ? nameOf(*parent) + QLatin1Char('/') + name : name;
}

QString sizeText(QSize s)
{
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

// Widgets drawn by Qt itself from parts of their own (scroll bars, spin buttons, tab scrollers): their
// children are not ours to lay out.
bool composite(const QWidget& w)
{
    // The text check in collectCut still runs on these widgets; only their children are skipped by
    // both walks.
    return qobject_cast<const QAbstractScrollArea*>(&w) || qobject_cast<const QComboBox*>(&w) ||
           qobject_cast<const QAbstractSpinBox*>(&w) || qobject_cast<const QTabBar*>(&w) ||
           qobject_cast<const QToolBar*>(&w);
}

bool shown(const QWidget& w)
{
    // Windows are left out because their geometry lies in screen coordinates and cannot overlap a
    // sibling's, and Qt's internal qt_-named helpers are not laid out by us.
    return !w.isWindow() && w.isVisible() && !w.objectName().startsWith(QLatin1String("qt_"));
}

// The room for a widget's caption, and the caption's own size; nothing to compare for other widgets.
std::optional<std::pair<QSize, QSize>> textAndRoom(const QWidget& w)
{
    const QFontMetrics metrics = w.fontMetrics();
    if (const auto* label = qobject_cast<const QLabel*>(&w)) {
        const QString text = label->text();
        // Wrapped or rich text spreads over lines or markup, so a single-line measurement would
        // not match what is drawn; such labels report nothing.
        if (text.isEmpty() || label->wordWrap() || label->textFormat() == Qt::RichText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
            return std::nullopt;
        const int indent = label->indent() > 0 ? label->indent() : 0;
        // Margin is taken from all four sides and indent only from left and right: a 100x20
        // contents rect with margin 2 and indent 4 leaves 88x16.
        const QRect room = label->contentsRect().adjusted(label->margin() + indent, label->margin(),
                                                          -label->margin() - indent, -label->margin());
        // TextShowMnemonic measures the caption as drawn, with an ampersand marker hidden rather
        // than counted.
        return std::pair{metrics.size(Qt::TextShowMnemonic, text), room.size()};
    }
    const auto* button = qobject_cast<const QAbstractButton*>(&w);
    if (!button || button->text().isEmpty())
        return std::nullopt;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    QStyle::SubElement contents;
    // Text and icon share the row, so an icon widens the needed room by its width plus 4: a
    // 16-pixel icon adds 20.
    int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
    if (const auto* push = qobject_cast<const QPushButton*>(button)) {
        contents = QStyle::SE_PushButtonContents;
        // A default or auto-default push button is drawn with extra frame, so the option carries
        // the same feature and the style's contents rect shrinks to match.
        if (push->autoDefault() || push->isDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
    } else if (qobject_cast<const QCheckBox*>(button)) {
        contents = QStyle::SE_CheckBoxContents;
    } else if (qobject_cast<const QRadioButton*>(button)) {
        contents = QStyle::SE_RadioButtonContents;
    } else {
        return std::nullopt; // tool buttons show their icons
    }
    // The style computes the contents rectangle from the filled option, so the room follows the
    // platform style and scale in use.
    const QRect room = w.style()->subElementRect(contents, &option, &w);
    const QSize text = metrics.size(Qt::TextShowMnemonic, button->text());
    return std::pair{QSize(text.width() + icon, text.height()), room.size()};
}

// The controls inside a scroll area (a panel of them that scrolls) are ours like any others.
const QWidget* scrolledControls(const QWidget& w)
{
    const auto* area = qobject_cast<const QScrollArea*>(&w);
    // A hidden content widget is treated like any other widget, so its scroll area is then walked
    // as a plain widget.
    return area && area->widget() && area->widget()->isVisible() ? area->widget() : nullptr;
}

void collectCut(const QWidget& w, QStringList& faults)
{
    // Only the root can be hidden here; children are filtered by shown() before the recursion.
    if (!w.isVisible())
        return;
    if (const QWidget* controls = scrolledControls(w)) {
        // A panel of controls scrolls up and down at most: sideways its controls would be cut.
        const auto* area = static_cast<const QScrollArea*>(&w);
        // Only the width is compared, since a taller panel can scroll vertically.
        if (controls->width() > area->viewport()->width())
            faults << QStringLiteral("%1: controls %2 wide in a view %3 wide")
                          .arg(nameOf(w))
                          .arg(controls->width())
                          .arg(area->viewport()->width());
        collectCut(*controls, faults);
        // Returning skips the area's viewport and scroll bars, which are Qt's own parts.
        return;
    }
    if (const auto sizes = textAndRoom(w)) {
        const auto& [text, room] = *sizes;
        if (text.width() > room.width() || text.height() > room.height())
            faults << QStringLiteral("%1 \"%2\": text %3 in %4")
                          .arg(nameOf(w), w.property("text").toString(), sizeText(text), sizeText(room));
    }
    if (composite(w))
        return;
    for (const QWidget* child : w.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (shown(*child))
            collectCut(*child, faults);
}

void collectOverlaps(const QWidget& w, const QStringList& overlays, QStringList& faults)
{
    if (const QWidget* controls = scrolledControls(w))
        return collectOverlaps(*controls, overlays, faults);
    if (composite(w))
        return;
    QList<const QWidget*> children;
    for (const QWidget* child : w.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (shown(*child) && !overlays.contains(child->objectName()))
            children << child;
    // Each unordered pair is compared once (three children give 0-1, 0-2, 1-2), and geometry()
    // places every sibling in the same parent coordinates; each child is then searched for
    // overlaps among its own children.
    for (qsizetype i = 0; i < children.size(); ++i) {
        for (qsizetype j = i + 1; j < children.size(); ++j)
            if (children[i]->geometry().intersects(children[j]->geometry()))
                faults << QStringLiteral("%1 over %2").arg(nameOf(*children[i]), nameOf(*children[j]));
        collectOverlaps(*children[i], overlays, faults);
    }
}

} // namespace

namespace FitCheck {

QStringList CutTexts(const QWidget& root)
{
    QStringList faults;
    collectCut(root, faults);
    return faults;
}

QStringList Overlaps(const QWidget& root, const QStringList& overlays)
{
    QStringList faults;
    collectOverlaps(root, overlays, faults);
    return faults;
}

} // namespace FitCheck
