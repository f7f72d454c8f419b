/*
 * Reads and writes the viewer's remembered settings through the recent-address store, which each
 * access opens anew from ConfigPaths. Numbers are read through Settings::ReadNumber and written
 * only within each row's lowest and highest. The window geometry travels as Base64 text.
 */
#include "viewing/ViewerPreferences.h"

#include <QSettings>

std::optional<int> ViewerPreferences::read(const Settings::Setting& setting) const
{
    return Settings::ReadNumber(*m_paths.openRecentStore(), setting);
}

void ViewerPreferences::write(const Settings::Setting& setting, const QVariant& value) const
{
    m_paths.openRecentStore()->setValue(setting.path(), value);
}

void ViewerPreferences::writeNumber(const Settings::Setting& setting, int value) const
{
    // An out-of-range value is dropped without notice, and any value stored earlier stays in the
    // store.
    if (value >= setting.lowest && value <= setting.highest)
        write(setting, value);
}

std::optional<int> ViewerPreferences::layout() const
{
    return read(Settings::Layout);
}

std::optional<int> ViewerPreferences::resolution() const
{
    return read(Settings::Resolution);
}

std::optional<int> ViewerPreferences::replaySpeed() const
{
    return read(Settings::ReplaySpeed);
}

std::optional<bool> ViewerPreferences::stretchToFill() const
{
    const std::optional<int> value = read(Settings::StretchToFill);
    // Only a stored 1 means on and any other number reads as off. Nothing stored reads as no
    // choice, so the caller's default applies.
    return value ? std::optional<bool>(*value == 1) : std::nullopt;
}

QByteArray ViewerPreferences::windowGeometry() const
{
    const auto store = m_paths.openRecentStore();
    return QByteArray::fromBase64(Settings::ReadText(*store, Settings::WindowGeometry).toLatin1());
}

void ViewerPreferences::setLayout(int mode) const
{
    writeNumber(Settings::Layout, mode);
}

void ViewerPreferences::setResolution(int choice) const
{
    writeNumber(Settings::Resolution, choice);
}

void ViewerPreferences::setReplaySpeed(int position) const
{
    writeNumber(Settings::ReplaySpeed, position);
}

void ViewerPreferences::setStretchToFill(bool on) const
{
    // Stored as 0 or 1, so it passes through the same range check as the other numbers.
    writeNumber(Settings::StretchToFill, on ? 1 : 0);
}

void ViewerPreferences::setWindowGeometry(const QByteArray& geometry) const
{
    // As text: the store is a plain INI file that people read.
    write(Settings::WindowGeometry, QString::fromLatin1(geometry.toBase64()));
}
