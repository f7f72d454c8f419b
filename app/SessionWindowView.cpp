/*
 * Carries out the session's view interface on the main window's widgets and dialogs, which are
 * held in a Widgets struct. Questions and messages go through the program's MessageBox helper. The
 * login and password dialogs are run and then have their fields wiped. Tile methods work on the
 * display's current layout mode. The window title is the program title plus an optional standing
 * status, which the UDP port trouble state fills and rebuilds after a language change.
 */
#include "app/SessionWindowView.h"

#include "diagnostics/DebugLog.h"
#include "dialogs/MessageBox.h"
#include "dialogs/TfrmInfo.h"
#include "dialogs/TfrmLogin.h"
#include "dialogs/TfrmPWOnceChangePassword.h"
#include "layouts/ui/ScreenView.h"
#include "session/UnitIdentity.h"
#include "video/ui/TClientDisplay.h"
#include "video/ui/TileGeometry.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QStackedLayout>

namespace {

// Translates under the SessionWindowView context and is used for the tile and feature-button texts
// in this file.
QString tr(const char* text)
{
    return QCoreApplication::translate("SessionWindowView", text);
}

} // namespace

QString SessionWindowView::addressText() const
{
    return m_w.address->currentText();
}

void SessionWindowView::setAddressText(const QString& text)
{
    m_w.address->setEditText(text);
}

std::optional<SessionView::Credentials> SessionWindowView::askLogin(const QString& title)
{
    // A cancelled dialog gives nullopt. Otherwise the credentials are copied out before the
    // dialog's fields are cleared.
    if (!m_w.login->Execute(title))
        return std::nullopt;
    Credentials credentials{m_w.login->userName(), m_w.login->password()};
    // The dialog's fields are not left holding the password.
    m_w.login->enterCredentials(QString(), QString());
    return credentials;
}

std::optional<QString> SessionWindowView::askNewPassword(const QString& title)
{
    if (!m_w.newPassword->Execute(title))
        return std::nullopt;
    const QString password = m_w.newPassword->newPassword();
    // Cleared as in askLogin, after the new password has been copied out.
    m_w.newPassword->enterPasswords(QString(), QString());
    return password;
}

bool SessionWindowView::isLoginOpen() const
{
    return m_w.login->isVisible();
}

void SessionWindowView::cancelLogin()
{
    m_w.login->reject();
}

void SessionWindowView::cancelNewPassword()
{
    m_w.newPassword->reject();
}

void SessionWindowView::showNotice(const QString& text)
{
    m_w.info->ShowMessage(text);
}

void SessionWindowView::showInformation(const QString& text)
{
    MessageBox::show(m_w.window, UnitIdentity::ProgramTitle(), text, QMessageBox::Information);
}

void SessionWindowView::showWarning(const QString& caption, const QString& text)
{
    MessageBox::show(m_w.window, caption, text, QMessageBox::Warning);
}

bool SessionWindowView::askLosingWork(const QString& caption, const QString& question)
{
    return MessageBox::askLosingWork(m_w.window, caption, question);
}

bool SessionWindowView::ask(const QString& caption, const QString& question)
{
    return MessageBox::show(m_w.window, caption, question, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
                            QMessageBox::Yes) == QMessageBox::Yes;
}

void SessionWindowView::resetTitle()
{
    const QString title = UnitIdentity::ProgramTitle();
    // The program title alone when there is no status, otherwise title + " - " + status, for
    // example "... - UDP port 5000 not available".
    m_w.window->setWindowTitle(m_titleStatus.isEmpty() ? title : title + QStringLiteral(" - ") + m_titleStatus);
}

void SessionWindowView::setTitleStatus(const QString& status)
{
    m_titleStatus = status;
    resetTitle();
}

void SessionWindowView::showUdpPortTrouble(UdpPortTrouble trouble, quint16 port)
{
    // The kind and the port are kept so retranslateTitleStatus can rebuild the text later. None
    // gives an empty text, which clears both the status line and the title status.
    m_udpPortTrouble = trouble;
    m_troubledUdpPort = port;
    const QString text = udpPortTroubleText();
    WriteDebugLine(Diagnostics::General, text);
    m_w.status->setText(text);
    setTitleStatus(text);
}

void SessionWindowView::retranslateTitleStatus()
{
    // Without trouble there is nothing to rebuild, and the title keeps whatever it has.
    if (m_udpPortTrouble != UdpPortTrouble::None)
        setTitleStatus(udpPortTroubleText());
}

