/*
 * Connects RecordingControl to the window's dialogs. RecordingUi is itself the control's Dialogs
 * and forwards each question to m_prompts, which can be replaced. DialogPrompts remembers the
 * folder of the last chosen file and the last accepted compression from one call to the next.
 */
#include "recording/ui/RecordingUi.h"

#include "recording/ui/CompressionDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

namespace {

// The operator's answers: the save dialog, opened in the folder of the last picture, and the compression
// dialog, preset to the last choice.
class DialogPrompts final : public RecordingUi::Prompts
{
public:
    explicit DialogPrompts(QWidget* window) : m_window(window) {}

    QString chooseFile(const QString& filter) override
    {
        // "Description (*.ext)|*.ext": the part before the bar is the dialog's filter.
        const QString description = filter.section(QLatin1Char('|'), 0, 0);
        QFileDialog dialog(m_window, RecordingUi::tr("Save As"), m_lastFolder, description);
        dialog.setObjectName(QStringLiteral("SavePictureDialog"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        const QString chosen = dialog.selectedFiles().constFirst();
        // Only an accepted file moves the remembered folder.
        m_lastFolder = QFileInfo(chosen).absolutePath();
        return chosen;
    }

    std::optional<AviCompression> chooseCompression(QSize frameSize) override
    {
        const auto choice = CompressionDialog::Ask(m_window, frameSize, m_lastCompression);
        // A cancelled compression dialog keeps the previous choice as the next preset.
        if (choice)
            m_lastCompression = *choice;
        return choice;
    }

private:
    // QPointer becomes null if the window is destroyed, and the dialogs then open without a
    // parent.
    QPointer<QWidget> m_window;
    QString m_lastFolder;
    AviCompression m_lastCompression;
};

} // namespace

// Members are built in declaration order, so the prompts and the screen exist before m_control
// takes references to them and to this object. m_control is destroyed first.
RecordingUi::RecordingUi(QWidget* window, std::unique_ptr<RecordingControl::Screen> screen)
    : QObject(window), m_prompts(std::make_unique<DialogPrompts>(window)), m_screen(std::move(screen)),
      m_control(std::make_unique<RecordingControl>(*m_screen, static_cast<RecordingControl::Dialogs&>(*this)))
{}

RecordingUi::~RecordingUi() = default;

void RecordingUi::setPrompts(std::unique_ptr<Prompts> prompts)
{
    // A null answerer is ignored, so m_prompts is never null.
    if (prompts)
        m_prompts = std::move(prompts);
}
