/*
 * Walks a widget tree and rewrites each caption on screen into the language the current translator
 * answers in, working back from the text shown rather than from stored keys. For each text,
 * sourceFor traces the English source through the message catalogues. contextHolding then picks a
 * context that holds that source, preferring the class names contextsFor collects from the object
 * and its parents. QCoreApplication::translate gives the new text; filled-in messages go through
 * composedTranslation and rich labels through switchedMarkup. switchText stores source and result
 * as dynamic properties, so later switches reuse the source instead of tracing again.
 */
#include "i18n/ui/Retranslator.h"

#include "i18n/Translation.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaObject>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTableView>
#include <QTextDocument>
#include <QTreeView>
#include <QWidget>
#include <functional>

namespace I18n {

namespace {

// The class names a text may have been set from: the object's own classes, then its ancestors'.
QStringList contextsFor(const QObject* object)
{
    QStringList contexts;
    // Example: a QPushButton whose parent is a QDialog gives QPushButton, QAbstractButton,
    // QWidget, QObject, QDialog; the parent's QWidget and QObject are dropped as duplicates, so
    // the nearest classes come first.
    for (const QObject* o = object; o; o = o->parent())
        for (const QMetaObject* m = o->metaObject(); m; m = m->superClass()) {
            // Only the part after the last "::" is kept, so a namespaced class is compared by its
            // bare name.
            const QString name = QString::fromLatin1(m->className()).section(QLatin1String("::"), -1);
            if (!contexts.contains(name))
                contexts.append(name);
        }
    return contexts;
}

// Traces a shown text to its English source, or returns null; an empty text is never traced. The
// `from` catalogue is asked first, so a text that several languages share resolves in the language
// it is actually in.
QString sourceFor(const QString& shown, const QString& from, const QStringList& contexts)
{
    if (shown.isEmpty())
        return QString();
    const Translation& t = Translation::instance();
    QString source = t.catalogue(from).sourceOf(shown, contexts);
    if (!source.isNull())
        return source;
    // A source that is a message in any catalogue is English already.
    for (const Language& l : languages())
        if (t.catalogue(l.code).hasSource(shown))
            return shown;
    // Last resort: a reverse lookup in every catalogue in languages() order, where the first hit
    // wins, so a text still shown in a language other than `from` can be traced too.
    for (const Language& l : languages()) {
        source = t.catalogue(l.code).sourceOf(shown, contexts);
        if (!source.isNull())
            return source;
    }
    return QString();
}

// Only the first catalogue, in languages() order, that lists the source in any context is
// consulted. Among its contexts the first one in `preferred` order wins, else its first listed
// context. The result is null when no catalogue holds the source, and callers then leave the text
// alone.
QString contextHolding(const QString& source, const QStringList& preferred)
{
    const Translation& t = Translation::instance();
    for (const Language& l : languages()) {
        const QStringList holding = t.catalogue(l.code).contextsOf(source);
        if (holding.isEmpty())
            continue;
        for (const QString& c : preferred)
            if (holding.contains(c))
                return c;
        return holding.first();
    }
    return QString();
}

QString translatedIn(const QString& context, const QString& source)
{
    // The byte arrays live until translate returns, so the pointers stay valid; translate reads
    // both as UTF-8.
    const QByteArray c = context.toUtf8();
    const QByteArray s = source.toUtf8();
    return QCoreApplication::translate(c.constData(), s.constData());
}

// A text composed from a message with values filled in ("hint (Ctrl+F)"): the message is translated and the
// values that are texts themselves too; other values (numbers, names, addresses) stay. Null when the text
// is no such composition.
QString composedTranslation(const QString& shown, const QString& from, const QStringList& contexts, int depth)
{
    // A value can itself be a composition; depth stops the recursion after four levels (depths 0
    // to 3).
    if (shown.isEmpty() || depth > 3)
        return QString();
    const Translation& t = Translation::instance();
    QString pattern;
    QStringList values;
    // The `from` catalogue is tried first, then each language until one matches; pattern and
    // values come from the match that succeeds.
    bool found = t.catalogue(from).matchComposed(shown, false, pattern, values);
    for (const Language& l : languages()) {
        if (found)
            break;
        found = t.catalogue(l.code).matchComposed(shown, true, pattern, values);
    }
    if (!found)
        return QString();
    // The pattern needs a context of its own, otherwise the whole text stays unchanged even if
    // some values could be translated.
    const QString context = contextHolding(pattern, contexts);
    if (context.isEmpty())
        return QString();
    // Each value is first traced as a plain text and translated in its own context; a value that
    // is no known text is tried as a nested composition; anything else, such as a number, is kept
    // verbatim.
    for (QString& value : values) {
        const QString source = sourceFor(value, from, contexts);
        if (!source.isEmpty()) {
            const QString holder = contextHolding(source, contexts);
            if (!holder.isEmpty())
                value = translatedIn(holder, source);
        } else if (const QString inner = composedTranslation(value, from, contexts, depth + 1); !inner.isNull()) {
            value = inner;
        }
    }
    // Filled in at once, so a value that itself holds "%2" is not filled again.
    static const QRegularExpression placeholder(QStringLiteral("%([1-9])"));
    const QString message = translatedIn(context, pattern);
    QString out;
    qsizetype at = 0;
    // Example: message "hint (%1)" with values ["Ctrl+F"] gives "hint (Ctrl+F)". Only single
    // digits 1 to 9 are recognised, and a number beyond the values, such as %3 with two values, is
    // copied as written.
    for (auto it = placeholder.globalMatch(message); it.hasNext();) {
        const auto slot = it.next();
        out += message.mid(at, slot.capturedStart() - at);
        const int n = slot.captured(1).toInt();
        out += n <= values.size() ? values[n - 1] : slot.captured(0);
        at = slot.capturedEnd();
    }
    return out + message.mid(at);
}

// One text of one object: the source is kept on the object beside the text it gave, so that a text a
// translation cannot be traced back from unambiguously still comes back exactly.
void switchText(QObject* object, const char* key, const QString& shown, const QString& from,
                const std::function<void(const QString&)>& set)
{
    // There are two properties per text key, e.g. "_i18n_source_tip" and "_i18n_shown_tip", so one
    // object remembers a separate source for each of its texts.
    const QByteArray sourceKey = QByteArray("_i18n_source_") + key;
    const QByteArray shownKey = QByteArray("_i18n_shown_") + key;
    QString source;
    // The remembered source is used only while the object still shows the text it was given; if
    // the program has since set another text, that text is traced afresh.
    if (object->property(shownKey.constData()).toString() == shown && !shown.isEmpty())
        source = object->property(sourceKey.constData()).toString();
    else
        source = sourceFor(shown, from, contextsFor(object));
    // With no plain source, a composition is tried. Its result is set but nothing is remembered,
    // so it is traced again on the next switch.
    if (source.isEmpty()) {
        const QString composed = composedTranslation(shown, from, contextsFor(object), 0);
        if (!composed.isNull() && composed != shown)
            set(composed);
        return;
    }
    const QString context = contextHolding(source, contextsFor(object));
    // A source that no catalogue holds in any context leaves the text untouched and unremembered.
    if (context.isEmpty())
        return;
    const QByteArray c = context.toUtf8();
    const QByteArray s = source.toUtf8();
    const QString text = QCoreApplication::translate(c.constData(), s.constData());
    // Source and result are stored even when the text did not change, so the next switch starts
    // from the exact source.
    object->setProperty(sourceKey.constData(), source);
    object->setProperty(shownKey.constData(), text);
    // Only a changed text is set; texts that are already right are left alone.
    if (text != shown)
        set(text);
}

// Rich text (a link's caption): each run of text between tags is switched, the markup stays.
QString switchedMarkup(const QString& shown, const QString& from, const QStringList& contexts)
{
    // A run is the text between a '>' and the next '<'. In "<b>Help</b>" the one run is "Help";
    // everything before and after a run, tags included, is copied unchanged.
    static const QRegularExpression run(QStringLiteral(">([^<]+)<"));
    QString out;
    qsizetype at = 0;
    bool changed = false;
    for (auto it = run.globalMatch(shown); it.hasNext();) {
        const auto found = it.next();
        out += shown.mid(at, found.capturedStart(1) - at);
        const QString text = Retranslator::translated(found.captured(1), from, contexts);
        changed = changed || (!text.isNull() && text != found.captured(1));
        out += text.isNull() ? found.captured(1) : text;
        at = found.capturedEnd(1);
    }
    // The result is null when no run changed, so the caller leaves the label as it is.
    return changed ? out + shown.mid(at) : QString();
}

// Switches an action's text, its own tool tip and the title of the menu it opens, each remembered
// under its own key.
void switchAction(QAction* action, const QString& from)
{
    switchText(action, "text", action->text(), from, [action](const QString& t) { action->setText(t); });
    // Without a tip of its own an action shows its text as the tip; setting one would freeze it.
    if (action->toolTip() != QString(action->text()).remove(QLatin1Char('&')))
        switchText(action, "tip", action->toolTip(), from, [action](const QString& t) { action->setToolTip(t); });
    if (QMenu* menu = action->menu())
        switchText(menu, "title", menu->title(), from, [menu](const QString& t) { menu->setTitle(t); });
}

// Column captions; row headers are numbers or data.
void switchHeader(QAbstractItemView* view, const QString& from)
{
    QAbstractItemModel* model = view->model();
    if (!model)
        return;
    // Only horizontal headers are switched, each remembered on the view under "header0", "header1"
    // and so on.
    for (int i = 0; i < model->columnCount(); ++i) {
        const QString shown = model->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        const QByteArray key = "header" + QByteArray::number(i);
        switchText(view, key.constData(), shown, from,
                   [model, i](const QString& t) { model->setHeaderData(i, Qt::Horizontal, t); });
    }
}

// Switches every caption one widget carries: the window title for windows, then tool tip and
// accessible name. Next comes the one main text of the first matching kind (label, button, group
// box, menu, line edit hint). Then the items of fixed combo boxes, tab bars and item view headers,
// and finally the widget's actions.
void switchWidget(QWidget* w, const QString& from)
{
    auto* label = qobject_cast<QLabel*>(w);
    if (w->isWindow())
        switchText(w, "title", w->windowTitle(), from, [w](const QString& t) { w->setWindowTitle(t); });
    switchText(w, "tip", w->toolTip(), from, [w](const QString& t) { w->setToolTip(t); });
    switchText(w, "accessible", w->accessibleName(), from, [w](const QString& t) { w->setAccessibleName(t); });
    // Rich labels are switched run by run and not remembered; the label is set only when some run
    // changed.
    if (label && Qt::mightBeRichText(label->text())) {
        if (const QString text = switchedMarkup(label->text(), from, contextsFor(w)); !text.isNull())
            label->setText(text);
    } else if (label) {
        switchText(w, "text", label->text(), from, [label](const QString& t) { label->setText(t); });
    } else if (auto* button = qobject_cast<QAbstractButton*>(w))
        switchText(w, "text", button->text(), from, [button](const QString& t) { button->setText(t); });
    else if (auto* group = qobject_cast<QGroupBox*>(w))
        switchText(w, "text", group->title(), from, [group](const QString& t) { group->setTitle(t); });
    else if (auto* menu = qobject_cast<QMenu*>(w))
        switchText(w, "title", menu->title(), from, [menu](const QString& t) { menu->setTitle(t); });
    else if (auto* edit = qobject_cast<QLineEdit*>(w))
        // The typed text is the operator's; only the hint is a caption.
        switchText(w, "placeholder", edit->placeholderText(), from,
                   [edit](const QString& t) { edit->setPlaceholderText(t); });
    // Only fixed lists are switched, since an editable combo's items can be typed entries; each
    // item is remembered under "item<i>".
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && !combo->isEditable()) {
        for (int i = 0; i < combo->count(); ++i) {
            const QByteArray key = "item" + QByteArray::number(i);
            switchText(w, key.constData(), combo->itemText(i), from,
                       [combo, i](const QString& t) { combo->setItemText(i, t); });
        }
    }
    // Tab texts and tab tips use separate keys ("tab<i>", "tabtip<i>") so neither overwrites the
    // other's remembered source.
    if (auto* tabs = qobject_cast<QTabBar*>(w)) {
        for (int i = 0; i < tabs->count(); ++i) {
            const QByteArray key = "tab" + QByteArray::number(i);
            switchText(w, key.constData(), tabs->tabText(i), from,
                       [tabs, i](const QString& t) { tabs->setTabText(i, t); });
            const QByteArray tipKey = "tabtip" + QByteArray::number(i);
            switchText(w, tipKey.constData(), tabs->tabToolTip(i), from,
                       [tabs, i](const QString& t) { tabs->setTabToolTip(i, t); });
        }
    }
    if (auto* view = qobject_cast<QAbstractItemView*>(w))
        switchHeader(view, from);
    for (QAction* action : w->actions())
        switchAction(action, from);
}

} // namespace

