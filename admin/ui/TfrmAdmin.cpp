/*
 * Builds the System Setup window around an AdminSession: five tabs, the small dialogs it asks its
 * questions through, and the wiring from the session's signals to them. The Password page shows
 * the session's user list as a table, redrawn on every usersChanged, and passes clicks, adds,
 * deletes and password changes to the session. The session's busy state disables that page's
 * buttons. Page changes go through PageControl1Changing, which asks before leaving a page with
 * unsaved changes and snaps back on refusal; m_currentPage tracks the page actually shown. The
 * owner object supplies the on-top flag, the relay caption and the address text.
 */
#include "admin/ui/TfrmAdmin.h"

#include "admin/AdminRules.h"
#include "admin/AdminSession.h"
#include "admin/ui/AdminCamerasPage.h"
#include "admin/ui/AdminDialogs.h"
#include "admin/ui/AdminWidgets.h"
#include "diagnostics/DebugLog.h"
#include "dialogs/TfrmInfo.h"
#include "dialogs/TfrmLongInfo.h"
#include "dialogs/TfrmYesNo.h"
#include "dialogs/WindowAccessibility.h"
#include "session/SessionState.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using AdminWidgets::Button;
using AdminWidgets::Field;
using AdminWidgets::Trace;
using Diagnostics::General;

namespace {

// The own-password dialog's check, against the session's password.
class SessionOldPassword final : public TfrmChangePassword::OldPassword
{
public:
    // Only a reference is kept, so an instance must not outlive the AdminSession.
    // ownPasswordOffered passes a temporary that lives until its Execute call returns.
    explicit SessionOldPassword(const AdminSession& admin) : m_admin(admin) {}
    bool matches(const QString& typed) const override { return m_admin.isOwnPassword(typed); }

private:
    const AdminSession& m_admin;
};

} // namespace

