// Setup's e-mail page and its Day, Night and Weekend selections, and the e-mail record they share with the
// dial-up page: built, filled from the unit's reply and sent back.
#include "admin/AdminRules.h"
#include "admin/AdminSession.h"
#include "admin/ui/AdminDialogs.h"
#include "admin/ui/AdminWidgets.h"
#include "admin/ui/TfrmAdmin.h"
#include "diagnostics/DebugLog.h"
#include "dialogs/TfrmInfo.h"
#include "dialogs/TfrmYesNo.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

using AdminWidgets::Button;
using AdminWidgets::Field;
using AdminWidgets::Trace;
using Diagnostics::General;

namespace {

// Indexed by period p, which is sub-tab p+1 and index p+1 of the record's arrays; the names also
// make object names such as "tabDay" and "chkDayAlm1".
const char* const PeriodNames[] = {"Day", "Night", "Weekend"};
// Kept in the order of the Row enum (alarm, activity, camera fail, keyword), so RowNames[row]
// names the same row the masks use.
const char* const RowNames[] = {"Alm", "Act", "CamFail", "Keyword"};

} // namespace

// Sub-tab 0 is Setup and sub-tabs 1 to 3 are Day, Night and Weekend, in that order;
// applyEmailReply and emailRecord address the period pages by these tab numbers.
QWidget* TfrmAdmin::buildEmailPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tabEmail"));
    m_emailPages = new QTabWidget(page);
    m_emailPages->setObjectName(QStringLiteral("PageControl2"));

    auto* setup = new QWidget(m_emailPages);
    setup->setObjectName(QStringLiteral("tabEmailSetup"));
    m_chkEmailEnabled = new QCheckBox(tr("e-mail enabled"), setup);
    m_chkEmailEnabled->setObjectName(QStringLiteral("chkEmailEnabled"));
    m_rdoUseDNS = new QRadioButton(tr("DNS"), setup);
    m_rdoUseDNS->setObjectName(QStringLiteral("rdoUseDNS"));
    m_rdoUseSMTPServer = new QRadioButton(tr("Forwarding SMTP"), setup);
    m_rdoUseSMTPServer->setObjectName(QStringLiteral("rdoUseSMTPServer"));
    m_txtDNS = Field(QStringLiteral("txtDNS"), 0, setup);
    m_chkSendImage = new QCheckBox(tr("Send Image"), setup);
    m_chkSendImage->setObjectName(QStringLiteral("chkSendImage"));
    m_lstEmailAddresses = new QListWidget(setup);
    m_lstEmailAddresses->setObjectName(QStringLiteral("lstEmailAddresses"));
    m_txtSenderAddress = Field(QStringLiteral("txtSenderAddress"), 79, setup);
    m_lblSenderAddress = new QLabel(tr("Sender (e-mail address)"), setup);
    m_txtPollingInterval = Field(QStringLiteral("txtPollingInterval"), 0, setup);
    // "10" and "60" stay in the hidden interval fields until a reply overwrites them; emailRecord
    // refuses to save unless both parse as unsigned whole numbers.
    m_txtPollingInterval->setText(QStringLiteral("10"));
    m_txtEmbargoInterval = Field(QStringLiteral("txtEmbargoInterval"), 0, setup);
    m_txtEmbargoInterval->setText(QStringLiteral("60"));
    auto* lblPolling = new QLabel(tr("Polling Frequency"), setup);
    auto* lblEmbargo = new QLabel(tr("Backoff period"), setup);
    const QList<QWidget*> intervals{lblPolling, m_txtPollingInterval, lblEmbargo, m_txtEmbargoInterval};
    // The interval fields start hidden; only a Ctrl-press on the enabled box, handled below, shows
    // them.
    for (QWidget* w : intervals)
        w->hide();

    QPushButton* add = Button(tr("Add"), QStringLiteral("mmcmdAdd"), setup);
    QPushButton* edit = Button(tr("Edit"), QStringLiteral("mmcmdEdit"), setup);
    QPushButton* del = Button(tr("Delete"), QStringLiteral("mmcmdDelete"), setup);
    QPushButton* clear = Button(tr("Clear"), QStringLiteral("mmcmdClear"), setup);
    // applyEmailReply enables or disables these together with the unit's enabled flag; the enabled
    // box itself is left out so it stays usable.
    m_emailSetupControls = {m_rdoUseDNS,
                            m_rdoUseSMTPServer,
                            m_txtDNS,
                            m_lstEmailAddresses,
                            add,
                            edit,
                            del,
                            clear,
                            m_chkSendImage,
                            m_txtSenderAddress,
                            m_txtPollingInterval,
                            m_txtEmbargoInterval};

    auto* grid = new QGridLayout(setup);
    grid->addWidget(m_chkEmailEnabled, 0, 0, 1, 2);
    grid->addWidget(m_rdoUseDNS, 1, 0);
    grid->addWidget(m_rdoUseSMTPServer, 1, 1);
    grid->addWidget(new QLabel(tr("Delivery Address"), setup), 2, 0);
    grid->addWidget(m_txtDNS, 2, 1);
    grid->addWidget(new QLabel(tr("Recipients"), setup), 3, 0);
    grid->addWidget(m_lstEmailAddresses, 3, 1, 4, 1);
    grid->addWidget(add, 3, 2);
    grid->addWidget(edit, 4, 2);
    grid->addWidget(del, 5, 2);
    grid->addWidget(clear, 6, 2);
    grid->addWidget(m_chkSendImage, 7, 0);
    grid->addWidget(m_lblSenderAddress, 8, 0);
    grid->addWidget(m_txtSenderAddress, 8, 1);
    grid->addWidget(lblPolling, 9, 0);
    grid->addWidget(m_txtPollingInterval, 9, 1);
    grid->addWidget(lblEmbargo, 10, 0);
    grid->addWidget(m_txtEmbargoInterval, 10, 1);

    m_emailSubPages[0] = setup;
    m_emailPages->addTab(setup, tr("Setup"));
    for (int p = 0; p < PeriodCount; ++p) {
        m_emailSubPages[size_t(p + 1)] = buildPeriodPage(p);
        m_emailPages->addTab(m_emailSubPages[size_t(p + 1)], QString::fromLatin1(PeriodNames[p]));
    }

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_emailPages);
    // The Close button is given m_emailChanged by reference, so it asks about abandoning whenever
    // the flag is true at the moment of closing.
    layout->addLayout(saveAbandonClose(page, QStringLiteral("Email"), &TfrmAdmin::cmdEmailSaveClick, m_emailChanged,
                                       tr("Abandon e-mail changes?")));

    // Every edit marks the page; the enabled box saves at once.
    for (QLineEdit* f : {m_txtDNS, m_txtSenderAddress, m_txtPollingInterval, m_txtEmbargoInterval})
        connect(f, &QLineEdit::textEdited, this, &TfrmAdmin::SetEMailDirty);
    // clicked fires only for the user's clicks, not for setChecked, so filling the page from a
    // reply does not mark it.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{m_rdoUseDNS, m_rdoUseSMTPServer, m_chkSendImage})
        connect(b, &QAbstractButton::clicked, this, &TfrmAdmin::SetEMailDirty);
    // pressed comes before the click changes the state, so an unticked box means it is about to be
    // ticked; a press without Ctrl, or one that unticks, hides the fields again.
    connect(m_chkEmailEnabled, &QCheckBox::pressed, this, [this, intervals] {
        // Ctrl held shows the hidden interval fields while the box is about to become ticked.
        const bool show = (QApplication::keyboardModifiers() & Qt::ControlModifier) && !m_chkEmailEnabled->isChecked();
        for (QWidget* w : intervals)
            w->setVisible(show);
    });
    // SetEMailDirty sets the flag unless m_emailLoading is true, for example while an e-mail-page
    // save awaits its reply; in that case cmdEmailSaveClick finds nothing changed and sends
    // nothing.
    connect(m_chkEmailEnabled, &QCheckBox::clicked, this, [this] {
        SetEMailDirty();
        cmdEmailSaveClick();
    });
    connect(add, &QPushButton::clicked, this, [this] {
        // A cancelled dialog changes nothing.
        if (!m_frmRecipient->Execute(tr("Add new address"), QString()))
            return;
        // The limit is checked after the dialog, so an address typed while the list already holds
        // MaxRecipients entries is dropped with the message.
        if (m_lstEmailAddresses->count() >= AdminRules::MaxRecipients) {
            m_frmInfo->ShowMessage(tr("Maximum of ") + QString::number(AdminRules::MaxRecipients) +
                                   tr(" e-mail recipients"));
            return;
        }
        SetEMailDirty();
        m_lstEmailAddresses->addItem(m_frmRecipient->text());
    });
    connect(edit, &QPushButton::clicked, this, [this] {
        QListWidgetItem* item = m_lstEmailAddresses->currentItem();
        // Edit needs a selected row; Add needs none.
        if (!item) {
            m_frmInfo->ShowMessage(tr("You must select an address to edit"));
            return;
        }
        if (!m_frmRecipient->Execute(tr("Edit e-mail address"), item->text()))
            return;
        SetEMailDirty();
        item->setText(m_frmRecipient->text());
    });
    connect(del, &QPushButton::clicked, this, [this] {
        SetEMailDirty();
        // With no row selected currentRow is -1, takeItem then yields no item and deleting a null
        // pointer does nothing, but the page is still marked changed.
        delete m_lstEmailAddresses->takeItem(m_lstEmailAddresses->currentRow());
    });
    connect(clear, &QPushButton::clicked, this, [this] {
        SetEMailDirty();
        m_lstEmailAddresses->clear();
    });
    return page;
}

