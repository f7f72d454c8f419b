/*
 * Builds the File Export dialog: file name and format, split size, time and date range, camera
 * boxes and progress. Execute loads the workflow's camera mask and acceleration flag, shows as
 * many camera boxes as the unit has, and runs modally. Camera boxes write the workflow's mask as
 * soon as they toggle. Export checks every field and, only when all pass, writes the range,
 * cameras, name, split size, acceleration and format into the workflow and accepts. The chosen
 * format's list index is remembered in the settings for the next dialog.
 */
#include "export/widgets/TfrmFileExport.h"

#include "diagnostics/DebugLog.h"
#include "dialogs/TfrmInfo.h"
#include "export/ArchiveFiles.h"
#include "export/ExportWorkflow.h"
#include "export/ProgressText.h"
#include "platform/ConfigPaths.h"
#include "settings/SettingsTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A line edit with an input mask, at most 90 pixels wide. hasAcceptableInput later tells whether
// the mask is satisfied. In the masks, the character after ';' is the blank shown in empty places.
QLineEdit* MaskedField(const QString& name, const QString& mask, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setInputMask(mask);
    field->setMaximumWidth(90);
    return field;
}

// The formats in the order "Format" lists them; the index is what the settings keep.
constexpr ContainerFormat Formats[] = {ContainerFormat::Qxi, ContainerFormat::Matroska, ContainerFormat::Mp4};

// A format missing from the list gives index 0, the archive.
int IndexOf(ContainerFormat format)
{
    for (int i = 0; i < int(std::size(Formats)); ++i)
        if (Formats[i] == format)
            return i;
    return 0;
}

// Qxi breaks out of the switch and falls through to the image-file filter.
QString FilterOf(ContainerFormat format)
{
    switch (format) {
    case ContainerFormat::Matroska:
        return TfrmFileExport::tr("Matroska files (*.mkv)");
    case ContainerFormat::Mp4:
        return TfrmFileExport::tr("MP4 files (*.mp4)");
    case ContainerFormat::Qxi:
        break;
    }
    return TfrmFileExport::tr("Image files (*.qxi)");
}

} // namespace

