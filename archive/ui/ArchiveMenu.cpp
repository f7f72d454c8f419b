/*
 * Puts the open and close items ahead of whatever the menu already holds and turns an accepted
 * file choice into openRequested; the close item just forwards to closeRequested. The folder of
 * the last archive is the one piece of shared state: the dialog starts there, and both the dialog
 * and callers who open files another way update it. Close starts disabled until
 * setArchiveOpen(true) is called.
 */
#include "archive/ui/ArchiveMenu.h"

#include "diagnostics/DebugLog.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>

ArchiveMenu::ArchiveMenu(QWidget* window, QMenu* menu) : QObject(menu), m_window(window)
{
    m_open = new QAction(tr("Open Archive..."), this);
    m_open->setObjectName(QStringLiteral("mnuOpenArchive"));
    m_open->setShortcut(QKeySequence::Open);
    m_close = new QAction(tr("Close Archive"), this);
    m_close->setObjectName(QStringLiteral("mnuCloseArchive"));
    m_close->setEnabled(false);
    // An empty menu gives null here, so both items are appended, and the separator is added only
    // when there are older items to set apart.
    QAction* first = menu->actions().value(0);
    menu->insertAction(first, m_open);
    menu->insertAction(first, m_close);
    if (first)
        menu->insertSeparator(first);
    connect(m_open, &QAction::triggered, this, &ArchiveMenu::mnuOpenArchiveClick);
    connect(m_close, &QAction::triggered, this, &ArchiveMenu::closeRequested);
}

void ArchiveMenu::setArchiveOpen(bool open)
{
    m_close->setEnabled(open);
}

QStringList ArchiveMenu::NameFilters()
{
    // The second pattern takes four-digit suffixes, such as "name.qxi0001".
    return {tr("Archives (*.qxi *.qxi[0-9][0-9][0-9][0-9])"), tr("All files (*)")};
}

void ArchiveMenu::rememberFolderOf(const QString& path)
{
    m_lastFolder = QFileInfo(path).absolutePath();
}

void ArchiveMenu::mnuOpenArchiveClick()
{
    WriteDebugLine(Diagnostics::FunctionTrace, QStringLiteral("mnuOpenArchiveClick()"));
    QFileDialog dialog(m_window, tr("Open Archive"), m_lastFolder);
    dialog.setObjectName(QStringLiteral("dlgOpenArchive"));
    dialog.setNameFilters(NameFilters());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Cancelling, or accepting with nothing chosen, emits nothing and keeps the old folder.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().first();
    // The folder is kept before the signal, so the next dialog starts there even if the archive
    // then fails to open.
    rememberFolderOf(path);
    Q_EMIT openRequested(path);
}
