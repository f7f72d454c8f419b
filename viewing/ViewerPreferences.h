#pragma once

#include "platform/ConfigPaths.h"
#include "settings/SettingsTable.h"

#include <QByteArray>
#include <optional>

// What the viewer remembers between runs besides the recent addresses: the layout, the resolution choice
// (Lo, Med, Hi or Auto), the replay speed, whether pictures are stretched to fill their tiles and the
// window's place and size. Kept in the recent-address store
// (the same INI store the last address lives in), under a group of its own (rows of Settings); a value never
// written, or one out of its range, reads as nothing, and the viewer then starts as it always has.
class ViewerPreferences
{
public:
    explicit ViewerPreferences(const ConfigPaths& paths) : m_paths(paths) {}

    std::optional<int> layout() const;      // 0..7
    std::optional<int> resolution() const;  // 0..3 (3 = Auto)
    std::optional<int> replaySpeed() const; // 6..11, the speed slider's position
    std::optional<bool> stretchToFill() const;
    QByteArray windowGeometry() const; // as QWidget::saveGeometry gives it; empty when none
    void setLayout(int mode) const;
    void setResolution(int choice) const;
    void setReplaySpeed(int position) const;
    void setStretchToFill(bool on) const;
    void setWindowGeometry(const QByteArray& geometry) const;

private:
    std::optional<int> read(const Settings::Setting& setting) const;
    void write(const Settings::Setting& setting, const QVariant& value) const;
    // Values out of the row's range are not written.
    void writeNumber(const Settings::Setting& setting, int value) const;

    const ConfigPaths& m_paths;
};
