/*
 * A four-label notice dialog. The constructor keeps the labels in an array, and lblLine() maps a
 * one-based number to them. ShowMessage() fills all four labels, then runs the dialog through
 * DialogService with trailing blank lines dropped from the logged text.
 */
#include "dialogs/TfrmLongInfo.h"

#include "dialogs/DialogService.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

TfrmLongInfo::TfrmLongInfo(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLongInfo"));
    setWindowTitle(tr("Information"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    for (int n = 1; n <= LineCount; ++n) {
        auto* label = new QLabel(this);
        // Object names count from 1, e.g. lblLine1, to match lblLine(n).
        label->setObjectName(QStringLiteral("lblLine%1").arg(n));
        label->setMinimumWidth(360);
        m_lines[size_t(n - 1)] = label;
        layout->addWidget(label);
    }
    m_mmcmdOk = new QPushButton(tr("Ok"), this);
    m_mmcmdOk->setObjectName(QStringLiteral("mmcmdOk"));
    m_mmcmdOk->setDefault(true);
    connect(m_mmcmdOk, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_mmcmdOk);
    buttons->addStretch();
    layout->addLayout(buttons);
}

QLabel* TfrmLongInfo::lblLine(int n) const
{
    // An out-of-range n gives nullptr, e.g. lblLine(0) or lblLine(5).
    return (n >= 1 && n <= LineCount) ? m_lines[size_t(n - 1)] : nullptr;
}

void TfrmLongInfo::ShowMessage(const QString& line1, const QString& line2, const QString& line3, const QString& line4)
{
    QStringList lines{line1, line2, line3, line4};
    for (int n = 0; n < LineCount; ++n)
        m_lines[size_t(n)]->setText(lines[n]);
    // Only trailing blank lines are dropped. A blank line between two others stays, so (a, "", b,
    // "") logs a, an empty line, then b.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    DialogService::present(*this, windowTitle(), lines.join(QLatin1Char('\n')), QMessageBox::Ok,
                           [](int) { return QMessageBox::Ok; });
}
