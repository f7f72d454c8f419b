#pragma once

#include <QString>
#include <QtGlobal>
#include <array>
#include <optional>

// What the session asks of the window that shows it: the address typed, the login and password questions,
// notices, the controls a session enables and the tiles' captions. The session never holds the window
// itself; the main window's view (or a test's fake) carries these out.
class SessionView
{
public:
    struct Credentials
    {
        QString userName;
        QString password;
    };

    // The Events and Setup buttons as the unit's version and the user's rights allow.
    struct FeatureButtons
    {
        bool available = false; // false: both disabled, hinted "Feature not available"
        bool eventEnabled = false;
        bool setupEnabled = false;
        QString setupCaption; // "Setup" or "Password"
    };

    virtual ~SessionView() = default;

    // The address box.
    virtual QString addressText() const = 0;
    virtual void setAddressText(const QString& text) = 0;

    // Modal questions; nothing when cancelled. The dialogs' fields do not keep what was typed.
    virtual std::optional<Credentials> askLogin(const QString& title) = 0;
    virtual std::optional<QString> askNewPassword(const QString& title) = 0;
    virtual bool isLoginOpen() const = 0;
    // An open login or password dialog ends as if cancelled.
    virtual void cancelLogin() = 0;
    virtual void cancelNewPassword() = 0;

    // The information dialog (one line and OK).
    virtual void showNotice(const QString& text) = 0;
    // A message box titled with the program's name.
    virtual void showInformation(const QString& text) = 0;
    virtual void showWarning(const QString& caption, const QString& text) = 0;
    // A question that would lose work (No is the default); true for Yes.
    virtual bool askLosingWork(const QString& caption, const QString& question) = 0;
    // A plain question (Yes is the default); true for Yes.
    virtual bool ask(const QString& caption, const QString& question) = 0;

    // The window in and out of a session.
    virtual void resetTitle() = 0;
    virtual void showVideo(bool show) = 0;
    virtual void enableControls(bool enable) = 0;
    virtual void showFeatureButtons(const FeatureButtons& buttons) = 0;

    // The tiles of the layout on screen.
    virtual void clearTiles() = 0;
    // Every tile is titled with its camera's title (cameras 1 to cameraCount).
    virtual void titleTiles(const std::array<QString, 16>& titles, int cameraCount) = 0;
    // The tiles of the cameras in the mask lose their picture and say the camera is not available.
    virtual void showCamerasUnavailable(quint32 cameraMask, const std::array<QString, 16>& titles) = 0;
    virtual void showTileNotice(int tile, const QString& title, const QString& status) = 0;
    virtual void setPixelAspect(double aspect) = 0;

    // The window itself, for sessions started from outside.
    virtual void enterFullScreen() = 0;
    virtual void maximise() = 0;
    virtual int windowState() const = 0;
    virtual bool isMinimised() const = 0;
    virtual void showNormal() = 0;
    virtual void bringToFront() = 0;
};
