#include "viewing/ViewerPreferences.h"

#include <QSettings>

namespace {

QString Key(const char* name)
{
    return QStringLiteral("Viewer/") + QLatin1String(name);
}

} // namespace

std::optional<int> ViewerPreferences::read(const char* key, int lowest, int highest) const
{
    const auto store = m_paths.openRecentStore();
    bool ok = false;
    const int value = store->value(Key(key)).toInt(&ok);
    if (!ok || value < lowest || value > highest)
        return std::nullopt;
    return value;
}

void ViewerPreferences::write(const char* key, const QVariant& value) const
{
    const auto store = m_paths.openRecentStore();
    store->setValue(Key(key), value);
}

std::optional<int> ViewerPreferences::layout() const
{
    return read("Layout", 0, 7);
}

std::optional<int> ViewerPreferences::resolution() const
{
    return read("Resolution", 0, 3);
}

std::optional<int> ViewerPreferences::replaySpeed() const
{
    return read("ReplaySpeed", 6, 11);
}

QByteArray ViewerPreferences::windowGeometry() const
{
    const auto store = m_paths.openRecentStore();
    return QByteArray::fromBase64(store->value(Key("WindowGeometry")).toByteArray());
}

void ViewerPreferences::setLayout(int mode) const
{
    if (mode >= 0 && mode <= 7)
        write("Layout", mode);
}

void ViewerPreferences::setResolution(int choice) const
{
    if (choice >= 0 && choice <= 3)
        write("Resolution", choice);
}

void ViewerPreferences::setReplaySpeed(int position) const
{
    if (position >= 6 && position <= 11)
        write("ReplaySpeed", position);
}

void ViewerPreferences::setWindowGeometry(const QByteArray& geometry) const
{
    // As text: the store is a plain INI file that people read.
    write("WindowGeometry", QString::fromLatin1(geometry.toBase64()));
}
