#pragma once

#include "protocol/AdminMessages.h"

#include <QWidget>
#include <array>
#include <memory>
#include <optional>

class AdminCamerasPage;
class AdminSession;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QHBoxLayout;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTableWidgetItem;
class QTabWidget;
class TfrmAddEditMailRecipient;
class TfrmAddPassword;
class TfrmChangePassword;
class TfrmInfo;
class TfrmLongInfo;
class TfrmNewUser;
class TfrmYesNo;

// The Setup window ("System Setup"): the pages "Password" (users and their rights), "e-mail" with its
// Setup, Day, Night and Weekend sub-pages, "Dial-Up", "System" and "Cameras". It lives for the whole run
// and is shown and hidden; the work behind it is the AdminSession's.
class TfrmAdmin : public QWidget
{
    Q_OBJECT

Q_SIGNALS:
    // Closed or hidden: the main window takes "Always On Top" back when it has it.
    void closedOrHidden();

public:
    // What the window asks of the main window it belongs to.
    class Owner
    {
    public:
        virtual ~Owner() = default;
        virtual QString addressText() const = 0;     // the main window's address box
        virtual QByteArray relayCaption() const = 0; // last reported by the unit
        virtual bool onTop() const = 0;              // the main window's "Always On Top" is checked
    };

    // networkAdminProgram: the separate network administration program (a setting); empty when none.
    TfrmAdmin(AdminSession& admin, std::unique_ptr<Owner> owner, const QString& networkAdminProgram,
              QWidget* parent = nullptr);
    ~TfrmAdmin() override;

    // FormShow: the pages for this session, the e-mail request, the System fields.
    void showForSession();

    // One cell of the rights table: a mark for the eye and "granted" or "not granted" for a screen reader;
    // empty for a right the unit does not offer. The word itself is kept as the cell's user data.
    static QTableWidgetItem* RightsCell(bool shown, quint32 word);

    static constexpr int PeriodCount = 3; // Day, Night, Weekend
    enum Row
    {
        AlarmRow,
        ActivityRow,
        CameraFailRow,
        KeywordRow,
        RowCount
    };

    // The e-mail record the pages show (for the save), and filling them from a reply.
    std::optional<Messages::EmailSettings> emailRecord(bool fromEmailPage) const;
    void applyEmailReply(const Messages::EmailReply& reply);
    bool emailChanged() const { return m_emailChanged; }
    bool dialUpChanged() const { return m_dialUpChanged; }
    quint16 changedTitles() const;
    // Period grids: the cameras shown, and the keyword row.
    void setPeriodGrids(int cameraCount, bool keywordEvents);

    TfrmNewUser& newUserDialog() const { return *m_frmNewUser; }
    TfrmAddPassword& addPasswordDialog() const { return *m_frmAddPassword; }
    TfrmChangePassword& changePasswordDialog() const { return *m_frmChangePassword; }
    TfrmAddEditMailRecipient& recipientDialog() const { return *m_frmRecipient; }
    QTabWidget* pageControl() const { return m_pageControl; }
    QTableWidget* userList() const { return m_listView; }

    // The buttons' handlers, public for the window's tests.
    void cmdAddUserClick();
    void cmdDeleteUserClick();
    void cmdChangePasswordClick();
    void cmdClearPasswordClick();
    void cmdCloseClick();
    void cmdEmailSaveClick();
    void cmdDialUpSaveClick();
    void cmdCameraSetClick();
    void cmdCameraCloseClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* buildPasswordPage();
    QWidget* buildEmailPage();
    QWidget* buildPeriodPage(int period);
    QWidget* buildDialUpPage();
    QWidget* buildSystemPage();
    void rebuildList();
    void setBusy(bool busy, const QString& waitText);
    int selectedRow() const;
    void ownPasswordOffered();
    void SetEMailDirty();
    void SetDialUpDirty();
    void saveEmail(bool fromEmailPage);
    void emailChangeReplied(quint32 result);
    void PageControl1Changing(int index);
    void sendSystemSetting(const QString& line);
    void cmdRemoteNetworkSupportClick();
    void hideWindow();
    // A changed e-mail or dial-up page: asks the question; yes forgets the changes.
    bool mayAbandon(bool& changed, const QString& question);
    // The e-mail and dial-up pages' row of Save, Abandon (the unit's e-mail record asked for again) and Close
    // (asking `question` first when the page has changes); the buttons are named cmd<name>Save and so on.
    QHBoxLayout* saveAbandonClose(QWidget* page, const QString& name, void (TfrmAdmin::*save)(), const bool& changed,
                                  const QString& question);
    bool mayLeavePasswordPage();

