#include "recording/ui/RecordingUi.h"

#include "recording/ui/CompressionDialog.h"

#include <QFileDialog>
#include <QFileInfo>

RecordingUi::RecordingUi(QWidget* window, RecordingControl::Hooks hooks) : QObject(window), m_window(window)
{
    hooks.chooseFile = [this](const QString& filter) {
        return chooseFile(filter);
    };
    hooks.chooseCompression = [this](QSize frameSize) {
        return chooseCompression(frameSize);
    };
    m_control = std::make_unique<RecordingControl>(std::move(hooks));
}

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