// The date order comes from the system's short date format, so date fields are read and written in
// the locale's order.
TfrmFileExport::TfrmFileExport(ExportWorkflow& workflow, TfrmInfo* info, QWidget* parent)
    : QDialog(parent), m_workflow(workflow), m_info(info),
      m_order(ExportTimes::OrderOf(QLocale::system().dateFormat(QLocale::ShortFormat)))
{
    setObjectName(QStringLiteral("frmFileExport"));
    setWindowTitle(tr("File Export"));

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(tr("Local Filename"), this));
    m_txtLocalFilename = new QLineEdit(this);
    m_txtLocalFilename->setObjectName(QStringLiteral("txtLocalFilename"));
    fileRow->addWidget(m_txtLocalFilename, 1);
    auto* browse = new QPushButton(tr("Browse"), this);
    browse->setObjectName(QStringLiteral("cmdBrowse"));
    connect(browse, &QPushButton::clicked, this, &TfrmFileExport::cmdBrowseClick);
    fileRow->addWidget(browse);

    auto* formatRow = new QHBoxLayout;
    formatRow->addWidget(new QLabel(tr("Format"), this));
    m_cboFormat = new QComboBox(this);
    m_cboFormat->setObjectName(QStringLiteral("cboFormat"));
    m_cboFormat->addItem(tr("Image archive (.qxi)"));
    m_cboFormat->addItem(tr("Matroska (.mkv)"));
    m_cboFormat->addItem(tr("MP4 (.mp4)"));
    m_cboFormat->setToolTip(tr("Matroska and MP4 hold the same pictures and play in every video player"));
    formatRow->addWidget(m_cboFormat);
    formatRow->addStretch();
    // A missing stored value gives index 0, the archive format.
    const std::optional<int> remembered =
        Settings::ReadNumber(*ConfigPaths().openRecentStore(), Settings::ExportFormat);
    m_cboFormat->setCurrentIndex(remembered.value_or(0));
    // This is connected only after the remembered index is set, because cboFormatChange uses the
    // size widgets created below. It is called directly once those widgets exist.
    connect(m_cboFormat, &QComboBox::currentIndexChanged, this, &TfrmFileExport::cboFormatChange);

    auto* advanced = new QGroupBox(tr("Advanced Options"), this);
    auto* advancedRow = new QHBoxLayout(advanced);
    advancedRow->addWidget(new QLabel(tr("Split file"), advanced));
    m_cboFileSizeSelection = new QComboBox(advanced);
    m_cboFileSizeSelection->setObjectName(QStringLiteral("cboFileSizeSelection"));
    m_cboFileSizeSelection->setToolTip(tr("Break into multiple files allowing media spanning"));
    for (const ArchiveFiles::SizeChoice& choice : ArchiveFiles::SizeChoices())
        // The media names are the same in every language; "NEVER" and "CUSTOM" are words.
        m_cboFileSizeSelection->addItem(QCoreApplication::translate("ArchiveFiles", choice.item));
    advancedRow->addWidget(m_cboFileSizeSelection);
    m_txtFileSizeInMB = new QLineEdit(QStringLiteral("8000"), advanced);
    m_txtFileSizeInMB->setObjectName(QStringLiteral("txtFileSizeInMB"));
    m_txtFileSizeInMB->setMaximumWidth(70);
    advancedRow->addWidget(m_txtFileSizeInMB);
    m_lblMB = new QLabel(tr("MB"), advanced);
    advancedRow->addWidget(m_lblMB);
    m_chkAccelerateDownload = new QCheckBox(tr("Accelerate file export"), advanced);
    m_chkAccelerateDownload->setObjectName(QStringLiteral("chkAccelerateDownload"));
    advancedRow->addWidget(m_chkAccelerateDownload);
    advancedRow->addStretch();
    connect(m_cboFileSizeSelection, &QComboBox::currentIndexChanged, this, &TfrmFileExport::cboFileSizeSelectionChange);
    // Starts with the first size choice, which writes its megabytes into the size field. The
    // format call then enables or disables the split controls for the remembered format.
    cboFileSizeSelectionChange(0);
    cboFormatChange(m_cboFormat->currentIndex());

    auto* range = new QGroupBox(tr("Time / Date Range"), this);
    auto* rangeGrid = new QGridLayout(range);
    // The masks of the original's fields: two-digit groups, the first digit of the hours optional.
    m_txtStartTime = MaskedField(QStringLiteral("txtStartTime"), QStringLiteral("90:00:00;_"), range);
    m_txtStartDate = MaskedField(QStringLiteral("txtStartDate"), QStringLiteral("99/99/00;_"), range);
    m_txtEndTime = MaskedField(QStringLiteral("txtEndTime"), QStringLiteral("90:00:00;_"), range);
    m_txtEndDate = MaskedField(QStringLiteral("txtEndDate"), QStringLiteral("99/99/00;_"), range);
    rangeGrid->addWidget(new QLabel(tr("Start"), range), 0, 0);
    rangeGrid->addWidget(m_txtStartTime, 0, 1);
    rangeGrid->addWidget(m_txtStartDate, 0, 2);
    rangeGrid->addWidget(new QLabel(tr("End"), range), 1, 0);
    rangeGrid->addWidget(m_txtEndTime, 1, 1);
    rangeGrid->addWidget(m_txtEndDate, 1, 2);

    auto* cameras = new QGroupBox(tr("Camera Select"), this);
    auto* cameraGrid = new QGridLayout(cameras);
    // Sixteen boxes in four rows of four: box i is camera i+1 at row i/4, column i%4, so camera 9
    // sits at row 2, column 0. All start checked, and every toggle edits the workflow's mask.
    for (int i = 0; i < 16; ++i) {
        auto* box = new QCheckBox(QString::number(i + 1), cameras);
        box->setObjectName(QStringLiteral("chkCamera%1").arg(i + 1));
        box->setChecked(true);
        cameraGrid->addWidget(box, i / 4, i % 4);
        connect(box, &QCheckBox::toggled, this, [this, i](bool on) { cameraToggled(i + 1, on); });
        m_chkCamera[size_t(i)] = box;
    }
    // Camera 9 has a second box for the sixteen-camera arrangement; both act on the same camera.
    m_chkCamera9Sixteen = new QCheckBox(QStringLiteral("9"), cameras);
    m_chkCamera9Sixteen->setObjectName(QStringLiteral("chkCamera9Sixteen"));
    m_chkCamera9Sixteen->setChecked(true);
    m_chkCamera9Sixteen->hide();
    // It takes camera 9's place; only one of the two is ever shown.
    cameraGrid->addWidget(m_chkCamera9Sixteen, 8 / 4, 8 % 4);
    connect(m_chkCamera9Sixteen, &QCheckBox::toggled, this, [this](bool on) { cameraToggled(9, on); });
    // All and None sit on row 4, below the four rows of camera boxes.
    auto* all = new QPushButton(tr("All"), cameras);
    all->setObjectName(QStringLiteral("lnkAll"));
    all->setFlat(true);
    auto* none = new QPushButton(tr("None"), cameras);
    none->setObjectName(QStringLiteral("lnkNone"));
    none->setFlat(true);
    connect(all, &QPushButton::clicked, this, [this] { setAllCameras(true); });
    connect(none, &QPushButton::clicked, this, [this] { setAllCameras(false); });
    cameraGrid->addWidget(all, 4, 0);
    cameraGrid->addWidget(none, 4, 1);

    m_prgExport = new QProgressBar(this);
    m_prgExport->setObjectName(QStringLiteral("prgExport"));
    m_prgExport->setRange(0, 100);
    m_prgExport->setValue(0);
    m_lblProgress = new QLabel(this);
    m_lblProgress->setObjectName(QStringLiteral("lblExportProgress"));

    auto* buttons = new QHBoxLayout;
    auto* exportButton = new QPushButton(tr("Export"), this);
    exportButton->setObjectName(QStringLiteral("cmdExport"));
    // As the default button, Export is triggered by pressing Enter.
    exportButton->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(exportButton, &QPushButton::clicked, this, &TfrmFileExport::cmdExportClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addStretch();
    buttons->addWidget(exportButton);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fileRow);
    layout->addLayout(formatRow);
    layout->addWidget(advanced);
    layout->addWidget(range);
    layout->addWidget(cameras);
    layout->addWidget(m_prgExport);
    layout->addWidget(m_lblProgress);
    layout->addLayout(buttons);

    // Keeps the window's own bar and label in step with the running export.
    connect(&m_workflow, &ExportWorkflow::progressChanged, this, &TfrmFileExport::showProgress);
    connect(&m_workflow, &ExportWorkflow::progressTextChanged, this, &TfrmFileExport::showProgressText);
}

