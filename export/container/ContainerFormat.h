#pragma once

#include <QString>
#include <optional>

// What an export is written as: the unit's image archive (the payloads as received), or a standard container
// that every player opens, holding the same JPEG pictures as Motion JPEG.
enum class ContainerFormat
{
    Qxi,
    Matroska,
    Mp4,
};

namespace ContainerFormats {

// "qxi", "mkv", "mp4" (as typed on a command line, any case); nothing for another word.
std::optional<ContainerFormat> Parse(const QString& word);
// The file name extension without its dot: "qxi", "mkv", "mp4".
QString Extension(ContainerFormat format);
// The extension is appended to a name without one; any other name is used as typed.
QString WithExtension(const QString& name, ContainerFormat format);
// "site.mkv" and camera 3 give "site-cam03.mkv": the file of one camera when each camera has its own.
QString PerCameraName(const QString& name, int camera);

} // namespace ContainerFormats
