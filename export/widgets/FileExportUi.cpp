/*
 * Puts file export into the main window: a File Export menu, a status-bar label and progress bar,
 * and the File Export window, all built around one ExportWorkflow. This object also answers the
 * workflow's questions as its ExportView. Menu clicks set or clear markers, open the window or
 * cancel; accepting the window starts the export. The workflow's signals drive the status bar.
 * Copy names come from a save dialog until setCopyNamePrompt replaces it.
 */
#include "export/widgets/FileExportUi.h"

#include "diagnostics/DebugLog.h"
#include "dialogs/MessageBox.h"
#include "dialogs/TfrmInfo.h"
#include "dialogs/TfrmLogin.h"
#include "export/ProgressText.h"
#include "export/TTCPFileClient.h"
#include "export/widgets/TfrmFileExport.h"

#include <QFileDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <algorithm>
#include <limits>

namespace {

// The operator names the copy in a save dialog that starts in the last export's folder.
class SaveDialogCopyName final : public FileExportUi::CopyNamePrompt
{
public:
    // Holds a reference to the main window, which becomes the parent of each dialog it opens.
    explicit SaveDialogCopyName(QWidget& window) : m_window(window) {}

    QString askCopyFileName(const QString& lastFolder) override
    {
        // The dialog opens in lastFolder and lists .qxi files first, then all files.
        QFileDialog dialog(&m_window, FileExportUi::tr("Select location for copy data"), lastFolder,
                           FileExportUi::tr("Image files (*.qxi)") + QStringLiteral(";;") +
                               FileExportUi::tr("All files (*)"));
        dialog.setObjectName(QStringLiteral("dlgEnterFilename"));
        // In save mode with a default suffix, a name typed without an extension gets .qxi added.
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("qxi"));
        // Cancel or an empty selection returns an empty string, which the interface defines as
        // cancelled.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        // Only the first selected file is used.
        return dialog.selectedFiles().constFirst();
    }

private:
    QWidget& m_window;
};

} // namespace

// Members are built in declaration order, so the copy prompt exists before the workflow. The
// workflow receives this object as its view and the session it serves. The main window is the
// QObject parent.
FileExportUi::FileExportUi(QMainWindow& window, TfrmInfo* info, TfrmLogin* login, FileExportSession& session)
    : QObject(&window), m_window(window), m_info(info), m_login(login), m_session(session),
      m_copyNamePrompt(std::make_unique<SaveDialogCopyName>(window)),
      m_workflow(std::make_unique<ExportWorkflow>(static_cast<ExportView&>(*this), m_session))
{
    // The data channel client's control part writes to the application's debug log.
    m_workflow->client().control().log = &Diagnostics::DebugLog::instance();
    // The export window is a child of the main window and edits the same workflow this object
    // drives.
    m_frmFileExport = new TfrmFileExport(*m_workflow, m_info, &m_window);

    // A submenu of the picture menu, which the window places.
    m_menu = new QMenu(tr("File Export"), &m_window);
    m_menu->setObjectName(QStringLiteral("mnuFileExport"));
    // Adds a menu action with a caption, an object name and a handler. PrepareMenu later finds the
    // actions again by these object names, so the names must stay in step.
    const auto item = [this](const QString& caption, const char* name, void (FileExportUi::*handler)()) {
        QAction* action = m_menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, handler);
    };
    item(tr("Mark Start"), "mnuFileExportStartMarker", &FileExportUi::mnuFileExportStartMarkerClick);
    item(tr("Mark End"), "mnuFileExportEndMarker", &FileExportUi::mnuFileExportEndMarkerClick);
    item(tr("Clear Markers"), "mnuFileExportClearMarkers", &FileExportUi::mnuFileExportClearMarkersClick);
    m_menu->addSeparator();
    item(tr("Custom"), "mnuFileExportCustom", &FileExportUi::mnuFileExportCustomClick);
    item(tr("Cancel Export"), "mnuFileExportCancel", &FileExportUi::mnuFileExportCancelClick);

    // The bar holds a percent and stays hidden until runningChanged reports that an export is
    // running.
    m_lblFileExportProgress = new QLabel(&m_window);
    m_lblFileExportProgress->setObjectName(QStringLiteral("lblFileExportProgress"));
    m_prgFileExport = new QProgressBar(&m_window);
    m_prgFileExport->setObjectName(QStringLiteral("prgFileExport"));
    m_prgFileExport->setRange(0, 100);
    m_prgFileExport->setMaximumWidth(160);
    m_prgFileExport->hide();
    m_window.statusBar()->addPermanentWidget(m_lblFileExportProgress);
    m_window.statusBar()->addPermanentWidget(m_prgFileExport);

    // Progress text goes straight to the label; the running state shows or hides the bar.
    connect(m_workflow.get(), &ExportWorkflow::progressTextChanged, m_lblFileExportProgress, &QLabel::setText);
    connect(m_workflow.get(), &ExportWorkflow::runningChanged, m_prgFileExport, &QWidget::setVisible);
    // Each update sets the percent, the detailed figures as a tooltip, and a format with the rate
    // to one decimal in units of 10^6 bytes. At 2,500,000 bytes per second the bar reads, for
    // example, "40% 2.5 MB/s".
    connect(m_workflow.get(), &ExportWorkflow::progressChanged, m_prgFileExport, [this](const ExportProgress& p) {
        m_prgFileExport->setValue(ProgressText::Percent(p));
        m_prgFileExport->setToolTip(ProgressText::Figures(p));
        m_prgFileExport->setFormat(QStringLiteral("%p% ") + QString::number(p.bytesPerSecond / 1e6, 'f', 1) +
                                   QStringLiteral(" MB/s"));
    });
}

FileExportUi::~FileExportUi() = default;

