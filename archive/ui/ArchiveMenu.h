#pragma once

#include <QDir>
#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QMenu;
class QWidget;

// The window's "Open Archive..." and "Close Archive" items: a file dialog for exported archives (a split
// archive's parts too), starting in the folder of the last one opened during this run.
class ArchiveMenu : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    void openRequested(const QString& path);
    void closeRequested();

public:
    // The items go at the top of `menu`; the dialog is the window's.
    ArchiveMenu(QWidget* window, QMenu* menu);

    QAction* openAction() const { return m_open; }
    QAction* closeAction() const { return m_close; }
    // "Close Archive" is offered only while an archive is open.
    void setArchiveOpen(bool open);
    // The dialog's filters: archives and their parts, then every file.
    static QStringList NameFilters();
    QString lastFolder() const { return m_lastFolder; }
    // The folder of a file opened some other way (command line, dropped) is the dialog's next start.
    void rememberFolderOf(const QString& path);

    void mnuOpenArchiveClick();

private:
    QPointer<QWidget> m_window;
    QAction* m_open = nullptr;
    QAction* m_close = nullptr;
    QString m_lastFolder = QDir::homePath();
};