TfrmAdmin::TfrmAdmin(AdminSession& admin, std::unique_ptr<Owner> owner, const QString& networkAdminProgram,
                     QWidget* parent)
    : QWidget(parent, Qt::Window), m_admin(admin), m_owner(std::move(owner)), m_networkAdminProgram(networkAdminProgram)
{
    setObjectName(QStringLiteral("frmAdmin"));
    setWindowTitle(tr("System Setup"));
    WindowAccessibility::Install();
    // Each dialog is parented to the window, so Qt deletes it with the window. One instance of
    // each kind is reused for every question.
    m_frmNewUser = new TfrmNewUser(this);
    m_frmAddPassword = new TfrmAddPassword(this);
    m_frmChangePassword = new TfrmChangePassword(this);
    m_frmRecipient = new TfrmAddEditMailRecipient(this);
    m_frmInfo = new TfrmInfo(this);
    m_frmLongInfo = new TfrmLongInfo(this);
    m_frmYesNo = new TfrmYesNo(this);
    // Names of their own: the main window has dialogs of the same kinds.
    m_frmInfo->setObjectName(QStringLiteral("frmAdminInfo"));
    m_frmLongInfo->setObjectName(QStringLiteral("frmAdminLongInfo"));
    m_frmYesNo->setObjectName(QStringLiteral("frmAdminYesNo"));

    m_pageControl = new QTabWidget(this);
    m_pageControl->setObjectName(QStringLiteral("PageControl1"));
    m_tabPassword = buildPasswordPage();
    m_tabEmail = buildEmailPage();
    m_tabDialUp = buildDialUpPage();
    m_tabSysOp1 = buildSystemPage();
    m_tabCameraSetup = new AdminCamerasPage(m_admin, this);
    connect(m_tabCameraSetup, &AdminCamerasPage::setClicked, this, &TfrmAdmin::cmdCameraSetClick);
    connect(m_tabCameraSetup, &AdminCamerasPage::closeClicked, this, &TfrmAdmin::cmdCameraCloseClick);
    m_pageControl->addTab(m_tabPassword, tr("Password"));
    m_pageControl->addTab(m_tabEmail, tr("e-mail"));
    m_pageControl->addTab(m_tabDialUp, tr("Dial-Up"));
    m_pageControl->addTab(m_tabSysOp1, tr("System"));
    m_pageControl->addTab(m_tabCameraSetup, tr("Cameras"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pageControl);
    // A page change the operator refuses returns to the page left.
    connect(m_pageControl, &QTabWidget::currentChanged, this, &TfrmAdmin::PageControl1Changing);

    connect(&m_admin, &AdminSession::info, m_frmInfo, &TfrmInfo::ShowMessage);
    // QStringList::value returns an empty string past the end, so a reply with fewer than four
    // lines leaves the rest of the dialog blank.
    connect(&m_admin, &AdminSession::longInfo, this, [this](const QStringList& lines) {
        m_frmLongInfo->ShowMessage(lines.value(0), lines.value(1), lines.value(2), lines.value(3));
    });
    connect(&m_admin, &AdminSession::showWindow, this, [this] {
        // Topmost like the main window when that is "Always On Top".
        const bool onTop = m_owner->onTop();
        // Changing a window flag in Qt hides a visible window, so the window is shown again if it
        // was shown before.
        if (onTop != bool(windowFlags() & Qt::WindowStaysOnTopHint)) {
            const bool shown = isVisible();
            setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
            if (shown)
                show();
        }
        // showForSession runs only for a hidden window. A Setup click while the window is open
        // keeps its current page and state, and only raises and activates it.
        if (!isVisible())
            showForSession();
        raise();
        activateWindow();
    });
    connect(&m_admin, &AdminSession::ownPasswordOffered, this, &TfrmAdmin::ownPasswordOffered);
    connect(&m_admin, &AdminSession::busyChanged, this, &TfrmAdmin::setBusy);
    connect(&m_admin, &AdminSession::usersChanged, this, &TfrmAdmin::rebuildList);
    connect(&m_admin, &AdminSession::emailReceived, this,
            [this](int, const Messages::EmailReply& reply) { applyEmailReply(reply); });
    connect(&m_admin, &AdminSession::emailChangeReplied, this,
            [this](int, quint32 result) { emailChangeReplied(result); });
    resize(860, 520);
}

TfrmAdmin::~TfrmAdmin() = default;

// ---- Password --------------------------------------------------------------------------------------

QWidget* TfrmAdmin::buildPasswordPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tabPassword"));
    // Column 0 is the user name. Column c is realm c - 1: column 1 is realm 0.
    m_listView = new QTableWidget(0, 1 + AdminRules::RealmCount, page);
    m_listView->setObjectName(QStringLiteral("ListView1"));
    m_listView->setHorizontalHeaderLabels(QStringList{tr("User")} + AdminRules::RealmCaptions());
    m_listView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_listView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_listView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listView->verticalHeader()->hide();
    for (int c = 0; c <= AdminRules::RealmCount; ++c)
        m_listView->setColumnWidth(c, AdminRules::ColumnWidth);
    connect(m_listView, &QTableWidget::cellClicked, this, [this](int row, int column) {
        // Clicks on the name column change nothing. A realm click goes to the session, whose
        // usersChanged then redraws the whole table.
        if (column >= 1)
            m_admin.toggle(row, column - 1);
    });
    m_lblPleaseWait = new QLabel(tr("Please Wait..."), page);
    m_lblPleaseWait->setObjectName(QStringLiteral("lblPleaseWait"));
    m_lblPleaseWait->hide();

    auto* buttons = new QHBoxLayout;
    const auto add = [&](const QString& text, const char* name, auto handler) {
        QPushButton* b = Button(text, QLatin1String(name), page);
        connect(b, &QPushButton::clicked, this, handler);
        buttons->addWidget(b);
        // Every button made here, the hidden Refresh List included, is listed for setBusy to
        // enable and disable together.
        m_passwordButtons << b;
        return b;
    };
    add(tr("Add User"), "cmdAddUser", &TfrmAdmin::cmdAddUserClick);
    add(tr("Delete User"), "cmdDeleteUser", &TfrmAdmin::cmdDeleteUserClick);
    add(tr("Change Password"), "cmdChangePassword", &TfrmAdmin::cmdChangePasswordClick);
    add(tr("Remove Password"), "cmdClearPassword", &TfrmAdmin::cmdClearPasswordClick);
    buttons->addStretch();
    add(tr("Save"), "cmdSaveChanges", [this] { m_admin.saveChanges(); });
    // Abandon reloads the list from the unit, which drops every local toggle not yet saved.
    add(tr("Abandon"), "cmdAbandonChanges", [this] { m_admin.refresh(); });
    add(tr("Close"), "cmdClose", &TfrmAdmin::cmdCloseClick);
    QPushButton* refresh = add(tr("Refresh List"), "cmdRefreshList", [this] { m_admin.refresh(); });
    refresh->hide();

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_listView);
    layout->addWidget(m_lblPleaseWait);
    layout->addLayout(buttons);
    return page;
}

