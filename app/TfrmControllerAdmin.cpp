// The main window's side of the administration: the Setup button, the Setup window and the own rights that
// a complete user list brings.
#include "admin/AdminSession.h"
#include "admin/ui/TfrmAdmin.h"
#include "app/TfrmController.h"
#include "dialogs/TfrmInfo.h"
#include "layouts/ui/CameraPopupMenu.h"
#include "layouts/ui/CameraSelection.h"
#include "layouts/ui/ScreenView.h"
#include "session/ConnectionLifecycle.h"
#include "session/Session.h"
#include "session/UnitStatus.h"
#include "settings/StartupSettings.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>

namespace {

// The main window as the Setup window sees it: its address box, the unit's relay caption (its status is
// made after the Setup window) and its "Always On Top".
class AdminWindowOwner final : public TfrmAdmin::Owner
{
public:
    AdminWindowOwner(const QComboBox& address, const std::unique_ptr<UnitStatus>& status, const CameraPopupMenu& menu)
        : m_address(address), m_status(status), m_menu(menu)
    {}
    QString addressText() const override { return m_address.currentText(); }
    QByteArray relayCaption() const override { return m_status->relayCaption().toLatin1(); }
    bool onTop() const override { return m_menu.mnuAlwaysOnTop()->isChecked(); }

private:
    const QComboBox& m_address;
    const std::unique_ptr<UnitStatus>& m_status;
    const CameraPopupMenu& m_menu;
};

} // namespace

void TfrmController::wireAdmin()
{
    m_admin = std::make_unique<AdminSession>(*m_session);
    // The separate network administration program, when the settings file names one ([Admin] NetworkProgram).
    const QString program = StartupSettings(m_paths).adminNetworkProgram();
    m_frmAdmin = new TfrmAdmin(
        *m_admin, std::make_unique<AdminWindowOwner>(*m_cboIPADDR, m_unitStatus, *m_popupCameras), program, this);
    m_frmAdmin->hide();
    connect(m_frmAdmin, &TfrmAdmin::closedOrHidden, this, [this] {
        if (m_popupCameras->mnuAlwaysOnTop()->isChecked())
            m_screenView->mnuAlwaysOnTopClick(true);
    });

    AdminSession& admin = *m_admin;
    connect(m_mmcmdSetup, &QPushButton::clicked, &admin, &AdminSession::cmdAdminClick);
    connect(&admin, &AdminSession::ownRightsApplied, this, [this](bool play, bool event) {
        m_mmcmdEvent->setEnabled(event);
        if (!play)
            m_selection->LiveClick(false);
        m_selection->SetPlaybackAllowed(play);
    });
    // A new connection and the end of a session hide the Setup window.
    connect(&m_session->lifecycle(), &ConnectionLifecycle::connecting, m_frmAdmin, &QWidget::hide);
    connect(&m_session->lifecycle(), &ConnectionLifecycle::sessionEnded, m_frmAdmin, &QWidget::hide);
}
