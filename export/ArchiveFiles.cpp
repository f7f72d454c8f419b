#include "export/ArchiveFiles.h"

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
    if (QFileInfo(name).suffix().isEmpty() && !name.endsWith(u'.'))
        return name + QStringLiteral(".qxi");
    return name;
}

QString SplitName(const QString& baseName, int sequence)
{
    return baseName + QStringLiteral("%1").arg(qAbs(sequence) % 10000, 4, 10, QChar(u'0'));
}

} // namespace ArchiveFiles

bool ArchiveFile::create(const QString& name)
{
    close();
    m_written = 0;
    m_error.clear();
    m_file.setFileName(name);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        m_error = m_file.errorString();
        return false;
    }
    return true;
}

bool ArchiveFile::write(QByteArrayView payload)
{
    if (!m_file.isOpen()) {
        m_error = QStringLiteral("the file is not open");
        return false;
    }
    if (failAfterBytes >= 0 && m_written + payload.size() > failAfterBytes) {
        m_error = QStringLiteral("No space left on device");
        return false;
    }
    const qint64 done = m_file.write(payload.data(), payload.size());
    if (done != payload.size()) {
        m_error = m_file.errorString();
        if (done > 0)
            m_written += done;
        return false;
    }
    m_written += done;
    return true;
}

void ArchiveFile::close()
{
    if (m_file.isOpen())
        m_file.close();
}