void TfrmAdmin::rebuildList()
{
    const SessionState& facts = m_admin.facts();
    const auto& users = m_admin.users();
    // The selection is kept by row index, not by name. After a delete, the same index selects the
    // user that followed, and an index past the new end selects nothing.
    const int keep = selectedRow();
    // setItem replaces the previous items, so each row is rebuilt from the session's list with
    // fresh cells.
    m_listView->setRowCount(int(users.size()));
    const std::array<bool, 12> available = m_admin.availableRealms();
    for (int row = 0; row < users.size(); ++row) {
        auto* name = new QTableWidgetItem(users[row].name);
        name->setToolTip(users[row].name);
        m_listView->setItem(row, 0, name);
        for (int r = 0; r < AdminRules::RealmCount; ++r) {
            m_listView->setItem(row, r + 1, RightsCell(available[size_t(r)], users[row].words[size_t(r)]));
        }
    }
    for (int r = 0; r < AdminRules::RealmCount; ++r) {
        // A realm column is hidden when its realm is past the session's realm count, or when it is
        // the Text realm and the unit has no POS text. With a realm count of 6, columns 7 and up
        // are hidden.
        const bool hidden = r >= m_admin.realmCount() || (r == AdminRules::Text && !facts.posTextAvailable);
        m_listView->setColumnHidden(r + 1, hidden);
    }
    if (keep >= 0 && keep < users.size())
        m_listView->selectRow(keep);
}

QTableWidgetItem* TfrmAdmin::RightsCell(bool shown, quint32 word)
{
    auto* cell = new QTableWidgetItem;
    if (shown) {
        // Only a word of exactly 1 counts as granted: 0 or 2 both show the cross. A realm the unit
        // lacks gets an empty cell, but the raw word is still stored under UserRole.
        const bool granted = word == 1;
        cell->setText(granted ? QStringLiteral("\u2714") : QStringLiteral("\u2716"));
        // The marks' own names ("heavy check mark") say nothing of the right.
        cell->setData(Qt::AccessibleTextRole, granted ? tr("granted") : tr("not granted"));
    }
    cell->setTextAlignment(Qt::AlignCenter);
    cell->setData(Qt::UserRole, word);
    return cell;
}

void TfrmAdmin::setBusy(bool busy, const QString& waitText)
{
    for (QPushButton* b : std::as_const(m_passwordButtons))
        b->setEnabled(!busy);
    // The label keeps its last text while hidden: a screen reader lists hidden labels too, and an empty one
    // has no name.
    if (!waitText.isEmpty())
        m_lblPleaseWait->setText(waitText);
    // The label appears only while busy with a text. A busy state with an empty text disables the
    // buttons and shows no label.
    m_lblPleaseWait->setVisible(busy && !waitText.isEmpty());
}

int TfrmAdmin::selectedRow() const
{
    const QList<QTableWidgetItem*> items = m_listView->selectedItems();
    // With row selection and single-select, every selected item belongs to the one chosen row.
    // With no selection the result is -1.
    return items.isEmpty() ? -1 : items.front()->row();
}

void TfrmAdmin::cmdAddUserClick()
{
    // The current names go to the dialog for its duplicate check.
    QStringList names;
    for (const AdminSession::User& u : m_admin.users())
        names << u.name;
    if (!m_frmNewUser->Execute(names))
        return;
    m_admin.addUser(m_frmNewUser->userName(), m_frmNewUser->password(), m_frmNewUser->administrator());
    m_frmNewUser->enter({}, {}, {}, false); // the password in clear does not stay behind
}

void TfrmAdmin::cmdDeleteUserClick()
{
    Trace("cmdDeleteUserClick");
    const int row = selectedRow();
    // An empty refusal is taken to mean that row indexes a real user, which users()[row] below
    // relies on.
    const QStringList refusal = m_admin.deleteRefusal(row);
    // A single line uses the one-line dialog, and two to four lines use the four-line dialog.
    // Lines past the fourth are not shown.
    if (refusal.size() == 1) {
        m_frmInfo->ShowMessage(refusal.front());
        return;
    }
    if (!refusal.isEmpty()) {
        m_frmLongInfo->ShowMessage(refusal.value(0), refusal.value(1), refusal.value(2), refusal.value(3));
        return;
    }
    if (m_frmYesNo->Ask(tr("Remove user : ") + m_admin.users()[row].name))
        m_admin.deleteUser(row);
}

