/*
 * Opens an archive series, the first file plus its numbered parts, and maps each part read-only.
 * It keeps views of the mappings with their running byte starts, so a position in the series is
 * partStart(part) + offset. open starts from whichever file of the series was given and stops at
 * the first missing part or at MaxParts. It fails only when the first file cannot be opened or
 * mapped; a later failure just ends the series with a log line.
 */
#include "archive/ArchiveSeries.h"

#include "diagnostics/DebugLog.h"

#include <QFile>
#include <QFileInfo>

namespace {

constexpr int SuffixDigits = 4;

// True for a name that ends in four ASCII digits after at least one other character. isDigit also
// accepts other Unicode digits, which the > '9' test rejects.
bool EndsInPartNumber(const QString& name)
{
    if (name.size() <= SuffixDigits)
        return false;
    for (qsizetype i = name.size() - SuffixDigits; i < name.size(); ++i)
        if (!name[i].isDigit() || name[i].unicode() > '9')
            return false;
    return true;
}

} // namespace

ArchiveSeries::ArchiveSeries() = default;
ArchiveSeries::~ArchiveSeries() = default;

QString ArchiveSeries::FirstFileOf(const QString& anyFile)
{
    // A name such as base0003 leads back to base only when base exists as a file; otherwise the
    // given name is taken as the first file.
    if (EndsInPartNumber(anyFile)) {
        const QString first = anyFile.left(anyFile.size() - SuffixDigits);
        if (QFileInfo(first).isFile())
            return first;
    }
    return anyFile;
}

QString ArchiveSeries::PartPath(const QString& firstFile, int index)
{
    if (index <= 0)
        return firstFile;
    // Parts from 1 on append four zero-padded digits: index 3 gives first + "0003".
    return firstFile + QStringLiteral("%1").arg(index % MaxParts, SuffixDigits, 10, QChar(u'0'));
}

bool ArchiveSeries::mapPart(const QString& path, Part& part)
{
    part.path = path;
    part.file = std::make_unique<QFile>(path);
    if (!QFileInfo(path).isFile() || !part.file->open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("cannot open %1: %2").arg(path, part.file->errorString());
        return false;
    }
    const qint64 size = part.file->size();
    // An empty file is not mapped and keeps an empty view, but it still counts as a part.
    if (size > 0) {
        const uchar* mapped = part.file->map(0, size);
        if (!mapped) {
            m_error = QStringLiteral("cannot map %1: %2").arg(path, part.file->errorString());
            return false;
        }
        part.bytes = QByteArrayView(reinterpret_cast<const char*>(mapped), qsizetype(size));
    }
    // The mapping outlives the descriptor, so a long series does not hold thousands of files open.
    part.file->close();
    return true;
}

bool ArchiveSeries::open(const QString& anyFile)
{
    m_parts.clear();
    m_totalBytes = 0;
    m_error.clear();
    const QString first = FirstFileOf(anyFile);
    for (int index = 0; index < MaxParts; ++index) {
        const QString path = PartPath(first, index);
        if (index > 0 && !QFileInfo::exists(path))
            break;
        Part part;
        if (!mapPart(path, part)) {
            if (index == 0)
                return false;
            WriteDebugLine(Diagnostics::General, QStringLiteral("Archive %1: the series ends before part %2: %3")
                                                     .arg(first, QString::number(index), m_error));
            m_error.clear();
            break;
        }
        // start is the total size of all earlier parts: parts of 100 and 50 bytes start at 0 and
        // 100, and the total becomes 150.
        part.start = m_totalBytes;
        m_totalBytes += part.bytes.size();
        m_parts.push_back(std::move(part));
    }
    return true;
}

QByteArrayView ArchiveSeries::part(int index) const
{
    return index >= 0 && index < partCount() ? m_parts[size_t(index)].bytes : QByteArrayView();
}

QString ArchiveSeries::partPath(int index) const
{
    return index >= 0 && index < partCount() ? m_parts[size_t(index)].path : QString();
}

qint64 ArchiveSeries::partStart(int index) const
{
    if (index < 0)
        return 0;
    // An index past the last part gives the total size, the position just after the whole series.
    return index < partCount() ? m_parts[size_t(index)].start : m_totalBytes;
}