// The last choice is the custom one: only then are the size field and its MB label visible, and
// the field keeps what the operator typed. Any other choice writes its megabytes into the hidden
// field, which cmdExportClick reads in both cases. An index of -1 or one past the list is ignored.
void TfrmFileExport::cboFileSizeSelectionChange(int index)
{
    const auto& choices = ArchiveFiles::SizeChoices();
    if (index < 0 || index >= int(choices.size()))
        return;
    const bool custom = index == int(choices.size()) - 1;
    if (!custom)
        m_txtFileSizeInMB->setText(QString::number(choices[size_t(index)].megabytes));
    m_txtFileSizeInMB->setVisible(custom);
    m_lblMB->setVisible(custom);
}

// Any index outside the list, such as -1 when nothing is selected, reads as Qxi.
ContainerFormat TfrmFileExport::format() const
{
    const int index = m_cboFormat->currentIndex();
    return index >= 0 && index < int(std::size(Formats)) ? Formats[index] : ContainerFormat::Qxi;
}

void TfrmFileExport::setFormat(ContainerFormat format)
{
    m_cboFormat->setCurrentIndex(IndexOf(format));
}

void TfrmFileExport::cboFormatChange(int)
{
    // A container is one file (one per camera at most): it is never split.
    m_cboFileSizeSelection->setEnabled(format() == ContainerFormat::Qxi);
    m_txtFileSizeInMB->setEnabled(format() == ContainerFormat::Qxi);
    // A name typed for another format follows the choice.
    const QString name = m_txtLocalFilename->text().trimmed();
    const QFileInfo info(name);
    if (!name.isEmpty() && ContainerFormats::Parse(info.suffix()))
        m_txtLocalFilename->setText(name.left(name.size() - info.suffix().size()) +
                                    ContainerFormats::Extension(format()));
}