QString SessionWindowView::udpPortTroubleText() const
{
    switch (m_udpPortTrouble) {
    case UdpPortTrouble::Unavailable:
        // Uses the TfrmController context rather than this file's, so these strings take that
        // class's translations.
        return QCoreApplication::translate("TfrmController", "UDP port %1 not available").arg(m_troubledUdpPort);
    case UdpPortTrouble::Shared:
        return QCoreApplication::translate("TfrmController", "UDP port %1 is shared with another viewer")
            .arg(m_troubledUdpPort);
    case UdpPortTrouble::None:
        break;
    }
    return QString();
}

void SessionWindowView::showVideo(bool show)
{
    m_w.videoStack->setCurrentWidget(show ? m_w.video : m_w.idle);
}

void SessionWindowView::enableControls(bool enable)
{
    m_w.controls->setEnabled(enable);
}

void SessionWindowView::showFeatureButtons(const FeatureButtons& buttons)
{
    if (!buttons.available) {
        // Without the feature both buttons are disabled with an explanatory tooltip, and the setup
        // caption is left as it was.
        for (QPushButton* button : {m_w.event, m_w.setup}) {
            button->setEnabled(false);
            button->setToolTip(tr("Feature not available"));
        }
        return;
    }
    // With the feature, the tooltips are cleared and each button follows its own enable flag.
    m_w.event->setEnabled(buttons.eventEnabled);
    m_w.event->setToolTip(QString());
    m_w.setup->setToolTip(QString());
    m_w.setup->setText(buttons.setupCaption);
    m_w.setup->setEnabled(buttons.setupEnabled);
}

void SessionWindowView::clearTiles()
{
    m_w.display->clearTiles();
}

void SessionWindowView::titleTiles(const std::array<QString, 16>& titles, int cameraCount)
{
    TClientDisplay& display = *m_w.display;
    const int mode = display.displayMode();
    for (int tile = 1; tile <= TileGeometry::TileCount(mode); ++tile) {
        const int camera = display.tileCameras().camera(mode, tile);
        // A tile gets a title only when its camera lies within 1..cameraCount and within the 16
        // titles; for example, camera 5 takes titles[4].
        if (camera >= 1 && camera <= cameraCount && camera <= int(titles.size()))
            display.setTileTitle(tile, titles[size_t(camera - 1)]);
    }
}

void SessionWindowView::showCamerasUnavailable(quint32 cameraMask, const std::array<QString, 16>& titles)
{
    TClientDisplay& display = *m_w.display;
    const int mode = display.displayMode();
    for (int tile = 1; tile <= TileGeometry::TileCount(mode); ++tile) {
        const int camera = display.tileCameras().camera(mode, tile);
        // Skips tiles whose camera is outside 1..16 or whose bit is clear; camera 3 counts as
        // unavailable when bit 2 (0x4) is set.
        if (camera < 1 || camera > int(titles.size()) || !(cameraMask & (1u << (camera - 1))))
            continue;
        // The stale picture is cleared before the title and the unavailable status are written.
        display.clearTilePicture(tile);
        display.setTileTitle(tile, titles[size_t(camera - 1)]);
        display.setTileStatus(tile, tr("Camera not available"));
    }
}

void SessionWindowView::showTileNotice(int tile, const QString& title, const QString& status)
{
    m_w.display->setTileTitle(tile, title);
    m_w.display->setTileStatus(tile, status);
}

void SessionWindowView::setPixelAspect(double aspect)
{
    m_w.display->setPixelAspect(aspect);
    // The tiles are rearranged at once so the new aspect takes effect.
    m_w.display->ArrangeTiles();
}

void SessionWindowView::enterFullScreen()
{
    m_w.screen->mnuFullScreenClick();
}

void SessionWindowView::maximise()
{
    m_w.window->showMaximized();
}

int SessionWindowView::windowState() const
{
    return int(m_w.window->windowState());
}

bool SessionWindowView::isMinimised() const
{
    return m_w.window->isMinimized();
}

void SessionWindowView::showNormal()
{
    m_w.window->showNormal();
}

void SessionWindowView::bringToFront()
{
    // Shown, raised and activated in the same order as the hand-over handler uses.
    m_w.window->show();
    m_w.window->raise();
    m_w.window->activateWindow();
}