// Row 0 holds the camera numbers 1 to 16 in columns 1 to 16, rows 1 to RowCount hold a caption in
// column 0, the boxes, and All and None in columns 17 and 18, and the system events follow below;
// setPeriodGrids finds the numbers by these positions.
QWidget* TfrmAdmin::buildPeriodPage(int period)
{
    auto* page = new QWidget(m_emailPages);
    const QString periodName = QString::fromLatin1(PeriodNames[period]);
    page->setObjectName(QStringLiteral("tab") + periodName);
    auto* grid = new QGridLayout(page);
    // Same order as the Row enum and RowNames.
    const QStringList captions{tr("Alarm"), tr("Activity"), tr("Camera Fail"), tr("Keyword")};
    for (int n = 0; n < 16; ++n) {
        auto* number = new QLabel(QString::number(n + 1), page);
        number->setAlignment(Qt::AlignCenter);
        grid->addWidget(number, 0, n + 1);
    }
    for (int row = 0; row < RowCount; ++row) {
        auto* caption = new QLabel(captions[row], page);
        m_rowLabels[size_t(period)][size_t(row)] = caption;
        grid->addWidget(caption, row + 1, 0);
        for (int n = 0; n < 16; ++n) {
            auto* box = new QCheckBox(page);
            // For example period 1, row CameraFailRow, n 2 gives "chkNightCamFail3".
            box->setObjectName(QStringLiteral("chk%1%2%3").arg(periodName, QLatin1String(RowNames[row])).arg(n + 1));
            m_cameraBoxes[size_t(period)][size_t(row)][size_t(n)] = box;
            connect(box, &QCheckBox::clicked, this, &TfrmAdmin::SetEMailDirty);
            grid->addWidget(box, row + 1, n + 1, Qt::AlignHCenter);
        }
        for (int which = 0; which < 2; ++which) {
            // All and None are flat buttons named like "lblDayAlmAll" and "lblWeekendKeywordNone".
            QPushButton* link = Button(which == 0 ? tr("All") : tr("None"),
                                       QStringLiteral("lbl%1%2%3")
                                           .arg(periodName, QLatin1String(RowNames[row]),
                                                which == 0 ? QStringLiteral("All") : QStringLiteral("None")),
                                       page);
            link->setFlat(true);
            m_allNone[size_t(period)][size_t(row)][size_t(which)] = link;
            // setChecked raises no clicked signal, so the lambda marks the page itself; it ticks
            // all 16 boxes, hidden ones included, so with 4 cameras shown "All" still saves a mask
            // of 65535, not 15.
            connect(link, &QPushButton::clicked, this, [this, period, row, which] {
                SetEMailDirty();
                for (QCheckBox* box : m_cameraBoxes[size_t(period)][size_t(row)])
                    box->setChecked(which == 0);
            });
            grid->addWidget(link, row + 1, 17 + which);
        }
    }
    auto* events = new QHBoxLayout;
    events->addWidget(new QLabel(tr("System Events"), page));
    const QStringList eventNames{tr("Power Up"), tr("Global Alarm"), tr("Panic Alarm"), tr("Date Change")};
    for (int e = 0; e < 4; ++e) {
        auto* box = new QCheckBox(eventNames[e], page);
        // Named by period and index, for example "chkNightEvent2".
        box->setObjectName(QStringLiteral("chk%1Event%2").arg(periodName).arg(e));
        m_systemEvents[size_t(period)][size_t(e)] = box;
        connect(box, &QCheckBox::clicked, this, &TfrmAdmin::SetEMailDirty);
        events->addWidget(box);
    }
    events->addStretch();
    // Spans the caption column, the 16 box columns and the two link columns.
    grid->addLayout(events, RowCount + 1, 0, 1, 19);
    // The boxes stay together under their numbers, at the top left, however large the window.
    grid->setColumnStretch(19, 1);
    grid->setRowStretch(RowCount + 2, 1);
    return page;
}

