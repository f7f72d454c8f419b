/*
 * A login form whose Login path goes through mmcmdLoginClick(), whether it comes from the button,
 * from Enter in the password field or from pressLogin(). That method refuses an empty user name
 * through the info dialog and otherwise accepts. Execute() clears both fields before exec(), so
 * credentials can only be filled in once the dialog is up, which the shown() signal from a
 * zero-delay timer allows. A Ctrl-click on a field label is caught by the event filter and fills
 * in and submits one of two configured test accounts.
 */
#include "dialogs/TfrmLogin.h"

#include "dialogs/TfrmInfo.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TfrmLogin::TfrmLogin(TfrmInfo* info, QWidget* parent) : QDialog(parent), m_info(info)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(tr("Login"));
    setModal(true);
    m_lblTitle = new QLabel(tr("Please login..."), this);
    m_lblTitle->setObjectName(QStringLiteral("lblTitle"));
    m_lblUsername = new QLabel(tr("User Name"), this);
    m_lblPassword = new QLabel(tr("Password"), this);
    m_txtUsername = new QLineEdit(this);
    m_txtUsername->setObjectName(QStringLiteral("txtUsername"));
    m_txtUsername->setAccessibleName(tr("User Name"));
    m_lblUsername->setBuddy(m_txtUsername);
    m_txtPassword = new QLineEdit(this);
    m_txtPassword->setObjectName(QStringLiteral("txtPassword"));
    m_txtPassword->setEchoMode(QLineEdit::Password);
    m_txtPassword->setAccessibleName(tr("Password"));
    m_lblPassword->setBuddy(m_txtPassword);
    m_mmcmdLogin = new QPushButton(tr("Login"), this);
    m_mmcmdLogin->setObjectName(QStringLiteral("mmcmdLogin"));
    m_mmcmdCancel = new QPushButton(tr("Cancel"), this);
    m_mmcmdCancel->setObjectName(QStringLiteral("mmcmdCancel"));
    // Enter is handled by the fields themselves, so no button may be the dialog's default.
    for (QPushButton* b : {m_mmcmdLogin, m_mmcmdCancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto* fields = new QGridLayout;
    fields->addWidget(m_lblUsername, 0, 0);
    fields->addWidget(m_txtUsername, 0, 1);
    fields->addWidget(m_lblPassword, 1, 0);
    fields->addWidget(m_txtPassword, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_mmcmdLogin);
    buttons->addWidget(m_mmcmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_lblTitle);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    // Enter in the user name field moves on to the password field, and Enter there submits.
    connect(m_txtUsername, &QLineEdit::returnPressed, m_txtPassword, [this] { m_txtPassword->setFocus(); });
    connect(m_txtPassword, &QLineEdit::returnPressed, this, &TfrmLogin::mmcmdLoginClick);
    connect(m_mmcmdLogin, &QPushButton::clicked, this, &TfrmLogin::mmcmdLoginClick);
    connect(m_mmcmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Ctrl-clicks on either label reach eventFilter() through these filters.
    m_lblUsername->installEventFilter(this);
    m_lblPassword->installEventFilter(this);
}

bool TfrmLogin::Execute(const QString& title)
{
    m_lblTitle->setText(title);
    // Both fields are cleared on every run, so credentials from a previous login never carry over.
    m_txtUsername->clear();
    m_txtPassword->clear();
    m_txtUsername->setFocus();
    return exec() == QDialog::Accepted;
}

void TfrmLogin::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Focus is set again now that the dialog is actually visible.
    m_txtUsername->setFocus();
    // Once the dialog's own event loop runs, so that whoever answers it (tests) may close it from there.
    QTimer::singleShot(0, this, [this] {
        // If the dialog was already closed when the timer fires, no signal is sent.
        if (isVisible())
            Q_EMIT shown();
    });
}

QString TfrmLogin::userName() const
{
    return m_txtUsername->text();
}

QString TfrmLogin::password() const
{
    return m_txtPassword->text();
}

void TfrmLogin::setTestAccounts(const Account& first, const Account& second)
{
    m_testAccounts = {first, second};
}

void TfrmLogin::enterCredentials(const QString& userName, const QString& password)
{
    m_txtUsername->setText(userName);
    m_txtPassword->setText(password);
}

void TfrmLogin::mmcmdLoginClick()
{
    // An empty user name keeps the dialog open, but an empty password is allowed.
    if (m_txtUsername->text().isEmpty()) {
        // Without an info dialog the refusal is silent, yet focus still returns to the user name.
        if (m_info)
            m_info->ShowMessage(tr("You must enter a Username"));
        m_txtUsername->setFocus();
        return;
    }
    accept();
}

void TfrmLogin::useTestAccount(int index)
{
    // index is 0 or 1 from eventFilter(), matching the two slots of the array.
    const Account& account = m_testAccounts[size_t(index)];
    // No built-in accounts: without configured ones the shortcut does nothing.
    if (account.userName.isEmpty())
        return;
    // The account is filled in and then submitted through the same check as the Login button.
    enterCredentials(account.userName, account.password);
    mmcmdLoginClick();
}

bool TfrmLogin::eventFilter(QObject* watched, QEvent* event)
{
    // Acts on release, so a full click is needed before an account is used.
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && mouse->modifiers().testFlag(Qt::ControlModifier)) {
            if (watched == m_lblUsername)
                useTestAccount(0);
            else if (watched == m_lblPassword)
                useTestAccount(1);
        }
    }
    // The event is passed on rather than consumed, so the label still receives it.
    return QDialog::eventFilter(watched, event);
}
