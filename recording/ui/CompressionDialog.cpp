/*
 * A modal dialog that lists encoders with a quality slider. Ask fetches the encoders for the frame
 * size, returns nothing when there are none, then runs the dialog and returns its choice when
 * accepted. The list rows follow m_encoders' order, so the current row indexes the encoder
 * directly. encoderChanged enables the slider only for an encoder that has a quality.
 */
#include "recording/ui/CompressionDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

CompressionDialog::CompressionDialog(const QList<AviEncoder>& encoders, const AviCompression& initial, QWidget* parent)
    : QDialog(parent), m_encoders(encoders)
{
    setObjectName(QStringLiteral("dlgCompression"));
    setWindowTitle(tr("Video Compression"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Compressor:"), this));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lstCompressors"));
    // Row i is m_encoders[i]; both choice and encoderChanged depend on this.
    for (const AviEncoder& encoder : m_encoders)
        m_list->addItem(QStringLiteral("%1 (%2)").arg(encoder.description, encoder.name));
    layout->addWidget(m_list);

    auto* qualityRow = new QHBoxLayout;
    qualityRow->addWidget(new QLabel(tr("Compression Quality:"), this));
    m_quality = new QSlider(Qt::Horizontal, this);
    m_quality->setObjectName(QStringLiteral("trkQuality"));
    m_quality->setRange(1, 100);
    // The range is set first, so a stored quality outside 1..100 is clamped by the slider.
    m_quality->setValue(initial.quality);
    m_qualityValue = new QLabel(this);
    qualityRow->addWidget(m_quality, 1);
    qualityRow->addWidget(m_qualityValue);
    layout->addLayout(qualityRow);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::currentRowChanged, this, &CompressionDialog::encoderChanged);
    connect(m_quality, &QSlider::valueChanged, m_qualityValue, qOverload<int>(&QLabel::setNum));
    // valueChanged does not fire for the initial value, so the label is set once here.
    m_qualityValue->setNum(m_quality->value());

    // When the previous encoder is not offered the first row is used; if names repeat, the last
    // match wins.
    int row = 0;
    for (int i = 0; i < m_encoders.size(); ++i)
        if (m_encoders[i].name == initial.encoder)
            row = i;
    // With no encoders the row does not change and no signal fires, so encoderChanged is called
    // below in every case.
    m_list->setCurrentRow(m_encoders.isEmpty() ? -1 : row);
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!m_encoders.isEmpty());
    encoderChanged();
}

void CompressionDialog::encoderChanged()
{
    const int row = m_list->currentRow();
    m_quality->setEnabled(row >= 0 && row < m_encoders.size() && m_encoders[row].hasQuality);
}

AviCompression CompressionDialog::choice() const
{
    AviCompression choice;
    const int row = m_list->currentRow();
    // With no current row the encoder keeps AviCompression's default. The quality is read even
    // while the slider is disabled.
    if (row >= 0 && row < m_encoders.size())
        choice.encoder = m_encoders[row].name;
    choice.quality = m_quality->value();
    return choice;
}

std::optional<AviCompression> CompressionDialog::Ask(QWidget* parent, QSize frameSize, const AviCompression& initial)
{
    const QList<AviEncoder> encoders = AviWriter::AvailableEncoders(frameSize);
    if (encoders.isEmpty())
        return std::nullopt;
    CompressionDialog dialog(encoders, initial, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choice();
}
