/*
 * Turns an ExportProgress into the progress words every front end shows: megabytes written and
 * rate, the percentage of the range covered, an estimate of the time left once there is one, and a
 * text bar.
 */
#include "export/ProgressText.h"

#include <QCoreApplication>

namespace ProgressText {

namespace {

QString Megabytes(double bytes)
{
    return QString::number(bytes / 1e6, 'f', 1);
}

// An hour or more shows hours, so 3725 seconds gives "1:02:05"; anything shorter shows minutes and
// seconds, so 95 gives "1:35".
QString Duration(qint64 seconds)
{
    if (seconds >= 3600)
        return QStringLiteral("%1:%2:%3")
            .arg(seconds / 3600)
            .arg(seconds / 60 % 60, 2, 10, QChar(u'0'))
            .arg(seconds % 60, 2, 10, QChar(u'0'));
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QChar(u'0'));
}

} // namespace

QString Figures(const ExportProgress& progress)
{
    QString text = QCoreApplication::translate("ProgressText", "%1 MB written, %2 MB/s, %3% of the range")
                       .arg(Megabytes(double(progress.bytesWritten)), Megabytes(progress.bytesPerSecond))
                       .arg(Percent(progress));
    if (progress.secondsLeft)
        text += QCoreApplication::translate("ProgressText", ", about %1 left").arg(Duration(*progress.secondsLeft));
    return text;
}

QString Bar(double share, int width)
{
    // Rounds to the nearest character and clamps to 0..width, so 0.44 at width 10 gives 4 filled
    // and 6 empty.
    const int filled = qBound(0, int(share * width + 0.5), width);
    return QLatin1Char('[') + QString(filled, QLatin1Char('#')) + QString(width - filled, QLatin1Char('-')) +
           QLatin1Char(']');
}

int Percent(const ExportProgress& progress)
{
    // Rounded to the nearest percent and clamped, so a covered share of 0.404 shows 40.
    return qBound(0, int(progress.covered * 100.0 + 0.5), 100);
}

} // namespace ProgressText