// Hidden boxes keep their ticks and emailRecord still reads them; with cameraCount 8 boxes 0 to 7
// and numbers 1 to 8 show, and the keyword row is hidden unless keywordEvents.
void TfrmAdmin::setPeriodGrids(int cameraCount, bool keywordEvents)
{
    for (int p = 0; p < PeriodCount; ++p) {
        for (int row = 0; row < RowCount; ++row) {
            const bool rowShown = row != KeywordRow || keywordEvents;
            m_rowLabels[size_t(p)][size_t(row)]->setVisible(rowShown);
            for (int n = 0; n < 16; ++n)
                m_cameraBoxes[size_t(p)][size_t(row)][size_t(n)]->setVisible(rowShown && n < cameraCount);
            for (QPushButton* link : m_allNone[size_t(p)][size_t(row)])
                link->setVisible(rowShown);
        }
        // The number labels are not stored, so they are found by grid position (0, n + 1).
        if (const auto* grid = qobject_cast<QGridLayout*>(m_emailSubPages[size_t(p + 1)]->layout()))
            for (int n = 0; n < 16; ++n)
                if (QLayoutItem* number = grid->itemAtPosition(0, n + 1); number && number->widget())
                    number->widget()->setVisible(n < cameraCount);
    }
}

// While m_emailLoading is set, changes are not recorded: during applyEmailReply, and after an
// e-mail-page save until the unit's reply clears it.
void TfrmAdmin::SetEMailDirty()
{
    Trace("SetEMailDirty");
    if (!m_emailLoading)
        m_emailChanged = true;
}