void TfrmAdmin::cmdChangePasswordClick()
{
    Trace("cmdChangePasswordClick");
    const int row = selectedRow();
    if (row < 0) {
        m_frmInfo->ShowMessage(tr("You must select a user"));
        return;
    }
    const AdminSession::User& user = m_admin.users()[row];
    // The force-change box starts checked when the user's PwOnce word is 1. It can be changed only
    // when the Pwd word is 1.
    if (!m_frmAddPassword->Execute(user.name, user.words[AdminRules::PwOnce] == 1, user.words[AdminRules::Pwd] == 1))
        return;
    const bool force = m_frmAddPassword->chkForceChange()->isChecked();
    // The password is copied out before the dialog's fields are wiped, so the clear text does not
    // stay in the dialog.
    const QString password = m_frmAddPassword->password();
    m_frmAddPassword->enter({}, {});
    m_admin.changePassword(row, password, force);
}

void TfrmAdmin::cmdClearPasswordClick()
{
    Trace("cmdClearPasswordClick");
    const int row = selectedRow();
    if (row < 0) {
        m_frmInfo->ShowMessage(tr("You must select a user"));
        return;
    }
    if (m_frmYesNo->Ask(tr("Remove password for user : ") + m_admin.users()[row].name))
        m_admin.changePassword(row, QString(), false);
}

void TfrmAdmin::ownPasswordOffered()
{
    if (!m_frmYesNo->Ask(tr("Change your Password?"), tr("Setup"))) {
        WriteDebugLine(General, QStringLiteral("own password change abandoned"));
        return;
    }
    // The temporary check object lives until Execute returns, which covers every acceptClicked it
    // answers.
    if (!m_frmChangePassword->Execute(SessionOldPassword(m_admin))) {
        WriteDebugLine(General, QStringLiteral("own password change abandoned ... changes ignored"));
        return;
    }
    const QString password = m_frmChangePassword->newPassword();
    m_frmChangePassword->enter({}, {}, {});
    m_admin.changeOwnPassword(password);
}

bool TfrmAdmin::mayLeavePasswordPage()
{
    // A yes discards the pending rights by reloading the list from the unit; a no keeps the
    // Password page.
    if (!m_admin.anyPending())
        return true;
    if (!m_frmYesNo->Ask(tr("Abandon password changes?")))
        return false;
    m_admin.refresh();
    return true;
}