void TfrmFileExport::cameraToggled(int camera, bool on)
{
    // Camera n is bit n-1 of the mask: camera 9 is 1u << 8 = 0x100.
    const quint32 bit = 1u << (camera - 1);
    m_workflow.ExportCameraMask = on ? (m_workflow.ExportCameraMask | bit) : (m_workflow.ExportCameraMask & ~bit);
    // The two boxes of camera 9 show the same state.
    if (camera == 9) {
        // Signals are blocked while both camera 9 boxes are set, so setting one does not call this
        // method again through the other.
        const QSignalBlocker a(m_chkCamera[8]);
        const QSignalBlocker b(m_chkCamera9Sixteen);
        m_chkCamera[8]->setChecked(on);
        m_chkCamera9Sixteen->setChecked(on);
    }
}

// Sets all sixteen boxes, including hidden ones. Each box that actually changes emits toggled,
// which updates the mask and keeps camera 9's second box in step.
void TfrmFileExport::setAllCameras(bool on)
{
    for (QCheckBox* box : m_chkCamera)
        box->setChecked(on);
}

// The camera count is clamped to 1..16. Boxes are loaded from the mask with signals blocked, so
// loading does not write back into the mask.
bool TfrmFileExport::Execute(int cameraCount)
{
    m_cameraCount = qBound(1, cameraCount, 16);
    for (int i = 0; i < 16; ++i) {
        const QSignalBlocker block(m_chkCamera[size_t(i)]);
        m_chkCamera[size_t(i)]->setChecked(m_workflow.ExportCameraMask & (1u << i));
        const int camera = i + 1;
        // Up to 4 cameras shows 1-4; 5 or 6 shows 1-6; 7 to 9 shows 1-9; more than 9 shows all
        // sixteen. For example, a count of 8 shows cameras 1-9.
        const bool shown = camera <= 4 || (camera <= 6 && m_cameraCount > 4) || (camera <= 9 && m_cameraCount > 6) ||
                           m_cameraCount > 9;
        // Above nine cameras, the first camera 9 box is hidden and the second box stands in its
        // place.
        m_chkCamera[size_t(i)]->setVisible(shown && !(camera == 9 && m_cameraCount > 9));
    }
    m_chkCamera9Sixteen->setVisible(m_cameraCount > 9);
    // This setChecked is not blocked, so a change runs cameraToggled(9, ...), which writes the bit
    // the mask already holds.
    m_chkCamera9Sixteen->setChecked(m_chkCamera[8]->isChecked());
    m_chkAccelerateDownload->setChecked(m_workflow.AccelerateExport);
    // Returns true only when Export accepted the dialog; Cancel or closing the window gives false.
    return exec() == QDialog::Accepted;
}

// Shows the seconds of the workflow's marked start and end.
void TfrmFileExport::fillRange()
{
    showRange(m_workflow.ExportStart.seconds, m_workflow.ExportEnd.seconds);
}

void TfrmFileExport::showRange(qint32 start, qint32 end)
{
    m_txtStartTime->setText(ExportTimes::TimeField(start));
    m_txtStartDate->setText(ExportTimes::DateField(start, m_order));
    m_txtEndTime->setText(ExportTimes::TimeField(end));
    m_txtEndDate->setText(ExportTimes::DateField(end, m_order));
}

void TfrmFileExport::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Once the window's own event loop runs, so that whoever answers it (tests) may close it from there.
    QTimer::singleShot(0, this, [this] {
        // If the window closed before the timer fired, no signal is sent.
        if (isVisible())
            Q_EMIT shown();
    });
}

