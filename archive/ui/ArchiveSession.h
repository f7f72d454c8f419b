#pragma once

#include "layouts/ui/CameraPopupMenu.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class ArchiveMenu;
class CameraSelection;
class DisplayThreadSink;
class OpenArchive;
class PlaybackPanel;
class QAction;
class QMenu;
class QWidget;
class ScreenView;
class Session;
class SessionView;
class TClientDisplay;
class TfrmPOS;
class TimelineBar;
namespace Messages {
struct ImageControlRequest;
}

// An exported archive played without a unit: "Open Archive..." and "Close Archive", an archive named on
// the command line or dropped on the window. While one is open the camera selection and the transport
// steer its player instead of a unit, and what needs a unit is disabled.
class ArchiveSession : public QObject
{
    Q_OBJECT

public:
    // The window's parts an open archive takes over; the window outlives this.
    struct Parts
    {
        QWidget* window = nullptr; // the dialogs' parent; its title names the open archive
        Session* session = nullptr;
        SessionView* view = nullptr;
        CameraSelection* selection = nullptr;
        TClientDisplay* display = nullptr;
        PlaybackPanel* playback = nullptr;
        TimelineBar* timeline = nullptr;
        ScreenView* screen = nullptr;
        // Buttons that need a unit.
        QWidget* event = nullptr;
        QWidget* setup = nullptr;
    };

    // The menu items go at the top of `fileMenu`.
    ArchiveSession(const Parts& parts, QMenu* fileMenu);
    ~ArchiveSession() override;

    // The "Text" window and its picture-menu item, made after this: an archive shows the POS text its
    // pictures carry, without the search.
    void setTextWindow(TfrmPOS* window, QAction* menuItem);

    // The session on screen ends first, as Connect ends one (asking about a running export).
    void open(const QString& path);
    // Back to the no-session state.
    void close();
    bool isOpen() const { return m_archive != nullptr; }
    OpenArchive* archive() const { return m_archive.get(); }

    // A recorded or live picture request for the open archive's player; false without one.
    bool play(const Messages::ImageControlRequest& request) const;
    // The second of the picture shown, while an archive is open.
    std::optional<qint64> shownSeconds() const;
    // An archive's cameras take the place of a unit's in the picture menu.
    void describeCameras(CameraPopupMenu::State& state) const;

private:
    // How the open archive is left: closed (the window goes back to the no-session state), after a
    // Disconnect (which has reset the session already), or for a Connect under way.
    enum class Left
    {
        Closed,
        Disconnected,
        ForConnect
    };
    void leave(Left how);
    // The timeline's span is the narrowest that holds the whole archive.
    void fitTimeline();

    Parts m_parts;
    TfrmPOS* m_textWindow = nullptr;
    QAction* m_textItem = nullptr;
    ArchiveMenu* m_menu = nullptr; // owned by the File menu
    std::unique_ptr<DisplayThreadSink> m_sink;
    std::unique_ptr<OpenArchive> m_archive;
};