void TfrmAdmin::SetDialUpDirty()
{
    Trace("SetDialUpDirty");
    if (!m_dialUpLoading)
        m_dialUpChanged = true;
}

// Both dirty flags are cleared and marking is suppressed while the fields are filled; the period
// tabs are hidden first and shown again below only as the flags allow.
void TfrmAdmin::applyEmailReply(const Messages::EmailReply& reply)
{
    const Messages::EmailSettings& s = reply.settings;
    m_emailLoading = true;
    m_dialUpLoading = true;
    m_emailChanged = false;
    m_dialUpChanged = false;
    for (int p = 1; p <= PeriodCount; ++p)
        m_emailPages->setTabVisible(p, false);

    const QString address = AdminRules::ServerAddressText(s.serverAddress);
    m_txtDNS->setText(address);
    if (s.flags & Messages::EmailServerIsSmtp) {
        m_rdoUseSMTPServer->setChecked(true);
        WriteDebugLine(General, QStringLiteral("Using SMTP Server : ") + address);
    } else {
        m_rdoUseDNS->setChecked(true);
        WriteDebugLine(General, QStringLiteral("Using DNS Mail Server : ") + address);
    }
    // Replies older than version 3 leave the sender empty and hidden, and emailRecord then sends
    // the empty field.
    const bool sender = reply.version >= 3;
    m_txtSenderAddress->setText(sender ? QString::fromLatin1(s.senderAddress) : QString());
    if (sender) {
        WriteDebugLine(General, QStringLiteral("Mail from address = ") + m_txtSenderAddress->text());
        WriteDebugLine(General, QStringLiteral("e-mail msg version > 2, from field enabled"));
    }
    m_txtSenderAddress->setVisible(sender);
    m_lblSenderAddress->setVisible(sender);
    m_lstEmailAddresses->clear();
    m_lstEmailAddresses->addItems(AdminRules::SplitRecipients(s.recipients));
    m_chkSendImage->setChecked(s.flags & Messages::EmailAttachImages);
    WriteDebugLine(General, (s.flags & Messages::EmailAttachImages) ? QStringLiteral("e-mail : Sending images")
                                                                    : QStringLiteral("e-mail : Not sending images"));
    for (int p = 0; p < PeriodCount; ++p) {
        const size_t i = size_t(p + 1);
        const std::array<quint32, RowCount> masks{s.alarmMasks[i], s.activityMasks[i], s.cameraFailMasks[i],
                                                  s.keywordMasks[i]};
        for (int row = 0; row < RowCount; ++row) {
            for (int n = 0; n < 16; ++n)
                m_cameraBoxes[size_t(p)][size_t(row)][size_t(n)]->setChecked(masks[size_t(row)] & (1u << n));
        }
        for (int e = 0; e < 4; ++e)
            m_systemEvents[size_t(p)][size_t(e)]->setChecked(s.systemEventFlags[i] & (1u << e));
        WriteDebugLine(General, QStringLiteral("ALM      :%1").arg(masks[0]));
        WriteDebugLine(General, QStringLiteral("ACT      :%1").arg(masks[1]));
        WriteDebugLine(General, QStringLiteral("CAMFAIL  :%1").arg(masks[2]));
        WriteDebugLine(General, QStringLiteral("KEYWORD  :%1").arg(masks[3]));
    }
    m_txtPollingInterval->setText(QString::number(s.pollingInterval));
    m_txtEmbargoInterval->setText(QString::number(s.embargoInterval));
    const bool enabled = s.flags & Messages::EmailEnabled;
    WriteDebugLine(General,
                   enabled ? QStringLiteral("Email Settings - Enabled") : QStringLiteral("Email Settings - Disabled"));
    m_chkEmailEnabled->setChecked(enabled);
    // std::as_const keeps the range-for from detaching the QList.
    for (QWidget* w : std::as_const(m_emailSetupControls))
        w->setEnabled(enabled);
    // Day shows whenever e-mail is enabled, Night and Weekend only with their flags; when disabled
    // all three stay hidden from the start of this method.
    if (enabled) {
        m_emailPages->setTabVisible(1, true);
        m_emailPages->setTabVisible(2, s.flags & Messages::EmailNightSchedule);
        m_emailPages->setTabVisible(3, s.flags & Messages::EmailWeekendSchedule);
    }
    if (s.flags & Messages::EmailDialUpSupported) {
        WriteDebugLine(General, QStringLiteral("Remote unit supports dial-up"));
        // Main tab 2 is the Dial-Up page.
        m_pageControl->setTabVisible(2, true);
        m_txtISPNumber->setText(QString::fromLatin1(s.ispNumber));
        m_txtLocalNumber->setText(QString::fromLatin1(s.localNumber));
        m_txtISPLogon->setText(QString::fromLatin1(s.ispLogon));
        m_txtISPPassword->setText(QString::fromLatin1(s.ispPassword));
        m_txtModemInitString->setText(QString::fromLatin1(s.modemInit));
        const bool dialUp = s.flags & Messages::EmailDialUpEnabled;
        WriteDebugLine(General, dialUp ? QStringLiteral("Dial-up Settings - Enabled")
                                       : QStringLiteral("Dial-up Settings - Disabled"));
        m_chkDialUpEnabled->setChecked(dialUp);
        for (QWidget* w : std::as_const(m_dialUpControls))
            w->setEnabled(dialUp);
    } else {
        WriteDebugLine(General, QStringLiteral("Remote unit has no dial-up support"));
        m_pageControl->setTabVisible(2, false);
    }
    // Marking is allowed again only after every field is filled, so later user edits count.
    m_emailLoading = false;
    m_dialUpLoading = false;
}

