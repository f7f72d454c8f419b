#include "app/CustomButton.h"

#include "diagnostics/DebugLog.h"
#include "diagnostics/Printable.h"
#include "session/SessionRequest.h"

#include <QPushButton>

using namespace Diagnostics;

CustomButton::CustomButton(QWidget* buttonParent, QObject* parent)
    : QObject(parent), m_button(new QPushButton(buttonParent)), m_switcher(WindowSwitcher::ForDesktop())
{
    m_button->setObjectName(QStringLiteral("mmcmdCustom"));
    // Until a caption is defined the button is hidden; its name then still says what it is.
    m_button->setAccessibleName(tr("Custom program"));
    m_button->hide();
    connect(m_button, &QPushButton::clicked, this, &CustomButton::mmcmdCustomClick);
}

CustomButton::~CustomButton() = default;

void CustomButton::Define(const SessionRequest& request)
{
    // The request's texts were cut to their limits when it was read; cut again so that no path can
    // put more on the button than its fields hold.
    m_defined = !request.customCaption.isEmpty();
    if (m_defined) {
        m_button->setText(SessionText::Bounded(request.customCaption, SessionRequest::CustomCaptionLimit));
        m_button->setAccessibleName(m_button->text());
        m_target = SessionText::Bounded(request.customAction, SessionRequest::CustomActionLimit);
    }
    updateVisibility();
}

void CustomButton::SessionChanged(bool loggedIn)
{
    m_loggedIn = loggedIn;
    updateVisibility();
}

void CustomButton::updateVisibility()
{
    m_button->setVisible(m_defined && m_loggedIn);
}

void CustomButton::mmcmdCustomClick()
{
    WriteDebugLine(FunctionTrace, QStringLiteral("mmcmdCustomClick()"));
    if (!m_defined)
        return;
    switch (m_switcher->RaiseWindowTitled(m_target)) {
    case WindowSwitcher::Result::Raised:
        WriteDebugLine(General,
                       QStringLiteral("mmcmdCustomClick : switched to the window ") + Diagnostics::Printable(m_target));
        break;
    case WindowSwitcher::Result::NotFound:
        WriteDebugLine(General,
                       QStringLiteral("mmcmdCustomClick : no window titled ") + Diagnostics::Printable(m_target));
        break;
    case WindowSwitcher::Result::NotAvailable:
        WriteDebugLine(General, QStringLiteral("mmcmdCustomClick : switching windows is not available here"));
        break;
    }
    Q_EMIT disconnectRequested();
    Q_EMIT minimiseRequested();
}
