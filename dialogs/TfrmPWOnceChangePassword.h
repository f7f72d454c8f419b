#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The one-time password change asked for by the unit at login: a new password typed twice. Like the
// login dialog it is never answered by VIDORA_DIALOG_ANSWER; tests answer it from shown().
class TfrmPWOnceChangePassword : public QDialog
{
    Q_OBJECT

Q_SIGNALS:
    // Each time the dialog is on screen, from its own event loop (tests fill and answer it from here).
    void shown();

public:
    explicit TfrmPWOnceChangePassword(QWidget* parent = nullptr);

    // Shows the dialog modally with both fields empty and `title` in its title label; true when a new
    // password was accepted.
    bool Execute(const QString& title);
    QString newPassword() const;

    void enterPasswords(const QString& password, const QString& confirmation);
    void pressChange() { mmcmdChangeClick(); }
    void pressCancel() { reject(); }

    QLabel* lblChangingPassword() const { return m_lblChangingPassword; }
    QLineEdit* txtNewPassword() const { return m_txtNewPassword; }
    QLineEdit* txtConfirmPassword() const { return m_txtConfirmPassword; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void mmcmdChangeClick();
    void refuse(const QString& reason);

    QLabel* m_lblChangingPassword = nullptr;
    QLineEdit* m_txtNewPassword = nullptr;
    QLineEdit* m_txtConfirmPassword = nullptr;
    QPushButton* m_mmcmdChange = nullptr;
    QPushButton* m_mmcmdCancel = nullptr;
};
