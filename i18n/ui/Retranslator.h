#pragma once

#include <QString>
#include <QStringList>

class QAction;
class QObject;
class QWidget;

namespace I18n {

// Switches texts that are already on the screen to the current language: every top-level widget, its
// children, their actions and menus. Each text is traced back to its English source (remembered on the
// widget once seen, else through the catalogues) and translated again with the context of the class
// that set it. Texts that are no translation (addresses, camera titles, rows, typed fields) stay as they are.
class Retranslator
{
public:
    // from: the language the texts are in now; the current translator already answers in the new one.
    static void retranslateAll(const QString& from);
    static void retranslate(QWidget* root, const QString& from);

    // The new-language text for a text shown in `from`, translated in the first context of `contexts`
    // that holds its source; null when the text is no known translation or source.
    static QString translated(const QString& shown, const QString& from, const QStringList& contexts);
};

} // namespace I18n
