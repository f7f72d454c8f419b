/*
 * Builds save-file names by replacing the extension after the last dot, but only when that dot
 * lies after the last '/'. Snapshot and clip names keep a typed extension that matches in any
 * case, while camera names always replace it.
 */
#include "recording/SnapshotNames.h"

namespace SnapshotNames {

QString ChangeExtension(const QString& chosen, const QString& extension)
{
    const qsizetype slash = chosen.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = chosen.lastIndexOf(QLatin1Char('.'));
    // A dot in a folder name is no extension: for "a.b/yard" the slash at 3 is after the dot at 1,
    // so ".JPG" is appended. With neither character present both indexes are -1 and nothing is
    // cut.
    const QString stem = dot > slash ? chosen.left(dot) : chosen;
    return stem + extension;
}

QString WithExtension(const QString& chosen, const QString& extension)
{
    const qsizetype slash = chosen.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = chosen.lastIndexOf(QLatin1Char('.'));
    // The compared text includes the dot, so "yard.jpg" matches ".JPG" and is kept as typed, while
    // "yard.jpeg" becomes "yard.JPG".
    if (dot > slash && QStringView(chosen).mid(dot).compare(extension, Qt::CaseInsensitive) == 0)
        return chosen;
    return ChangeExtension(chosen, extension);
}

QString SnapshotFile(const QString& chosen)
{
    return WithExtension(chosen, QStringLiteral(".JPG"));
}

QString CameraSnapshotFile(const QString& chosen, int camera)
{
    // The field width of 2 is a minimum: camera 4 gives "_Cam04.JPG", and a three-digit number
    // would not be cut.
    return ChangeExtension(chosen, QStringLiteral("_Cam%1.JPG").arg(camera, 2, 10, QLatin1Char('0')));
}

QString AviFile(const QString& chosen)
{
    return WithExtension(chosen, QStringLiteral(".AVI"));
}

} // namespace SnapshotNames
