/*
 * Supplies the split-size choices, the archive naming helpers, and ArchiveFile, which keeps one
 * SafeFile per part of an export in part order. create drops any earlier parts and opens the first
 * file. startPart finishes the current part before opening the next, and write goes only to the
 * newest part. commit commits the parts in order, then removes higher-numbered leftovers; discard,
 * which the destructor and a failed commit also run, drops every part.
 */
#include "export/ArchiveFiles.h"

#include "platform/SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

namespace ArchiveFiles {

const std::array<SizeChoice, 10>& SizeChoices()
{
    // The items exactly as the window lists them, spacing included.
    static const std::array<SizeChoice, 10> choices = {{
        {QT_TRANSLATE_NOOP("ArchiveFiles", "NEVER"), 8000},
        {"CDR        640 MB", 640},
        {"CDR        690 MB", 690},
        {"CDR        610 MB", 610},
        {"CDR        660 MB ", 660},
        {"ZIP100      85 MB", 85},
        {"ZIP250    220 MB", 220},
        {"JAZ1       900 MB", 900},
        {"JAZ2     1800 MB", 1800},
        {QT_TRANSLATE_NOOP("ArchiveFiles", "CUSTOM"), 0},
    }};
    return choices;
}

QString WithDefaultExtension(const QString& name)
{
    // "site" becomes "site.qxi", and "site.mkv" stays as it is. "site." has an empty suffix but
    // ends with a dot, so it is also kept as typed.
    if (QFileInfo(name).suffix().isEmpty() && !name.endsWith(u'.'))
        return name + QStringLiteral(".qxi");
    return name;
}

QString SplitName(const QString& baseName, int sequence)
{
    // ("site.qxi", 7) gives "site.qxi0007", 12345 gives "site.qxi2345", and -3 gives
    // "site.qxi0003".
    return baseName + QStringLiteral("%1").arg(qAbs(sequence) % 10000, 4, 10, QChar(u'0'));
}

} // namespace ArchiveFiles

ArchiveFile::ArchiveFile() = default;

ArchiveFile::~ArchiveFile()
{
    discard();
}

bool ArchiveFile::create(const QString& name)
{
    discard();
    m_firstName = name;
    return startPart(name);
}

bool ArchiveFile::startPart(const QString& name)
{
    m_error.clear();
    // If the current part fails to finish, it stays the newest part and no new part is opened.
    if (!m_parts.empty() && !m_parts.back()->finish()) {
        m_error = m_parts.back()->errorString();
        return false;
    }
    auto part = std::make_unique<SafeFile>();
    if (!part->open(name)) {
        m_error = part->errorString();
        return false;
    }
    // Each new part inherits the test limit. write sets it again, so a change takes effect on the
    // current part.
    part->failAfterBytes = failAfterBytes;
    m_parts.push_back(std::move(part));
    return true;
}

bool ArchiveFile::write(QByteArrayView payload)
{
    if (m_parts.empty()) {
        m_error = QStringLiteral("the file is not open");
        return false;
    }
    SafeFile& part = *m_parts.back();
    part.failAfterBytes = failAfterBytes;
    if (part.write(payload))
        return true;
    m_error = part.errorString();
    return false;
}

bool ArchiveFile::commit()
{
    for (const auto& part : m_parts) {
        // The first part that fails to commit ends the loop. Its error is kept, and every part is
        // dropped.
        if (!part->commit()) {
            m_error = part->errorString();
            discard();
            return false;
        }
    }
    // This must run before m_parts is cleared, because the part count sets where the stale series
    // starts.
    removeStaleParts();
    m_parts.clear();
    return true;
}

void ArchiveFile::removeStaleParts()
{
    // Parts of an earlier export are numbered on from where this one ended; a gap ends the series.
    for (int sequence = int(m_parts.size()); sequence < 10000; ++sequence) {
        // With 3 parts written (site.qxi, 0001 and 0002), removal starts at site.qxi0003.
        const QString stale = ArchiveFiles::SplitName(m_firstName, sequence);
        if (!QFileInfo(stale).isFile() || !QFile::remove(stale))
            break;
    }
}

void ArchiveFile::discard()
{
    m_parts.clear(); // each part removes its temporary
}

QString ArchiveFile::name() const
{
    // These report the newest part: an empty name and 0 bytes when nothing is open.
    return m_parts.empty() ? QString() : m_parts.back()->finalName();
}

qint64 ArchiveFile::written() const
{
    return m_parts.empty() ? 0 : m_parts.back()->written();
}
