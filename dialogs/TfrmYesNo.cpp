/*
 * A confirmation dialog that Ask() runs through DialogService, mapping an accepted dialog to Yes
 * and a rejected one to No.
 */
#include "dialogs/TfrmYesNo.h"

#include "dialogs/DialogService.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmYesNo::TfrmYesNo(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmYesNo"));
    setWindowTitle(tr("Confirm"));
    setModal(true);
    m_lblText = new QLabel(this);
    m_lblText->setObjectName(QStringLiteral("lblText"));
    m_lblText->setAlignment(Qt::AlignCenter);
    m_lblText->setMinimumWidth(320);
    m_mmcmdYes = new QPushButton(tr("Yes"), this);
    m_mmcmdYes->setObjectName(QStringLiteral("mmcmdYes"));
    // Yes must not become the default when it takes focus, so that Enter keeps pressing No.
    m_mmcmdYes->setAutoDefault(false);
    m_mmcmdNo = new QPushButton(tr("No"), this);
    m_mmcmdNo->setObjectName(QStringLiteral("mmcmdNo"));
    m_mmcmdNo->setDefault(true);
    connect(m_mmcmdYes, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_mmcmdNo, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_mmcmdYes);
    buttons->addWidget(m_mmcmdNo);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_lblText);
    layout->addLayout(buttons);
}

bool TfrmYesNo::Ask(const QString& text, const QString& caption)
{
    // An empty caption restores Confirm; otherwise a caption from an earlier call would remain.
    setWindowTitle(caption.isEmpty() ? tr("Confirm") : caption);
    m_lblText->setText(text);
    m_mmcmdNo->setFocus();
    const auto pressed =
        DialogService::present(*this, windowTitle(), text, QMessageBox::Yes | QMessageBox::No, [](int result) {
            return result == QDialog::Accepted ? QMessageBox::Yes : QMessageBox::No;
        });
    return pressed == QMessageBox::Yes;
}
