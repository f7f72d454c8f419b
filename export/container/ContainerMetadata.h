#pragma once

#include "export/container/ContainerFile.h"

#include <QString>

namespace ContainerMetadata {

// The file's metadata: the unit's name (when known) and the span the export covers, on the unit's clock:
// "title" (both, for players), "unit", "span" ("YYYY-MM-DD HH:MM:SS to YYYY-MM-DD HH:MM:SS").
ContainerFile::Metadata Of(const QString& unitName, qint64 fromSeconds, qint64 toSeconds);

} // namespace ContainerMetadata
