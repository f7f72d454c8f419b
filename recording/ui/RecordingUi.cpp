#include "recording/ui/RecordingUi.h"

#include "recording/ui/CompressionDialog.h"

#include <QFileDialog>
#include <QFileInfo>

RecordingUi::RecordingUi(QWidget* window, std::unique_ptr<RecordingControl::Screen> screen)
    : QObject(window), m_window(window), m_screen(std::move(screen)),
      m_control(std::make_unique<RecordingControl>(*m_screen, static_cast<RecordingControl::Dialogs&>(*this)))
{}

RecordingUi::~RecordingUi() = default;

QString RecordingUi::chooseFile(const QString& filter)
{
    if (fileNameForTests)
        return fileNameForTests(filter);
    // "Description (*.ext)|*.ext": the part before the bar is the dialog's filter.
    const QString description = filter.section(QLatin1Char('|'), 0, 0);
    QFileDialog dialog(m_window, tr("Save As"), m_lastFolder, description);
    dialog.setObjectName(QStringLiteral("SavePictureDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString chosen = dialog.selectedFiles().constFirst();
    m_lastFolder = QFileInfo(chosen).absolutePath();
    return chosen;
}

std::optional<AviCompression> RecordingUi::chooseCompression(QSize frameSize)
{
    if (compressionForTests)
        return compressionForTests(frameSize);
    const auto choice = CompressionDialog::Ask(m_window, frameSize, m_lastCompression);
    if (choice)
        m_lastCompression = *choice;
    return choice;
}
