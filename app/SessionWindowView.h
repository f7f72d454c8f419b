#pragma once

#include "session/SessionView.h"

class QComboBox;
class QLabel;
class QMainWindow;
class QPushButton;
class QStackedLayout;
class QWidget;
class ScreenView;
class TClientDisplay;
class TfrmInfo;
class TfrmLogin;
class TfrmPWOnceChangePassword;

// The main window as the session sees it: carries out the session's requests on the window's widgets and
// dialogs. The window creates it with the widgets it owns, after building them.
class SessionWindowView : public SessionView
{
public:
    struct Widgets
    {
        QMainWindow* window = nullptr;
        QComboBox* address = nullptr;
        TfrmLogin* login = nullptr;
        TfrmPWOnceChangePassword* newPassword = nullptr;
        TfrmInfo* info = nullptr;
        QPushButton* event = nullptr;
        QPushButton* setup = nullptr;
        QWidget* controls = nullptr;
        QStackedLayout* videoStack = nullptr;
        QWidget* idle = nullptr;
        QWidget* video = nullptr;
        TClientDisplay* display = nullptr;
        ScreenView* screen = nullptr;
        QLabel* status = nullptr;
    };

    explicit SessionWindowView(const Widgets& widgets) : m_w(widgets) {}

    QString addressText() const override;
    void setAddressText(const QString& text) override;
    std::optional<Credentials> askLogin(const QString& title) override;
    std::optional<QString> askNewPassword(const QString& title) override;
    bool isLoginOpen() const override;
    void cancelLogin() override;
    void cancelNewPassword() override;
    void showNotice(const QString& text) override;
    void showInformation(const QString& text) override;
    void showWarning(const QString& caption, const QString& text) override;
    bool askLosingWork(const QString& caption, const QString& question) override;
    bool ask(const QString& caption, const QString& question) override;
    void resetTitle() override;
    // Trouble with the UDP base port: logged, and shown in the status line and in the title, where it stays.
    enum class UdpPortTrouble
    {
        None,
        Unavailable,
        Shared
    };
    void showUdpPortTrouble(UdpPortTrouble trouble, quint16 port);
    // The title's port trouble carries a number, which no catalogue holds: written anew in the new language.
    void retranslateTitleStatus();
    void showVideo(bool show) override;
    void enableControls(bool enable) override;
    void showFeatureButtons(const FeatureButtons& buttons) override;
    void clearTiles() override;
    void titleTiles(const std::array<QString, 16>& titles, int cameraCount) override;
    void showCamerasUnavailable(quint32 cameraMask, const std::array<QString, 16>& titles) override;
    void showTileNotice(int tile, const QString& title, const QString& status) override;
    void setPixelAspect(double aspect) override;
    void enterFullScreen() override;
    void maximise() override;
    int windowState() const override;
    bool isMinimised() const override;
    void showNormal() override;
    void bringToFront() override;

private:
    // A standing condition shown after the program's name in the title (empty: none).
    void setTitleStatus(const QString& status);
    QString udpPortTroubleText() const;

    Widgets m_w;
    QString m_titleStatus;
    UdpPortTrouble m_udpPortTrouble = UdpPortTrouble::None;
    quint16 m_troubledUdpPort = 0;
};