// Builds one whole record from both the e-mail and the dial-up page whichever saves it; returns
// nullopt when the server address does not parse or an interval is not an unsigned whole number.
// The flag helper sets a bit and logs it only when its condition holds.
std::optional<Messages::EmailSettings> TfrmAdmin::emailRecord(bool fromEmailPage) const
{
    Messages::EmailSettings s;
    const auto flag = [&s](bool on, quint32 bit, const char* line) {
        if (!on)
            return;
        s.flags |= bit;
        WriteDebugLine(General, QStringLiteral("cmdEmailSaveClick : Saving - ") + QLatin1String(line));
    };
    flag(m_chkEmailEnabled->isChecked(), Messages::EmailEnabled, "EMAIL_ENABLED");
    flag(m_rdoUseSMTPServer->isChecked(), Messages::EmailServerIsSmtp, "USING MAIL SERVER");
    // Night and Weekend come from the tabs' visibility, which only applyEmailReply sets, so the
    // saved schedule repeats the last reply's; with e-mail disabled all tabs are hidden and both
    // flags are sent cleared.
    flag(m_emailPages->isTabVisible(2), Messages::EmailNightSchedule, "SETTING NIGHT FLAG");
    flag(m_emailPages->isTabVisible(3), Messages::EmailWeekendSchedule, "SETTING WEEKEND FLAG");
    // Every record sent carries EmailChangeMarker.
    s.flags |= Messages::EmailChangeMarker;
    WriteDebugLine(General, QStringLiteral("cmdEmailSaveClick : Saving - IP ADDR = ") + m_txtDNS->text());
    const std::optional<std::array<quint8, 4>> address = AdminRules::ParseServerAddress(m_txtDNS->text());
    if (!address)
        return std::nullopt;
    s.serverAddress = *address;
    const QString sender = m_txtSenderAddress->text();
    // From the e-mail page a 50-character sender is cut to its first 39 characters; from the
    // dial-up page it goes whole into FieldText with 80.
    s.senderAddress = AdminRules::FieldText(fromEmailPage ? sender.left(39) : sender, 80);
    flag(m_chkSendImage->isChecked(), Messages::EmailAttachImages, "SETTING SEND IMAGE FLAG");
    for (int p = 0; p < PeriodCount; ++p) {
        const size_t i = size_t(p + 1);
        std::array<quint32, RowCount> masks{};
        for (int row = 0; row < RowCount; ++row) {
            for (int n = 0; n < 16; ++n) {
                if (m_cameraBoxes[size_t(p)][size_t(row)][size_t(n)]->isChecked())
                    masks[size_t(row)] |= 1u << n;
            }
        }
        s.alarmMasks[i] = masks[0];
        s.activityMasks[i] = masks[1];
        s.cameraFailMasks[i] = masks[2];
        s.keywordMasks[i] = masks[3];
        for (int e = 0; e < 4; ++e) {
            if (m_systemEvents[size_t(p)][size_t(e)]->isChecked())
                s.systemEventFlags[i] |= 1u << e;
        }
    }
    QStringList recipients;
    for (int r = 0; r < m_lstEmailAddresses->count(); ++r)
        recipients << m_lstEmailAddresses->item(r)->text();
    s.recipients = AdminRules::JoinRecipients(recipients);
    bool okPolling = false;
    bool okEmbargo = false;
    // toUInt fails on empty text, letters or a minus sign; "10" gives 10.
    s.pollingInterval = m_txtPollingInterval->text().toUInt(&okPolling);
    s.embargoInterval = m_txtEmbargoInterval->text().toUInt(&okEmbargo);
    if (!okPolling || !okEmbargo)
        return std::nullopt;
    // Dial-up data is included even when the save comes from the e-mail page.
    flag(m_chkDialUpEnabled->isChecked(), Messages::EmailDialUpEnabled, "DIAL_UP_ENABLED");
    s.ispNumber = AdminRules::FieldText(m_txtISPNumber->text(), 40);
    s.localNumber = AdminRules::FieldText(m_txtLocalNumber->text(), 40);
    s.modemInit = AdminRules::FieldText(m_txtModemInitString->text(), 40);
    s.ispLogon = AdminRules::FieldText(m_txtISPLogon->text(), 80);
    s.ispPassword = AdminRules::FieldText(m_txtISPPassword->text(), 40);
    return s;
}

