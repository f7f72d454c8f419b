/*
 * Maps between format words, the enum and file names: Parse reads a typed word, Extension and
 * WithExtension supply the matching suffix, and PerCameraName puts a camera tag before the suffix.
 */
#include "export/container/ContainerFormat.h"

#include <QFileInfo>

namespace ContainerFormats {

std::optional<ContainerFormat> Parse(const QString& word)
{
    const QString w = word.trimmed().toLower();
    if (w == QStringLiteral("qxi"))
        return ContainerFormat::Qxi;
    if (w == QStringLiteral("mkv") || w == QStringLiteral("matroska"))
        return ContainerFormat::Matroska;
    if (w == QStringLiteral("mp4"))
        return ContainerFormat::Mp4;
    return std::nullopt;
}

QString Extension(ContainerFormat format)
{
    switch (format) {
    case ContainerFormat::Matroska:
        return QStringLiteral("mkv");
    case ContainerFormat::Mp4:
        return QStringLiteral("mp4");
    case ContainerFormat::Qxi:
        break;
    }
    return QStringLiteral("qxi");
}

QString WithExtension(const QString& name, ContainerFormat format)
{
    // A name that ends in a dot counts as having its extension, so "clip." is kept as typed and
    // does not become "clip..mkv".
    if (QFileInfo(name).suffix().isEmpty() && !name.endsWith(u'.'))
        return name + u'.' + Extension(format);
    return name;
}

QString PerCameraName(const QString& name, int camera)
{
    const QFileInfo info(name);
    const QString suffix = info.suffix();
    // The camera is padded to two digits: camera 3 gives "-cam03" and camera 12 gives "-cam12".
    const QString tag = QStringLiteral("-cam%1").arg(camera, 2, 10, QChar(u'0'));
    if (suffix.isEmpty())
        return name + tag;
    // The tag goes only before the last suffix: "a.b.mkv" and camera 3 give "a.b-cam03.mkv".
    return name.left(name.size() - suffix.size() - 1) + tag + u'.' + suffix;
}

} // namespace ContainerFormats