// With fillRange, the window first shows the workflow's marked range. The export starts only if
// the window is accepted; the session's camera count decides which camera boxes it shows.
void FileExportUi::showWindowThenExport(bool fillRange)
{
    if (fillRange)
        m_frmFileExport->fillRange();
    const int cameras = m_session.cameraCount();
    if (m_frmFileExport->Execute(cameras))
        m_workflow->startWindowExport();
}

// Offers the 300 seconds before the unit's time. For example, an end of 1,000,000 gives a start of
// 999,700.
void FileExportUi::unitConnected(quint64 unitTime)
{
    constexpr qint64 OfferedSeconds = 300;
    const qint32 end = UnitClock::UnitTime::fromU64(unitTime).seconds;
    // A time from the unit near the start of the range must not wrap around.
    const auto start = qint32(std::max<qint64>(qint64(end) - OfferedSeconds, std::numeric_limits<qint32>::min()));
    m_frmFileExport->showRange(start, end);
}

void FileExportUi::PrepareMenu(bool unitExports, bool exportAllowed)
{
    WriteDebugLine(Diagnostics::General, unitExports ? QStringLiteral("Unit supports File Export")
                                                     : QStringLiteral("Unit does not support File Export"));
    // The submenu is hidden when either the unit lacks export or the user is not allowed to
    // export.
    m_menu->menuAction()->setVisible(unitExports && exportAllowed);
    const ExportWorkflow& w = *m_workflow;
    const bool running = w.ExportInProgress();
    // Finds each action by object name; a name with no matching action is skipped.
    const auto enable = [this](const char* name, bool enabled) {
        if (auto* action = m_menu->findChild<QAction*>(QLatin1String(name)))
            action->setEnabled(enabled);
    };
    enable("mnuFileExportCancel", running);
    enable("mnuFileExportStartMarker", !running && !w.StartMarkerSet);
    enable("mnuFileExportEndMarker", !running && !w.EndMarkerSet);
    enable("mnuFileExportClearMarkers", !running);
    // Clear Markers and Custom are disabled during an export as well.
    enable("mnuFileExportCustom", !running);
}

// Marks the start at the picture time on screen. The window opens with the range filled only when
// the workflow accepts the marker.
void FileExportUi::mnuFileExportStartMarkerClick()
{
    WriteDebugLine(Diagnostics::FunctionTrace, QStringLiteral("mnuFileExportStartMarkerClick()"));
    if (m_workflow->markStart(m_session.pictureTime()))
        showWindowThenExport(true);
}

// Same as the start marker, for the end.
void FileExportUi::mnuFileExportEndMarkerClick()
{
    WriteDebugLine(Diagnostics::FunctionTrace, QStringLiteral("mnuFileExportEndMarkerClick()"));
    if (m_workflow->markEnd(m_session.pictureTime()))
        showWindowThenExport(true);
}

void FileExportUi::mnuFileExportClearMarkersClick()
{
    WriteDebugLine(Diagnostics::FunctionTrace, QStringLiteral("mnuFileExportClearMarkersClick()"));
    m_workflow->clearMarkers();
}

// Opens the window without refilling the range, so it keeps what it last showed, such as the
// minutes offered by unitConnected.
void FileExportUi::mnuFileExportCustomClick()
{
    WriteDebugLine(Diagnostics::FunctionTrace, QStringLiteral("mnuFileExportCustomClick()"));
    showWindowThenExport(false);
}

// Cancelling is left entirely to the workflow.
void FileExportUi::mnuFileExportCancelClick()
{
    WriteDebugLine(Diagnostics::FunctionTrace, QStringLiteral("mnuFileExportCancelClick()"));
    m_workflow->CancelFileExport();
}

// The file name is not shown in the question. No is the default button, so pressing Enter keeps
// the existing file.
bool FileExportUi::askOverwrite(const QString&)
{
    return MessageBox::show(&m_window, tr("File Error"), tr("File already exists - Do you want to overwrite?"),
                            QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No,
                            QMessageBox::No) == QMessageBox::Yes;
}

// Information goes to the info window and is dropped when there is none. Warnings and errors each
// open a message box with the given caption.
void FileExportUi::showNotice(Notice kind, const QString& caption, const QString& text)
{
    switch (kind) {
    case Notice::Information:
        if (m_info)
            m_info->ShowMessage(text);
        return;
    case Notice::Warning:
        MessageBox::show(&m_window, caption, text, QMessageBox::Warning);
        return;
    case Notice::Error:
        MessageBox::show(&m_window, caption, text, QMessageBox::Critical);
        return;
    }
}

// Without a login window, or when the login is cancelled, there is no answer. Otherwise it returns
// the user name and password as UTF-8 bytes.
std::optional<std::pair<QByteArray, QByteArray>> FileExportUi::askLogin(const QString& title)
{
    if (!m_login || !m_login->Execute(title))
        return std::nullopt;
    return std::make_pair(m_login->userName().toUtf8(), m_login->password().toUtf8());
}

QString FileExportUi::askCopyFileName(const QString& lastFolder)
{
    return m_copyNamePrompt->askCopyFileName(lastFolder);
}

// A null prompt is ignored and the current one is kept, so askCopyFileName always has a prompt to
// call.
void FileExportUi::setCopyNamePrompt(std::unique_ptr<CopyNamePrompt> prompt)
{
    if (prompt)
        m_copyNamePrompt = std::move(prompt);
}

// Only emits the signal; whatever is connected to it does the pausing.
void FileExportUi::pausePictures()
{
    Q_EMIT pausePicturesRequested();
}

// The yes/no question is asked as a warning about losing work.
bool FileExportUi::askYesNo(const QString& caption, const QString& text)
{
    return MessageBox::askLosingWork(&m_window, caption, text);
}
