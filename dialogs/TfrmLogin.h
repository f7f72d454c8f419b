#pragma once

#include <QDialog>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class TfrmInfo;

// The login dialog: user name and password (shown as asterisks), Login and Cancel. It is never answered
// by VIDORA_DIALOG_ANSWER; tests answer it from shown(), which comes each time the dialog is on screen.
class TfrmLogin : public QDialog
{
    Q_OBJECT

Q_SIGNALS:
    // Each time the dialog is on screen, from its own event loop (tests fill and answer it from here).
    void shown();

public:
    struct Account
    {
        QString userName;
        QString password;
    };

    // `info` shows "You must enter a Username".
    explicit TfrmLogin(TfrmInfo* info, QWidget* parent = nullptr);

    // Shows the dialog modally with both fields empty and the given title; true when closed with Login.
    bool Execute(const QString& title);

    QString userName() const;
    QString password() const;

    // The two test accounts filled in by a Ctrl-click on the "User Name" or "Password" label. They come
    // from the settings file; an empty account makes the Ctrl-click do nothing.
    void setTestAccounts(const Account& first, const Account& second);

    void enterCredentials(const QString& userName, const QString& password);
    void pressLogin() { mmcmdLoginClick(); }
    void pressCancel() { reject(); }

    QLineEdit* txtUsername() const { return m_txtUsername; }
    QLineEdit* txtPassword() const { return m_txtPassword; }
    QLabel* lblTitle() const { return m_lblTitle; }
    QLabel* lblUsername() const { return m_lblUsername; }
    QLabel* lblPassword() const { return m_lblPassword; }
    QPushButton* mmcmdLogin() const { return m_mmcmdLogin; }
    QPushButton* mmcmdCancel() const { return m_mmcmdCancel; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void mmcmdLoginClick();
    void useTestAccount(int index);

    TfrmInfo* m_info;
    QLabel* m_lblTitle = nullptr;
    QLabel* m_lblUsername = nullptr;
    QLabel* m_lblPassword = nullptr;
    QLineEdit* m_txtUsername = nullptr;
    QLineEdit* m_txtPassword = nullptr;
    QPushButton* m_mmcmdLogin = nullptr;
    QPushButton* m_mmcmdCancel = nullptr;
    std::array<Account, 2> m_testAccounts{};
};
