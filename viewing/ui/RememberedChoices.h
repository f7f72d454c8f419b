#pragma once

#include <QObject>
#include <optional>

class CameraButtonPanel;
class CameraSelection;
class ConfigPaths;
class PlaybackPanel;
class LayoutContext;
class TClientDisplay;

// The choices the operator makes that the viewer keeps between runs (the layout, the resolution, the
// replay speed and whether pictures are stretched to fill their tiles), and the "Auto" resolution, which follows the
// layout on screen. A session asked for on the command line or by a connection file brings its own layout and
// resolution, so it takes none of them.
class RememberedChoices : public QObject
{
    Q_OBJECT

public:
    struct Parts
    {
        CameraSelection* selection = nullptr;
        TClientDisplay* display = nullptr;
        CameraButtonPanel* cameras = nullptr;
        PlaybackPanel* playback = nullptr;
    };

    RememberedChoices(const ConfigPaths& paths, bool startRequest, const LayoutContext& context, const Parts& parts,
                      QObject* parent = nullptr);

    // The remembered layout for the first connect, unless a start request brings its own.
    std::optional<int> startLayout() const;

    // A new session starts: it takes the remembered choices once logged in.
    void sessionStarting() { m_pending = true; }
    void sessionLoggedIn();

    // The operator's "Stretch to fill" choice: shown at once and remembered.
    void setStretchToFill(bool on);

private:
    void applyRememberedChoices();
    void applyAutoResolution();

    const ConfigPaths& m_paths;
    const bool m_startRequest;
    const LayoutContext& m_context;
    const Parts m_parts;
    bool m_autoResolution = false; // "Auto" is the resolution choice
    bool m_pending = false;        // applied at the next login
};
