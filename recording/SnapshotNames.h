#pragma once

#include <QString>

// File names of saved pictures and clips, made from the name chosen in the save dialog.
namespace SnapshotNames {

// The name with its extension (from the last dot of the file name, if any) replaced by `extension`.
QString ChangeExtension(const QString& chosen, const QString& extension);
// The chosen name when its extension is `extension` in any case (the operator's "yard.jpg" stays as typed),
// otherwise the name with its extension changed to `extension`.
QString WithExtension(const QString& chosen, const QString& extension);
// A snapshot: the chosen name with ".JPG" (or the ".jpg" typed).
QString SnapshotFile(const QString& chosen);
// One camera of a multi-camera snapshot: the chosen name without its extension, "_Cam", the camera as two
// digits, ".JPG" (yard.jpg, camera 4: yard_Cam04.JPG).
QString CameraSnapshotFile(const QString& chosen, int camera);
// A clip: the chosen name with ".AVI" (or the ".avi" typed).
QString AviFile(const QString& chosen);

} // namespace SnapshotNames