// `changed` is captured by reference in the Close handler, so it must be a member that outlives
// the buttons, as m_dialUpChanged is.
QHBoxLayout* TfrmAdmin::saveAbandonClose(QWidget* page, const QString& name, void (TfrmAdmin::*save)(),
                                         const bool& changed, const QString& question)
{
    QPushButton* saveButton = Button(tr("Save"), QStringLiteral("cmd%1Save").arg(name), page);
    QPushButton* abandon = Button(tr("Abandon"), QStringLiteral("cmd%1Abandon").arg(name), page);
    QPushButton* close = Button(tr("Close"), QStringLiteral("cmd%1Close").arg(name), page);
    connect(saveButton, &QPushButton::clicked, this, save);
    connect(abandon, &QPushButton::clicked, this, [this] {
        WriteDebugLine(Diagnostics::Messages, QStringLiteral("Abandon changes - Request data again"));
        // Abandon asks the unit for the e-mail record again through sendEmailRequest. It does not
        // clear `changed` itself.
        m_admin.sendEmailRequest();
    });
    connect(close, &QPushButton::clicked, this, [this, &changed, question] {
        // The question is asked only while `changed` is set. A yes hides the window and leaves the
        // flag as it was.
        if (changed && !m_frmYesNo->Ask(question))
            return;
        hideWindow();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(abandon);
    buttons->addWidget(close);
    return buttons;
}

bool TfrmAdmin::mayAbandon(bool& changed, const QString& question)
{
    if (!changed)
        return true;
    if (!m_frmYesNo->Ask(question))
        return false;
    // The page's record is asked for again when it is next shown.
    WriteDebugLine(Diagnostics::Messages, QStringLiteral("Abandon changes - Request data again"));
    // Clearing the flag here keeps the next page change or close from asking again.
    changed = false;
    return true;
}

void TfrmAdmin::cmdCloseClick()
{
    // Only pending password changes are asked about here, unlike closeEvent, which also asks about
    // e-mail changes.
    if (m_admin.anyPending() && !m_frmYesNo->Ask(tr("Abandon password changes?")))
        return;
    m_admin.cancelWaits();
    hideWindow();
}

void TfrmAdmin::closeEvent(QCloseEvent* event)
{
    // Pending rights are asked about first, then e-mail changes. A no to either ignores the event
    // and keeps the window open, with its waits still running.
    if (m_admin.anyPending() && !m_frmYesNo->Ask(tr("Abandon changes?"))) {
        event->ignore();
        return;
    }
    if (m_emailChanged && !m_frmYesNo->Ask(tr("Abandon e-mail changes?"))) {
        event->ignore();
        return;
    }
    m_admin.cancelWaits();
    Q_EMIT closedOrHidden();
    event->accept();
}

void TfrmAdmin::hideWindow()
{
    Q_EMIT closedOrHidden();
    // hide() does not send a close event, so closeEvent's questions and cancelWaits are not run on
    // this path. Callers that need them do them first.
    hide();
}

// ---- Showing and changing pages ---------------------------------------------------------------------

void TfrmAdmin::showForSession()
{
    const SessionState& facts = m_admin.facts();
    // Which of the e-mail, Dial-Up and System tabs show depends on the unit's identity code and
    // the MCI right. Password and Cameras show regardless.
    const AdminRules::Pages pages = AdminRules::PagesFor(facts.identityCode, facts.hasRight(SessionState::MCI));
    // Signals are blocked so that going back to the Password tab does not run
    // PageControl1Changing's questions and requests. m_currentPage is set by hand to match.
    m_pageControl->blockSignals(true);
    m_pageControl->setCurrentIndex(0);
    m_currentPage = 0;
    m_pageControl->blockSignals(false);
    m_pageControl->setTabVisible(1, pages.email);
    m_pageControl->setTabVisible(2, pages.dialUp);
    m_pageControl->setTabVisible(3, pages.system);
    m_pageControl->setTabVisible(4, true);
    m_emailLoading = true;
    // The e-mail record is requested only when its page is offered.
    if (pages.email)
        m_admin.sendEmailRequest();
    m_txtRemoteRelayCaption->setText(QString::fromLatin1(m_owner->relayCaption()));
    // The relay caption's label, field and Set button appear only when the unit has a relay.
    for (QWidget* w : std::as_const(m_relayControls))
        w->setVisible(facts.relayAvailable);
    m_txtRemotePortNumber->setText(QString::number(facts.unitPort));
    if (pages.system)
        m_txtSystemName->setText(facts.machineName);
    setPeriodGrids(facts.cameraCount, facts.posTextAvailable && facts.hasRight(SessionState::Text));
    show();
}

void TfrmAdmin::PageControl1Changing(int index)
{
    const int left = m_currentPage;
    // currentChanged fires after the tab has already changed, so `left` is the page being left and
    // `index` the one now shown.
    if (index == left)
        return;
    bool allowed = true;
    // Only the Password, e-mail and Dial-Up pages ask before being left; leaving System or Cameras
    // is always allowed. For example, leaving Dial-Up with changes and answering No returns to
    // Dial-Up.
    if (left == 0)
        allowed = mayLeavePasswordPage();
    else if (left == 1)
        allowed = mayAbandon(m_emailChanged, tr("Abandon e-mail changes?"));
    else if (left == 2)
        allowed = mayAbandon(m_dialUpChanged, tr("Abandon dial-up changes?"));
    if (!allowed) {
        // Setting the index back with signals blocked keeps this handler from running again for
        // the snap-back.
        m_pageControl->blockSignals(true);
        m_pageControl->setCurrentIndex(left);
        m_pageControl->blockSignals(false);
        return;
    }
    m_currentPage = index;
    m_emailLoading = true;
    // Entering the e-mail page always starts on its first sub-page with a fresh request. Every
    // allowed change sets m_emailLoading, whichever page is entered.
    if (index == 1) {
        m_emailPages->setCurrentIndex(0);
        WriteDebugLine(Diagnostics::Messages, QStringLiteral("Sending Email Request "));
        m_admin.sendEmailRequest();
    }
    const SessionState& facts = m_admin.facts();
    bool networkSupport = false;
    // The Remote Network Support row shows only on the System page, for identity codes of 10 and
    // up, when the configured program is an existing executable file. Any other page change hides
    // it again.
    if (facts.identityCode >= 10 && index == 3 && !m_networkAdminProgram.isEmpty()) {
        const QFileInfo program(m_networkAdminProgram);
        networkSupport = program.isFile() && program.isExecutable();
    }
    m_lblRemoteNetworkSupport->setVisible(networkSupport);
    m_cmdRemoteNetworkSupport->setVisible(networkSupport);
    if (index == 4)
        m_tabCameraSetup->showTitles(facts.titles, facts.cameraCount);
}

// ---- Dial-Up ---------------------------------------------------------------------------------------

QWidget* TfrmAdmin::buildDialUpPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tabDialUp"));
    m_chkDialUpEnabled = new QCheckBox(tr("Dial up enabled"), page);
    m_chkDialUpEnabled->setObjectName(QStringLiteral("chkDialUpEnabled"));
    // The logon field takes up to 79 characters; the other text fields take up to 39.
    m_txtLocalNumber = Field(QStringLiteral("txtLocalNumber"), 39, page);
    m_txtModemInitString = Field(QStringLiteral("txtModemInitString"), 39, page);
    m_txtISPNumber = Field(QStringLiteral("txtISPNumber"), 39, page);
    m_txtISPLogon = Field(QStringLiteral("txtISPLogon"), 79, page);
    m_txtISPPassword = Field(QStringLiteral("txtISPPassword"), 39, page);
    m_txtISPPassword->setEchoMode(QLineEdit::Password);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Local Settings"), page), 0, 0);
    grid->addWidget(new QLabel(tr("Telephone"), page), 1, 0);
    grid->addWidget(m_txtLocalNumber, 1, 1);
    grid->addWidget(new QLabel(tr("Modem Initialisation String"), page), 2, 0);
    grid->addWidget(m_txtModemInitString, 2, 1);
    grid->addWidget(new QLabel(tr("ISP Settings"), page), 3, 0);
    grid->addWidget(new QLabel(tr("Telephone"), page), 4, 0);
    grid->addWidget(m_txtISPNumber, 4, 1);
    grid->addWidget(new QLabel(tr("Account Logon"), page), 5, 0);
    grid->addWidget(m_txtISPLogon, 5, 1);
    grid->addWidget(new QLabel(tr("Account Password"), page), 6, 0);
    grid->addWidget(m_txtISPPassword, 6, 1);
    m_dialUpControls = {m_txtLocalNumber, m_txtModemInitString, m_txtISPNumber, m_txtISPLogon, m_txtISPPassword};
    for (QLineEdit* f : {m_txtLocalNumber, m_txtModemInitString, m_txtISPNumber, m_txtISPLogon, m_txtISPPassword})
        connect(f, &QLineEdit::textEdited, this, &TfrmAdmin::SetDialUpDirty);
    // clicked is not emitted for setChecked, so only the operator's click marks the page changed
    // and saves at once.
    connect(m_chkDialUpEnabled, &QCheckBox::clicked, this, [this] {
        SetDialUpDirty();
        cmdDialUpSaveClick();
    });
    QHBoxLayout* buttons = saveAbandonClose(page, QStringLiteral("DialUp"), &TfrmAdmin::cmdDialUpSaveClick,
                                            m_dialUpChanged, tr("Abandon Dial-up changes?"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_chkDialUpEnabled);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);
    return page;
}

// ---- System ----------------------------------------------------------------------------------------

QWidget* TfrmAdmin::buildSystemPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tabSysOp1"));
    m_txtSystemName = Field(QStringLiteral("txtSystemName"), 30, page);
    // A maximum length of 0 leaves the port field without a limit.
    m_txtRemotePortNumber = Field(QStringLiteral("txtRemotePortNumber"), 0, page);
    m_txtRemoteRelayCaption = Field(QStringLiteral("txtRemoteRelayCaption"), 16, page);
    QPushButton* setName = Button(tr("Set"), QStringLiteral("mmcmdSendSystemName"), page);
    QPushButton* setPort = Button(tr("Set"), QStringLiteral("cmdSendRemotePortNumber"), page);
    QPushButton* setRelay = Button(tr("Set"), QStringLiteral("cmdSendRemoteRelayCaption"), page);
    m_lblRemoteNetworkSupport = new QLabel(tr("Remote Network Support"), page);
    m_lblRemoteNetworkSupport->setObjectName(QStringLiteral("lblRemoteNetworkSupport"));
    m_cmdRemoteNetworkSupport = Button(tr("Setup"), QStringLiteral("cmdRemoteNetworkSupport"), page);
    // These stay hidden until PageControl1Changing finds the network program on entering this
    // page.
    m_lblRemoteNetworkSupport->hide();
    m_cmdRemoteNetworkSupport->hide();
    QPushButton* close = Button(tr("Close"), QStringLiteral("cmdSystemClose"), page);
    auto* relayLabel = new QLabel(tr("Remote Relay Caption"), page);
    m_relayControls = {relayLabel, m_txtRemoteRelayCaption, setRelay};

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Remote Machine Name"), page), 0, 0);
    grid->addWidget(m_txtSystemName, 0, 1);
    grid->addWidget(setName, 0, 2);
    grid->addWidget(new QLabel(tr("Remote Machine Port"), page), 1, 0);
    grid->addWidget(m_txtRemotePortNumber, 1, 1);
    grid->addWidget(setPort, 1, 2);
    grid->addWidget(new QLabel(tr("Note: Changes to this settings will not"), page), 2, 1);
    grid->addWidget(new QLabel(tr("take effect until the unit it restarted"), page), 3, 1);
    grid->addWidget(relayLabel, 4, 0);
    grid->addWidget(m_txtRemoteRelayCaption, 4, 1);
    grid->addWidget(setRelay, 4, 2);
    grid->addWidget(m_lblRemoteNetworkSupport, 5, 0);
    grid->addWidget(m_cmdRemoteNetworkSupport, 5, 2);

    connect(setName, &QPushButton::clicked, this,
            [this] { sendSystemSetting(AdminRules::SystemNameCommand(m_txtSystemName->text())); });
    connect(setPort, &QPushButton::clicked, this,
            [this] { sendSystemSetting(AdminRules::PortCommand(m_txtRemotePortNumber->text())); });
    connect(setRelay, &QPushButton::clicked, this,
            [this] { sendSystemSetting(AdminRules::RelayCaptionCommand(m_txtRemoteRelayCaption->text())); });
    connect(m_cmdRemoteNetworkSupport, &QPushButton::clicked, this, &TfrmAdmin::cmdRemoteNetworkSupportClick);
    connect(close, &QPushButton::clicked, this, &TfrmAdmin::hideWindow);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);
    return page;
}

