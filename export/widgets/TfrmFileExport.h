#pragma once

#include "export/ExportTimes.h"
#include "export/container/ContainerFormat.h"

#include <QDialog>
#include <array>

class ExportWorkflow;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class TfrmInfo;
struct ExportProgress;

// The File Export window: cameras, start and end, the archive file with Browse, its "Format" (image archive,
// Matroska or MP4, remembered between runs), the split size and "Accelerate file export". Export checks the entries,
// stores them in the workflow and closes with OK; the window also shows the running export's progress when it is opened
// during one.
class TfrmFileExport : public QDialog
{
    Q_OBJECT

Q_SIGNALS:
    // Each time the window is on screen, from its own event loop (tests fill and answer it from here).
    void shown();

public:
    TfrmFileExport(ExportWorkflow& workflow, TfrmInfo* info, QWidget* parent = nullptr);

    // Shows the window modally for a unit with that many cameras; true when closed with Export.
    bool Execute(int cameraCount);
    // Fills the start and end fields from the workflow's ExportStart and ExportEnd.
    void fillRange();
    // Fills the start and end fields with these unit times (seconds).
    void showRange(qint32 start, qint32 end);

    // The date order of the time and date fields (the system's short date format unless a test sets one).
    ExportTimes::DateOrder dateOrder() const { return m_order; }
    void setDateOrder(ExportTimes::DateOrder order) { m_order = order; }

    void cmdExportClick();
    void cmdBrowseClick();
    // The format chosen in "Format".
    ContainerFormat format() const;
    void setFormat(ContainerFormat format);
    void showProgress(const ExportProgress& progress);
    void showProgressText(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void cboFileSizeSelectionChange(int index);
    void cboFormatChange(int index);
    void setAllCameras(bool on);
    void cameraToggled(int camera, bool on);
    std::optional<qint32> GetTimeTFromMaskedTimeDateControls(QLineEdit* time, QLineEdit* date);

    ExportWorkflow& m_workflow;
    TfrmInfo* m_info = nullptr;
    ExportTimes::DateOrder m_order;
    int m_cameraCount = 16;

    QLineEdit* m_txtLocalFilename = nullptr;
    QComboBox* m_cboFileSizeSelection = nullptr;
    QComboBox* m_cboFormat = nullptr;
    QLineEdit* m_txtFileSizeInMB = nullptr;
    QLabel* m_lblMB = nullptr;
    QCheckBox* m_chkAccelerateDownload = nullptr;
    QLineEdit* m_txtStartTime = nullptr;
    QLineEdit* m_txtStartDate = nullptr;
    QLineEdit* m_txtEndTime = nullptr;
    QLineEdit* m_txtEndDate = nullptr;
    std::array<QCheckBox*, 16> m_chkCamera{};
    QCheckBox* m_chkCamera9Sixteen = nullptr; // the second box of camera 9, in the sixteen-camera arrangement
    QProgressBar* m_prgExport = nullptr;
    QLabel* m_lblProgress = nullptr;
};