    AdminSession& m_admin;
    std::unique_ptr<Owner> m_owner;
    QString m_networkAdminProgram;
    int m_currentPage = 0;
    bool m_emailChanged = false;
    bool m_emailLoading = false;
    bool m_dialUpChanged = false;
    bool m_dialUpLoading = false;

    TfrmNewUser* m_frmNewUser = nullptr;
    TfrmAddPassword* m_frmAddPassword = nullptr;
    TfrmChangePassword* m_frmChangePassword = nullptr;
    TfrmAddEditMailRecipient* m_frmRecipient = nullptr;
    TfrmInfo* m_frmInfo = nullptr;
    TfrmLongInfo* m_frmLongInfo = nullptr;
    TfrmYesNo* m_frmYesNo = nullptr;

    QTabWidget* m_pageControl = nullptr;
    QWidget* m_tabPassword = nullptr;
    QWidget* m_tabEmail = nullptr;
    QWidget* m_tabDialUp = nullptr;
    QWidget* m_tabSysOp1 = nullptr;
    AdminCamerasPage* m_tabCameraSetup = nullptr;

    // Password.
    QTableWidget* m_listView = nullptr;
    QLabel* m_lblPleaseWait = nullptr;
    QList<QPushButton*> m_passwordButtons;

    // e-mail.
    QTabWidget* m_emailPages = nullptr;
    std::array<QWidget*, 1 + PeriodCount> m_emailSubPages{};
    QCheckBox* m_chkEmailEnabled = nullptr;
    QRadioButton* m_rdoUseDNS = nullptr;
    QRadioButton* m_rdoUseSMTPServer = nullptr;
    QLineEdit* m_txtDNS = nullptr;
    QCheckBox* m_chkSendImage = nullptr;
    QListWidget* m_lstEmailAddresses = nullptr;
    QLineEdit* m_txtSenderAddress = nullptr;
    QLabel* m_lblSenderAddress = nullptr;
    QLineEdit* m_txtPollingInterval = nullptr;
    QLineEdit* m_txtEmbargoInterval = nullptr;
    QList<QWidget*> m_emailSetupControls;
    std::array<std::array<std::array<QCheckBox*, 16>, RowCount>, PeriodCount> m_cameraBoxes{};
    std::array<std::array<QWidget*, RowCount>, PeriodCount> m_rowLabels{};
    std::array<std::array<std::array<QPushButton*, 2>, RowCount>, PeriodCount> m_allNone{};
    std::array<std::array<QCheckBox*, 4>, PeriodCount> m_systemEvents{};

    // Dial-Up.
    QCheckBox* m_chkDialUpEnabled = nullptr;
    QLineEdit* m_txtLocalNumber = nullptr;
    QLineEdit* m_txtModemInitString = nullptr;
    QLineEdit* m_txtISPNumber = nullptr;
    QLineEdit* m_txtISPLogon = nullptr;
    QLineEdit* m_txtISPPassword = nullptr;
    QList<QWidget*> m_dialUpControls;

    // System.
    QLineEdit* m_txtSystemName = nullptr;
    QLineEdit* m_txtRemotePortNumber = nullptr;
    QLineEdit* m_txtRemoteRelayCaption = nullptr;
    QList<QWidget*> m_relayControls;
    QLabel* m_lblRemoteNetworkSupport = nullptr;
    QPushButton* m_cmdRemoteNetworkSupport = nullptr;
};
