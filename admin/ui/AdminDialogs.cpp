/*
 * Builds the Setup window's modal dialogs on one base. AdminDialog lays out labelled fields in a
 * grid, chains Enter from each field to the next and from the last to the accept button, and
 * routes that button to each dialog's own acceptClicked check. The check either calls accept() or
 * writes its refusal into the title label and leaves the dialog open. Each Execute resets the
 * dialog and blocks in exec(), returning whether it was accepted. Callers read the values
 * afterwards and may wipe them with enter(). TfrmChangePassword holds its old-password check only
 * while Execute runs.
 */
#include "admin/ui/AdminDialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

AdminDialog::AdminDialog(QWidget* parent) : QDialog(parent)
{
    setModal(true);
    m_title = new QLabel(this);
    // The grid gets its parent layout only in finishLayout. Fields must all be added before
    // finishLayout, because it wires Enter to accept only on the last field present at that time.
    m_grid = new QGridLayout;
}

QLineEdit* AdminDialog::addField(const QString& label, const QString& objectName, bool masked)
{
    auto* field = new QLineEdit(this);
    field->setObjectName(objectName);
    if (masked)
        field->setEchoMode(QLineEdit::Password);
    const int row = m_grid->rowCount();
    m_grid->addWidget(new QLabel(label, this), row, 0);
    m_grid->addWidget(field, row, 1);
    // Enter in the previous field moves the focus here. The last field's Enter is tied to the
    // accept button in finishLayout.
    if (!m_fields.isEmpty()) {
        QLineEdit* previous = m_fields.back();
        connect(previous, &QLineEdit::returnPressed, field, qOverload<>(&QWidget::setFocus));
    }
    m_fields << field;
    return field;
}

void AdminDialog::finishLayout(const QString& acceptText, const QString& cancelText, QWidget* extra)
{
    m_accept = new QPushButton(acceptText, this);
    m_accept->setObjectName(QStringLiteral("mmcmdAccept"));
    m_cancel = new QPushButton(cancelText, this);
    m_cancel->setObjectName(QStringLiteral("mmcmdCancel"));
    // Enter is the fields' own: no button takes it as the default.
    for (QPushButton* b : {m_accept, m_cancel}) {
        // Were either button an auto-default, Enter in the first field would press it and run
        // acceptClicked before the remaining fields were typed.
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    if (!m_fields.isEmpty())
        connect(m_fields.back(), &QLineEdit::returnPressed, m_accept, &QPushButton::click);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_accept);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addLayout(m_grid);
    if (extra)
        layout->addWidget(extra);
    layout->addLayout(buttons);
    // Accept goes through the subclass's acceptClicked so its checks run first. Cancel rejects at
    // once, with no check.
    connect(m_accept, &QPushButton::clicked, this, &AdminDialog::acceptClicked);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void AdminDialog::clearFields()
{
    for (QLineEdit* f : std::as_const(m_fields))
        f->clear();
    // Focus goes to the first field; with no fields nothing gets focus.
    if (!m_fields.isEmpty())
        m_fields.front()->setFocus();
}

void AdminDialog::refuse(const QString& reason, QLineEdit* focus, const QList<QLineEdit*>& cleared)
{
    // The reason replaces the title text and stays until the next Execute sets the title again.
    // Only the listed fields are cleared.
    m_title->setText(reason);
    for (QLineEdit* f : cleared)
        f->clear();
    focus->setFocus();
}

void AdminDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Once the dialog's own event loop runs, so that whoever answers it (tests) may close it from there.
    QTimer::singleShot(0, this, [this] {
        // If the dialog was closed before the queued call runs, shown() is not emitted.
        if (isVisible())
            Q_EMIT shown();
    });
}

// ---- TfrmNewUser -----------------------------------------------------------------------------------

