#pragma once

#include "platform/ConfigPaths.h"

#include <QByteArray>
#include <optional>

// What the viewer remembers between runs besides the recent addresses: the layout, the resolution choice
// (Lo, Med, Hi or Auto), the replay speed and the window's place and size. Kept in the recent-address store
// (the same INI store the last address lives in), under a group of its own; a value never written, or one out
// of its range, reads as nothing, and the viewer then starts as it always has.
class ViewerPreferences
{
public:
    explicit ViewerPreferences(const ConfigPaths& paths) : m_paths(paths) {}

    std::optional<int> layout() const;      // 0..7
    std::optional<int> resolution() const;  // 0..3 (3 = Auto)
    std::optional<int> replaySpeed() const; // 6..11, the speed slider's position
    QByteArray windowGeometry() const;      // as QWidget::saveGeometry gives it; empty when none
    void setLayout(int mode) const;
    void setResolution(int choice) const;
    void setReplaySpeed(int position) const;
    void setWindowGeometry(const QByteArray& geometry) const;

private:
    std::optional<int> read(const char* key, int lowest, int highest) const;
    void write(const char* key, const QVariant& value) const;

    const ConfigPaths& m_paths;
};
