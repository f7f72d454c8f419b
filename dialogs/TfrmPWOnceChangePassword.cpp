/*
 * A two-field password dialog that accepts only when the two entries match and are not empty.
 * Execute() clears the fields and runs exec(). Change goes through mmcmdChangeClick(), and on
 * failure that calls refuse(). refuse() shows the reason in the title label and clears both
 * fields, so the dialog stays open for another try. Tests fill the fields through enterPasswords()
 * once shown() fires from a zero-delay timer in showEvent().
 */
#include "dialogs/TfrmPWOnceChangePassword.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TfrmPWOnceChangePassword::TfrmPWOnceChangePassword(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPWOnceChangePassword"));
    setWindowTitle(tr("Change Password"));
    setModal(true);
    m_lblChangingPassword = new QLabel(this);
    m_lblChangingPassword->setObjectName(QStringLiteral("lblChangingPassword"));
    m_txtNewPassword = new QLineEdit(this);
    m_txtNewPassword->setObjectName(QStringLiteral("txtNewPassword"));
    m_txtNewPassword->setEchoMode(QLineEdit::Password);
    m_txtConfirmPassword = new QLineEdit(this);
    m_txtConfirmPassword->setObjectName(QStringLiteral("txtConfirmPassword"));
    m_txtConfirmPassword->setEchoMode(QLineEdit::Password);
    m_mmcmdChange = new QPushButton(tr("Change"), this);
    m_mmcmdChange->setObjectName(QStringLiteral("mmcmdChange"));
    m_mmcmdCancel = new QPushButton(tr("Cancel"), this);
    m_mmcmdCancel->setObjectName(QStringLiteral("mmcmdCancel"));

    auto* fields = new QGridLayout;
    // These two labels are not kept as members; the dialog owns them as children.
    fields->addWidget(new QLabel(tr("New Password"), this), 0, 0);
    fields->addWidget(m_txtNewPassword, 0, 1);
    fields->addWidget(new QLabel(tr("Confirm Password"), this), 1, 0);
    fields->addWidget(m_txtConfirmPassword, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_mmcmdChange);
    buttons->addWidget(m_mmcmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_lblChangingPassword);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    connect(m_mmcmdChange, &QPushButton::clicked, this, &TfrmPWOnceChangePassword::mmcmdChangeClick);
    connect(m_mmcmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TfrmPWOnceChangePassword::Execute(const QString& title)
{
    // The title label also carries refusal reasons, so every run resets it to the given title.
    m_lblChangingPassword->setText(title);
    m_txtNewPassword->clear();
    m_txtConfirmPassword->clear();
    m_txtNewPassword->setFocus();
    return exec() == QDialog::Accepted;
}

QString TfrmPWOnceChangePassword::newPassword() const
{
    return m_txtNewPassword->text();
}

void TfrmPWOnceChangePassword::enterPasswords(const QString& password, const QString& confirmation)
{
    m_txtNewPassword->setText(password);
    m_txtConfirmPassword->setText(confirmation);
}

void TfrmPWOnceChangePassword::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Once the dialog's own event loop runs, so that whoever answers it (tests) may close it from there.
    QTimer::singleShot(0, this, [this] {
        // If the dialog was already closed when the timer fires, no signal is sent.
        if (isVisible())
            Q_EMIT shown();
    });
}

void TfrmPWOnceChangePassword::refuse(const QString& reason)
{
    // The reason replaces the title text until the next Execute().
    m_lblChangingPassword->setText(reason);
    m_txtNewPassword->clear();
    m_txtConfirmPassword->clear();
    m_txtNewPassword->setFocus();
}

void TfrmPWOnceChangePassword::mmcmdChangeClick()
{
    // The mismatch check comes first, so "" against "x" reports a mismatch, while "" against ""
    // reports a blank password.
    if (m_txtNewPassword->text() != m_txtConfirmPassword->text()) {
        refuse(tr("Password do not match"));
        return;
    }
    if (m_txtNewPassword->text().isEmpty()) {
        refuse(tr("Password cannot be blank"));
        return;
    }
    accept();
}