TfrmNewUser::TfrmNewUser(QWidget* parent) : AdminDialog(parent)
{
    setObjectName(QStringLiteral("frmNewUser"));
    setWindowTitle(tr("Add New User"));
    m_title->setObjectName(QStringLiteral("lblAddNewUser"));
    // The order of the addField calls is the Enter order: username, password, confirmation, then
    // Accept.
    m_txtUsername = addField(tr("Username"), QStringLiteral("txtUsername"), false);
    m_txtPassword = addField(tr("Password"), QStringLiteral("txtPassword"), true);
    m_txtConfirmPassword = addField(tr("Confirm Password"), QStringLiteral("txtConfirmPassword"), true);
    // A name field holds at most the 31 characters of the record's 32-byte field.
    m_txtUsername->setMaxLength(31);
    auto* rights = new QWidget(this);
    auto* row = new QHBoxLayout(rights);
    row->addWidget(new QLabel(tr("Access Rights"), rights));
    m_rdoDefaultUser = new QRadioButton(tr("Default"), rights);
    m_rdoDefaultUser->setObjectName(QStringLiteral("rdoDefaultUser"));
    m_rdoAdminUser = new QRadioButton(tr("Admin"), rights);
    m_rdoAdminUser->setObjectName(QStringLiteral("rdoAdminUser"));
    row->addWidget(m_rdoDefaultUser);
    row->addWidget(m_rdoAdminUser);
    finishLayout(tr("Accept"), tr("Cancel"), rights);
}

bool TfrmNewUser::Execute(const QStringList& existingNames)
{
    m_existing = existingNames;
    // The title is set again because a refusal from the last opening may still be in it. Default
    // is checked on every opening.
    m_title->setText(tr("Add New User"));
    clearFields();
    m_rdoDefaultUser->setChecked(true);
    return exec() == QDialog::Accepted;
}

void TfrmNewUser::enter(const QString& name, const QString& password, const QString& confirmation, bool administrator)
{
    m_txtUsername->setText(name);
    m_txtPassword->setText(password);
    m_txtConfirmPassword->setText(confirmation);
    (administrator ? m_rdoAdminUser : m_rdoDefaultUser)->setChecked(true);
}

QString TfrmNewUser::userName() const
{
    return m_txtUsername->text();
}

QString TfrmNewUser::password() const
{
    return m_txtPassword->text();
}

bool TfrmNewUser::administrator() const
{
    return m_rdoAdminUser->isChecked();
}

void TfrmNewUser::acceptClicked()
{
    const QString name = m_txtUsername->text();
    // The duplicate check runs before the blank check and ignores case: with "Admin" listed,
    // "admin" is refused. An empty name reaches the blank check only when no listed name is empty.
    if (m_existing.contains(name, Qt::CaseInsensitive)) {
        refuse(tr("Username '%1' already exists").arg(name), m_txtUsername, {});
        return;
    }
    if (name.isEmpty()) {
        refuse(tr("User Name cannot be blank"), m_txtUsername, {});
        return;
    }
    // There is no blank check on the password here: two empty fields match, so the user is added
    // with an empty password. On a mismatch both password fields are cleared and the first gets
    // focus.
    if (m_txtPassword->text() != m_txtConfirmPassword->text()) {
        refuse(tr("Password do not match"), m_txtPassword, {m_txtPassword, m_txtConfirmPassword});
        return;
    }
    accept();
}

// ---- TfrmAddPassword -------------------------------------------------------------------------------

TfrmAddPassword::TfrmAddPassword(QWidget* parent) : AdminDialog(parent)
{
    setObjectName(QStringLiteral("frmAddPassword"));
    setWindowTitle(tr("Password Setup"));
    m_title->setObjectName(QStringLiteral("lblChangingPassword"));
    addField(tr("New Password"), QStringLiteral("txtNewPassword"), true);
    addField(tr("Confirm Password"), QStringLiteral("txtConfirmPassword"), true);
    m_chkForceChange = new QCheckBox(tr("Change At Next Login"), this);
    m_chkForceChange->setObjectName(QStringLiteral("chkForceChange"));
    finishLayout(tr("Change"), tr("Cancel"), m_chkForceChange);
}

bool TfrmAddPassword::Execute(const QString& userName, bool forceChange, bool forceChangeEnabled)
{
    m_title->setText(tr("Changing password for : ") + userName);
    clearFields();
    m_chkForceChange->setChecked(forceChange);
    // A disabled checkbox keeps the state given in forceChange, so the caller still reads it after
    // the dialog closes.
    m_chkForceChange->setEnabled(forceChangeEnabled);
    return exec() == QDialog::Accepted;
}

