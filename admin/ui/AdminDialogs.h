#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The Setup window's small modal dialogs. Like the login dialog they are never answered by
// VIDORA_DIALOG_ANSWER: a test answers one from shown(), which comes each time it is on screen. Their
// password fields are masked; Enter in a field moves to the next and in the last presses the accept button.
class AdminDialog : public QDialog
{
    Q_OBJECT

Q_SIGNALS:
    // Each time the dialog is on screen, from its own event loop (tests fill and answer it from here).
    void shown();

public:
    explicit AdminDialog(QWidget* parent = nullptr);
    QLabel* title() const { return m_title; }
    QPushButton* acceptButton() const { return m_accept; }
    QPushButton* cancelButton() const { return m_cancel; }
    // The first field after a refusal, or at opening.
    QLineEdit* firstField() const { return m_fields.value(0); }

protected:
    QLineEdit* addField(const QString& label, const QString& objectName, bool masked);
    void finishLayout(const QString& acceptText, const QString& cancelText, QWidget* extra = nullptr);
    void refuse(const QString& reason, QLineEdit* focus, const QList<QLineEdit*>& cleared);
    void showEvent(QShowEvent* event) override;
    virtual void acceptClicked() = 0;
    void clearFields();

    QLabel* m_title = nullptr;
    QList<QLineEdit*> m_fields;
    QPushButton* m_accept = nullptr;
    QPushButton* m_cancel = nullptr;

private:
    class QGridLayout* m_grid = nullptr;
};

// "Add New User".
class TfrmNewUser : public AdminDialog
{
    Q_OBJECT

public:
    explicit TfrmNewUser(QWidget* parent = nullptr);
    // The names already in the list: a new name may not equal one of them (without regard to case).
    bool Execute(const QStringList& existingNames);
    void enter(const QString& name, const QString& password, const QString& confirmation, bool administrator);

    QString userName() const;
    QString password() const;
    bool administrator() const;

private:
    void acceptClicked() override;
    QLineEdit* m_txtUsername = nullptr;
    QLineEdit* m_txtPassword = nullptr;
    QLineEdit* m_txtConfirmPassword = nullptr;
    QRadioButton* m_rdoDefaultUser = nullptr;
    QRadioButton* m_rdoAdminUser = nullptr;
    QStringList m_existing;
};

// "Password Setup": a user's new password and "Change At Next Login".
class TfrmAddPassword : public AdminDialog
{
    Q_OBJECT

public:
    explicit TfrmAddPassword(QWidget* parent = nullptr);
    bool Execute(const QString& userName, bool forceChange, bool forceChangeEnabled);
    void enter(const QString& password, const QString& confirmation);
    QString password() const;
    QCheckBox* chkForceChange() const { return m_chkForceChange; }

private:
    void acceptClicked() override;
    QCheckBox* m_chkForceChange = nullptr;
};

// "Change Password": the operator's own, checked against the old one.
class TfrmChangePassword : public AdminDialog
{
    Q_OBJECT

public:
    // Tells whether a typed old password is the session's.
    class OldPassword
    {
    public:
        virtual ~OldPassword() = default;
        virtual bool matches(const QString& typed) const = 0;
    };

    explicit TfrmChangePassword(QWidget* parent = nullptr);
    // `oldPassword` is asked only while the dialog is open.
    bool Execute(const OldPassword& oldPassword);
    void enter(const QString& oldPassword, const QString& password, const QString& confirmation);
    QString newPassword() const;

private:
    void acceptClicked() override;
    const OldPassword* m_oldPassword = nullptr;
};

// The recipient question: one text, nothing checked.
class TfrmAddEditMailRecipient : public AdminDialog
{
    Q_OBJECT

public:
    explicit TfrmAddEditMailRecipient(QWidget* parent = nullptr);
    bool Execute(const QString& question, const QString& text);
    void enter(const QString& text);
    QString text() const;

private:
    void acceptClicked() override { accept(); }
};
