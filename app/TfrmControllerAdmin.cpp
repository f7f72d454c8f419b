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

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QSettings>

void TfrmController::wireAdmin()
{
    m_admin = std::make_unique<AdminSession>(*m_session);
    TfrmAdmin::Link link;
    link.facts = [this]() -> const SessionState& {
        return m_session->facts();
    };
    link.addressText = [this] {
        return m_cboIPADDR->currentText();
    };
    link.relayCaption = [this] {
        return m_unitStatus->relayCaption().toLatin1();
    };
    link.mainOnTop = [this] {
        return m_popupCameras->mnuAlwaysOnTop()->isChecked();
    };
    link.restoreMainOnTop = [this] {
        if (m_popupCameras->mnuAlwaysOnTop()->isChecked())
            m_screenView->mnuAlwaysOnTopClick(true);
    };
    // The separate network administration program, when the settings file names one ([Admin] NetworkProgram).
    const QString program = QSettings(m_paths.settingsFilePath(), QSettings::IniFormat)
                                .value(QStringLiteral("Admin/NetworkProgram"))
                                .toString();
    m_frmAdmin = new TfrmAdmin(*m_admin, link, program, this);
    m_frmAdmin->hide();

    AdminSession& admin = *m_admin;
    connect(m_mmcmdSetup, &QPushButton::clicked, &admin, &AdminSession::cmdAdminClick);
    connect(&admin, &AdminSession::ownRightsApplied, this, [this](bool play, bool event) {
        m_mmcmdEvent->setEnabled(event);
        if (!play)
            m_selection->LiveClick(false);
        m_selection->SetPlaybackAllowed(play);
    });
    // A new connection hides the Setup window.
    connect(&m_session->lifecycle(), &ConnectionLifecycle::connecting, m_frmAdmin, &QWidget::hide);
}
