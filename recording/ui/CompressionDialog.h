#pragma once

#include "recording/AviWriter.h"

#include <QDialog>
#include <QList>
#include <optional>

class QLabel;
class QListWidget;
class QSlider;

// The compression dialog of a new clip: the encoders FFmpeg offers for AVI frames of this size, and the
// quality of a lossy one.
class CompressionDialog : public QDialog
{
    Q_OBJECT

public:
    CompressionDialog(const QList<AviEncoder>& encoders, const AviCompression& initial, QWidget* parent = nullptr);

    AviCompression choice() const;
    // Shows the dialog; nothing when cancelled or when no encoder is offered.
    static std::optional<AviCompression> Ask(QWidget* parent, QSize frameSize, const AviCompression& initial);

private:
    void encoderChanged();

    QList<AviEncoder> m_encoders;
    QListWidget* m_list = nullptr;
    QSlider* m_quality = nullptr;
    QLabel* m_qualityValue = nullptr;
};