void TfrmAddPassword::enter(const QString& password, const QString& confirmation)
{
    // Fields 0 and 1 are New and Confirm, in the order addField created them.
    m_fields[0]->setText(password);
    m_fields[1]->setText(confirmation);
}

QString TfrmAddPassword::password() const
{
    return m_fields[0]->text();
}

void TfrmAddPassword::acceptClicked()
{
    // The match is checked before the blank check. One empty field and one filled field is a
    // mismatch; two empty fields give "cannot be blank". Both refusals clear both fields.
    if (m_fields[0]->text() != m_fields[1]->text()) {
        refuse(tr("Password do not match"), m_fields[0], m_fields);
        return;
    }
    if (m_fields[0]->text().isEmpty()) {
        refuse(tr("Password cannot be blank"), m_fields[0], m_fields);
        return;
    }
    accept();
}

// ---- TfrmChangePassword ----------------------------------------------------------------------------

TfrmChangePassword::TfrmChangePassword(QWidget* parent) : AdminDialog(parent)
{
    setObjectName(QStringLiteral("frmChangePassword"));
    setWindowTitle(tr("Change Password"));
    m_title->setObjectName(QStringLiteral("lblTitle"));
    addField(tr("Old Password"), QStringLiteral("txtOldPassword"), true);
    addField(tr("New Password"), QStringLiteral("txtNewPassword"), true);
    addField(tr("Confirm New Password"), QStringLiteral("txtConfirmPassword"), true);
    finishLayout(tr("Ok"), tr("Cancel"));
}

bool TfrmChangePassword::Execute(const OldPassword& oldPassword)
{
    // The object is owned by the caller, and only this pointer is kept. It is reset after exec()
    // returns, so a click on accept outside Execute is refused as an incorrect old password.
    m_oldPassword = &oldPassword;
    m_title->setText(tr("Enter Password Details"));
    clearFields();
    const bool accepted = exec() == QDialog::Accepted;
    m_oldPassword = nullptr;
    return accepted;
}

void TfrmChangePassword::enter(const QString& oldPassword, const QString& password, const QString& confirmation)
{
    m_fields[0]->setText(oldPassword);
    m_fields[1]->setText(password);
    m_fields[2]->setText(confirmation);
}

QString TfrmChangePassword::newPassword() const
{
    return m_fields[1]->text();
}

void TfrmChangePassword::acceptClicked()
{
    // Only the old-password field is cleared here; the new and confirmation texts stay.
    if (!m_oldPassword || !m_oldPassword->matches(m_fields[0]->text())) {
        refuse(tr("Old password incorrect"), m_fields[0], {m_fields[0]});
        return;
    }
    // Blank is checked before the match here, the reverse of TfrmAddPassword. A blank new password
    // clears nothing, while a mismatch clears the new and confirmation fields.
    if (m_fields[1]->text().isEmpty()) {
        refuse(tr("Password cannot be blank"), m_fields[1], {});
        return;
    }
    if (m_fields[1]->text() != m_fields[2]->text()) {
        refuse(tr("Password do not match"), m_fields[1], {m_fields[1], m_fields[2]});
        return;
    }
    accept();
}

// ---- TfrmAddEditMailRecipient ----------------------------------------------------------------------

TfrmAddEditMailRecipient::TfrmAddEditMailRecipient(QWidget* parent) : AdminDialog(parent)
{
    setObjectName(QStringLiteral("frmAddEditMailRecipient"));
    setWindowTitle(tr("e-mail"));
    m_title->setObjectName(QStringLiteral("lblText"));
    // The field has an empty label; the question is shown in the title label instead.
    addField(QString(), QStringLiteral("txtText"), false);
    finishLayout(tr("Ok"), tr("Cancel"));
}

bool TfrmAddEditMailRecipient::Execute(const QString& question, const QString& text)
{
    m_title->setText(question);
    // The fields are not cleared here, so the field opens with the given text, and editing a
    // recipient starts from its current value.
    m_fields[0]->setText(text);
    m_fields[0]->setFocus();
    return exec() == QDialog::Accepted;
}

void TfrmAddEditMailRecipient::enter(const QString& text)
{
    m_fields[0]->setText(text);
}

QString TfrmAddEditMailRecipient::text() const
{
    return m_fields[0]->text();
}