// On failure the message is shown and the dirty flags stay set, so the user can correct and save
// again.
void TfrmAdmin::saveEmail(bool fromEmailPage)
{
    const std::optional<Messages::EmailSettings> record = emailRecord(fromEmailPage);
    if (!record) {
        m_frmInfo->ShowMessage(tr("Not a whole number: the settings were not saved"));
        return;
    }
    // Only an e-mail-page save stops further e-mail edits from marking the page until the reply; a
    // dial-up save leaves m_dialUpLoading alone.
    if (fromEmailPage)
        m_emailLoading = true;
    m_admin.sendChangeEmail(*record);
}

// A Save with nothing changed sends nothing.
void TfrmAdmin::cmdEmailSaveClick()
{
    if (m_emailChanged)
        saveEmail(true);
}

// Saves the same shared record, but only when the dial-up page has changes.
void TfrmAdmin::cmdDialUpSaveClick()
{
    if (m_dialUpChanged)
        saveEmail(false);
}

// A non-zero result keeps every flag as it was, so the pages stay marked changed; a zero result
// clears them and asks for the record again, whose reply passes through applyEmailReply and
// refills the pages from what the unit now holds.
void TfrmAdmin::emailChangeReplied(quint32 result)
{
    Trace("ChangeEmailReplyHandler");
    if (result != 0) {
        WriteDebugLine(General, QStringLiteral("ChangeEmailReply received - Data NOT Saved"));
        return;
    }
    WriteDebugLine(General, QStringLiteral("ChangeEmailReply received - Data Saved"));
    m_emailChanged = false;
    m_emailLoading = false;
    m_dialUpChanged = false;
    WriteDebugLine(Diagnostics::Messages, QStringLiteral("Refreshing Email Data "));
    m_admin.sendEmailRequest();
}
