#pragma once

#include "export/ExportWorkflow.h"

#include <QString>

// The words and bar of an export's progress, the same in the File Export window, the main window's
// status area and vidora-export's terminal line.
namespace ProgressText {

// "12.5 MB written, 3.1 MB/s, 40% of the range, about 0:32 left" (the estimate once there is one).
QString Figures(const ExportProgress& progress);
// A bar of `width` characters for a terminal: "[#####-----]".
QString Bar(double share, int width);
// The percentage (0..100) a progress bar shows.
int Percent(const ExportProgress& progress);

} // namespace ProgressText