// Opens in the last export folder with the chosen format's filter and extension. A chosen file
// sets the name field and becomes the new last export folder; cancelling leaves both unchanged.
void TfrmFileExport::cmdBrowseClick()
{
    QFileDialog dialog(this, tr("Select filename and location"), m_workflow.lastExportFolder,
                       FilterOf(format()) + QStringLiteral(";;") + tr("All files (*)"));
    dialog.setObjectName(QStringLiteral("dlgExportFile"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(ContainerFormats::Extension(format()));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString name = dialog.selectedFiles().constFirst();
    m_txtLocalFilename->setText(name);
    m_workflow.lastExportFolder = QFileInfo(name).absolutePath();
}

// Both fields must satisfy their masks before ExportTimes converts them in the locale's order. A
// mask failure or a conversion with no result shows one message and returns nothing.
std::optional<qint32> TfrmFileExport::GetTimeTFromMaskedTimeDateControls(QLineEdit* time, QLineEdit* date)
{
    WriteDebugLine(Diagnostics::FunctionTrace, QStringLiteral("GetTimeTFromMaskedTimeDateControls()"));
    WriteDebugLine(Diagnostics::General, QStringLiteral("Date Format = ") + ExportTimes::OrderName(m_order));
    std::optional<qint32> seconds;
    if (time->hasAcceptableInput() && date->hasAcceptableInput())
        seconds = ExportTimes::TimeFromFields(time->text(), date->text(), m_order);
    if (!seconds && m_info)
        m_info->ShowMessage(tr("Specified time / date is invalid"));
    return seconds;
}

// Checks, in order, the name, start, end, cameras and split size. It stops at the first failure,
// shows a message when an info window exists, and leaves the dialog open. The workflow is written
// only after every check passes.
void TfrmFileExport::cmdExportClick()
{
    QString name = m_txtLocalFilename->text().trimmed();
    if (name.isEmpty()) {
        if (m_info)
            m_info->ShowMessage(tr("No filename specified"));
        return;
    }
    const auto start = GetTimeTFromMaskedTimeDateControls(m_txtStartTime, m_txtStartDate);
    if (!start)
        return;
    const auto end = GetTimeTFromMaskedTimeDateControls(m_txtEndTime, m_txtEndDate);
    if (!end)
        return;
    quint32 mask = 0;
    // Only boxes up to the camera count are read. For example, with a count of 4 and boxes 1 and 3
    // checked, the mask is 0b101 = 5.
    for (int i = 0; i < m_cameraCount; ++i)
        if (m_chkCamera[size_t(i)]->isChecked())
            mask |= 1u << i;
    if (mask == 0) {
        if (m_info)
            m_info->ShowMessage(tr("No cameras specified"));
        return;
    }
    // The size field is read even for Matroska and MP4, where it is disabled, so it must still
    // hold a positive whole number. Values such as "0", "12.5" or an empty field stop here.
    bool ok = false;
    const qulonglong megabytes = m_txtFileSizeInMB->text().trimmed().toULongLong(&ok);
    if (!ok || megabytes == 0) {
        if (m_info)
            m_info->ShowMessage(tr("Split size must be a whole number of megabytes"));
        return;
    }
    const ContainerFormat chosen = format();
    // The archive gets its default extension from ArchiveFiles, and containers get the chosen
    // format's extension. The field then shows the final name.
    name = chosen == ContainerFormat::Qxi ? ArchiveFiles::WithDefaultExtension(name)
                                          : ContainerFormats::WithExtension(name, chosen);
    m_txtLocalFilename->setText(name);
    // Every time the operator enters carries the "day-light saving unknown" flag.
    m_workflow.ExportStart = UnitClock::UnitTime{*start, UnitClock::DstUnknownFlag};
    m_workflow.ExportEnd = UnitClock::UnitTime{*end, UnitClock::DstUnknownFlag};
    m_workflow.ExportCameraMask = mask;
    m_workflow.ExportFileName = name;
    // The product is computed in quint64, so large megabyte counts do not overflow.
    m_workflow.MaxFileSize = quint64(megabytes) * ArchiveFiles::BytesPerMegabyte;
    m_workflow.AccelerateExport = m_chkAccelerateDownload->isChecked();
    m_workflow.ExportFormat = chosen;
    // Stores the format's list index, which the constructor reads back as the next dialog's
    // default.
    ConfigPaths().openRecentStore()->setValue(Settings::ExportFormat.path(), IndexOf(chosen));
    accept();
}

void TfrmFileExport::showProgress(const ExportProgress& progress)
{
    m_prgExport->setValue(ProgressText::Percent(progress));
    m_lblProgress->setText(ProgressText::Figures(progress));
}

void TfrmFileExport::showProgressText(const QString& text)
{
    // Empty text resets the bar to 0 and the title to plain "File Export"; any other text is added
    // to the title after " - ".
    if (text.isEmpty())
        m_prgExport->setValue(0);
    setWindowTitle(text.isEmpty() ? tr("File Export") : tr("File Export") + QStringLiteral(" - ") + text);
}