// This is the same trace as switchText, without remembering anything and without compositions:
// sourceFor, then contextHolding, then QCoreApplication::translate. The result is null when either
// step finds nothing.
QString Retranslator::translated(const QString& shown, const QString& from, const QStringList& contexts)
{
    const QString source = sourceFor(shown, from, contexts);
    if (source.isEmpty())
        return QString();
    const QString context = contextHolding(source, contexts);
    if (context.isEmpty())
        return QString();
    const QByteArray c = context.toUtf8();
    const QByteArray s = source.toUtf8();
    return QCoreApplication::translate(c.constData(), s.constData());
}

void Retranslator::retranslate(QWidget* root, const QString& from)
{
    switchWidget(root, from);
    // findChildren searches recursively, so every descendant is reached. A text visited twice (an
    // action both added to a widget and owned by one) does no harm: the second visit finds its
    // remembered shown text, translates the same source to the same text and sets nothing.
    for (QWidget* child : root->findChildren<QWidget*>())
        switchWidget(child, from);
    // Actions owned by a widget but not added to one (shortcuts, popup tables).
    for (QAction* action : root->findChildren<QAction*>())
        switchAction(action, from);
}

void Retranslator::retranslateAll(const QString& from)
{
    // topLevelWidgets also lists windows that have a parent, such as parented dialogs. Those are
    // reached through their parent's findChildren, so only parentless windows start a walk.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (!top->parentWidget())
            retranslate(top, from);
}

} // namespace I18n
