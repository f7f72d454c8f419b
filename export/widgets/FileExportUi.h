#pragma once

#include "export/ExportWorkflow.h"

#include <QObject>
#include <memory>

class QAction;
class QLabel;
class QMainWindow;
class QMenu;
class QProgressBar;
class TfrmFileExport;
class TfrmInfo;
class TfrmLogin;

// File export in the main window: the export workflow with its data channel client, the File
// Export window, the "File Export" menu with the markers, and the progress label and bar of the status
// area. The session it serves answers for the unit, the login and the picture time.
class FileExportUi : public QObject, private ExportView
{
    Q_OBJECT

Q_SIGNALS:
    // "Accelerate file export": the pictures are to pause while the export runs.
    void pausePicturesRequested();

public:
    // Who names the copy of an event or line: the operator in a save dialog unless replaced.
    class CopyNamePrompt
    {
    public:
        virtual ~CopyNamePrompt() = default;
        // The chosen file, empty when cancelled.
        virtual QString askCopyFileName(const QString& lastFolder) = 0;
    };

    FileExportUi(QMainWindow& window, TfrmInfo* info, TfrmLogin* login, FileExportSession& session);
    ~FileExportUi() override;

    ExportWorkflow& workflow() { return *m_workflow; }
    TTCPFileClient& client() { return m_workflow->client(); }
    FileExportSession& session() { return m_session; }
    TfrmFileExport& window() { return *m_frmFileExport; }
    QMenu* menu() const { return m_menu; }
    // Before the picture menu opens: the File Export submenu shown only when the unit exports and the
    // user may, Cancel only during an export, each marker only while it is not set.
    void PrepareMenu(bool unitExports, bool exportAllowed);
    // A unit accepted the login and gave its time: the File Export window offers its last five minutes.
    void unitConnected(quint64 unitTime);

    // Menu handlers.
    void mnuFileExportStartMarkerClick();
    void mnuFileExportEndMarkerClick();
    void mnuFileExportClearMarkersClick();
    void mnuFileExportCustomClick();
    void mnuFileExportCancelClick();

    // Replaces who names the copies (a scripted answerer, for instance).
    void setCopyNamePrompt(std::unique_ptr<CopyNamePrompt> prompt);

private:
    void showWindowThenExport(bool fillRange);

    // ExportView.
    bool askOverwrite(const QString& fileName) override;
    void showNotice(Notice kind, const QString& caption, const QString& text) override;
    std::optional<std::pair<QByteArray, QByteArray>> askLogin(const QString& title) override;
    QString askCopyFileName(const QString& lastFolder) override;
    void pausePictures() override;
    bool askYesNo(const QString& caption, const QString& text) override;

    QMainWindow& m_window;
    TfrmInfo* m_info = nullptr;
    TfrmLogin* m_login = nullptr;
    FileExportSession& m_session;
    std::unique_ptr<CopyNamePrompt> m_copyNamePrompt;
    std::unique_ptr<ExportWorkflow> m_workflow;
    TfrmFileExport* m_frmFileExport = nullptr;
    QMenu* m_menu = nullptr;
    QLabel* m_lblFileExportProgress = nullptr;
    QProgressBar* m_prgFileExport = nullptr;
};
