#include "export/container/ContainerMetadata.h"

#include <QDateTime>
#include <QTimeZone>

namespace ContainerMetadata {

namespace {

// Unit times are the unit's wall clock counted as if it were UTC: shown as they are, never converted.
QString UnitTimeText(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

ContainerFile::Metadata Of(const QString& unitName, qint64 fromSeconds, qint64 toSeconds)
{
    const QString span = UnitTimeText(fromSeconds) + QStringLiteral(" to ") + UnitTimeText(toSeconds);
    ContainerFile::Metadata metadata;
    metadata.append({"title", (unitName.isEmpty() ? span : unitName + QStringLiteral(", ") + span).toUtf8()});
    if (!unitName.isEmpty())
        metadata.append({"unit", unitName.toUtf8()});
    metadata.append({"span", span.toUtf8()});
    return metadata;
}

} // namespace ContainerMetadata
