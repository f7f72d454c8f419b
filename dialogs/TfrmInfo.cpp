/*
 * A one-label notice dialog with two modes. ShowMessage() sets the text and runs the dialog
 * through DialogService with its OK button visible. ShowWhileBusy() logs the text and leaves the
 * window up, non-modal and without OK, until the caller hides it.
 */
#include "dialogs/TfrmInfo.h"

#include "dialogs/DialogService.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmInfo::TfrmInfo(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmInfo"));
    setWindowTitle(tr("Information"));
    setModal(true);
    m_lblText = new QLabel(this);
    m_lblText->setObjectName(QStringLiteral("lblText"));
    m_lblText->setAlignment(Qt::AlignCenter);
    m_lblText->setMinimumWidth(320);
    m_mmcmdOk = new QPushButton(tr("&Ok"), this);
    m_mmcmdOk->setObjectName(QStringLiteral("mmcmdOk"));
    m_mmcmdOk->setDefault(true);
    connect(m_mmcmdOk, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_mmcmdOk);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_lblText);
    layout->addLayout(buttons);
}

QString TfrmInfo::text() const
{
    return m_lblText->text();
}

void TfrmInfo::ShowMessage(const QString& text)
{
    m_lblText->setText(text);
    // The button may still be hidden from an earlier ShowWhileBusy().
    m_mmcmdOk->show();
    DialogService::present(*this, windowTitle(), text, QMessageBox::Ok, [](int) { return QMessageBox::Ok; });
}

void TfrmInfo::ShowWhileBusy(const QString& text)
{
    m_lblText->setText(text);
    DialogService::logShown(windowTitle(), text);
    m_mmcmdOk->hide();
    // Shown without exec(), so the call returns at once and the caller keeps running while the
    // notice stays up.
    setModal(false);
    show();
    raise();
}