void TfrmAdmin::sendSystemSetting(const QString& line)
{
    // MCI is checked at each click as well as in choosing which pages to show. "Request sent" only
    // means the line went out; no reply is waited for.
    if (!m_admin.facts().hasRight(SessionState::MCI)) {
        m_frmInfo->ShowMessage(tr("You must have MCI access"));
        return;
    }
    m_admin.sendMci(line);
    m_frmInfo->ShowMessage(tr("Request sent"));
}

void TfrmAdmin::cmdRemoteNetworkSupportClick()
{
    // A program and an argument list: never through a shell, not waited for.
    if (m_networkAdminProgram.isEmpty())
        return;
    // The owner's address text is the program's only argument. The start's result is not checked.
    QProcess::startDetached(m_networkAdminProgram, {m_owner->addressText()});
}

// ---- Cameras ---------------------------------------------------------------------------------------

void TfrmAdmin::cmdCameraSetClick()
{
    if (!m_admin.facts().hasRight(SessionState::MCI)) {
        m_frmInfo->ShowMessage(tr("You must have MCI access"));
        return;
    }
    // Sending also clears the page's edit mask, so a Close after Set does not ask.
    m_tabCameraSetup->sendChangedTitles();
    m_frmInfo->ShowMessage(tr("Request sent"));
}

quint16 TfrmAdmin::changedTitles() const
{
    return m_tabCameraSetup->changedTitles();
}

void TfrmAdmin::cmdCameraCloseClick()
{
    // The question is asked only when at least one title was edited since the titles were last
    // shown or sent.
    if (m_tabCameraSetup->changedTitles() != 0 && !m_frmYesNo->Ask(tr("Abandon camera title changes?")))
        return;
    // The edits are forgotten even though the window only hides, so the next Close does not ask
    // again.
    m_tabCameraSetup->forgetChanges();
    hideWindow();
}
