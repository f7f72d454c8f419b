/*
 * Keeps a settings file as a list of its text lines and edits that list in place: find locates a
 * section's line range, findKey a key inside it, and the public edits work through those two.
 * Nothing reaches the disk until save writes every line back, each followed by a line break. A
 * file read with CRLF endings is therefore written with LF only.
 */
#include "settings/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

bool IsSectionHeader(const QString& trimmed)
{
    return trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'));
}

QString SectionName(const QString& trimmed)
{
    return trimmed.mid(1, trimmed.size() - 2).trimmed();
}

} // namespace

bool IniFile::load(const QString& path)
{
    // Cleared first, so a missing or unreadable file leaves no lines from an earlier load.
    m_lines.clear();
    QFile file(path);
    if (!QFileInfo::exists(path))
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Only what the file holds is asked for: a read of the whole limit would reserve it at every load.
    const QByteArray contents = file.read(qMin(file.size(), MaximumSize));
    // A file over MaximumSize reads only the limit and is not at its end, so it fails, and the
    // lines stay empty.
    if (!file.atEnd())
        return false;
    m_lines = QString::fromUtf8(contents).split(QLatin1Char('\n'));
    // Splitting on LF and dropping a trailing CR reads LF and CRLF files alike.
    for (QString& line : m_lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    // A final line break leaves one empty piece that is not a line of the file.
    if (!m_lines.isEmpty() && m_lines.constLast().isEmpty())
        m_lines.removeLast();
    return true;
}

bool IniFile::save(const QString& path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const QString& line : m_lines) {
        file.write(line.toUtf8());
        file.write("\n");
    }
    return file.commit();
}

IniFile::Range IniFile::find(const QString& section) const
{
    Range range;
    // Only the first header with the name counts: the next header of any name ends its range and
    // returns. With lines [A], x=1, blank, [B], y=2, finding "b" gives header 3, end 5; finding
    // "A" gives header 0, end 3.
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QString trimmed = m_lines.at(i).trimmed();
        if (!IsSectionHeader(trimmed))
            continue;
        if (range.header >= 0) {
            range.end = i;
            return range;
        }
        if (SectionName(trimmed).compare(section, Qt::CaseInsensitive) == 0)
            range.header = i;
    }
    // Reached when the section is the last one, or missing (header stays -1 and end is the line
    // count).
    range.end = m_lines.size();
    return range;
}

qsizetype IniFile::findKey(const Range& range, const QString& key) const
{
    if (range.header < 0)
        return -1;
    for (qsizetype i = range.header + 1; i < range.end; ++i)
        if (KeyOf(m_lines.at(i)) == key)
            return i;
    return -1;
}

QStringList IniFile::sectionLines(const QString& section) const
{
    QStringList lines;
    const Range range = find(section);
    if (range.header < 0)
        return lines;
    for (qsizetype i = range.header + 1; i < range.end; ++i) {
        const QString trimmed = m_lines.at(i).trimmed();
        if (!trimmed.isEmpty() && !trimmed.startsWith(QLatin1Char(';')))
            lines << trimmed;
    }
    return lines;
}

bool IniFile::setValue(const QString& section, const QString& key, const QString& value)
{
    const QString cleanKey = SingleLine(key).trimmed();
    if (cleanKey.isEmpty() || cleanKey.contains(QLatin1Char('=')) || cleanKey.startsWith(QLatin1Char('[')) ||
        cleanKey.startsWith(QLatin1Char(';')))
        return false;
    const QString line = cleanKey + QLatin1Char('=') + SingleLine(value).trimmed();
    Range range = find(section);
    if (range.header < 0) {
        // A new section goes at the end of the file, parted from a non-blank last line by one
        // blank line.
        if (!m_lines.isEmpty() && !m_lines.constLast().trimmed().isEmpty())
            m_lines << QString();
        m_lines << QLatin1Char('[') + section + QLatin1Char(']') << line;
        return true;
    }
    const qsizetype existing = findKey(range, cleanKey);
    if (existing >= 0) {
        m_lines[existing] = line;
        return true;
    }
    // After the section's last non-blank line, so that a blank line before the next section stays.
    qsizetype at = range.end;
    // With [A], x=1, blank, [B], a new key of A starts at 3, steps back over the blank to 2 and
    // lands right after x=1; it never moves above the line after the header.
    while (at > range.header + 1 && m_lines.at(at - 1).trimmed().isEmpty())
        --at;
    m_lines.insert(at, line);
    return true;
}

bool IniFile::removeKey(const QString& section, const QString& key)
{
    const qsizetype existing = findKey(find(section), key);
    if (existing < 0)
        return false;
    m_lines.removeAt(existing);
    return true;
}

QString IniFile::KeyOf(const QString& line)
{
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    // For example, " a = b=c" gives "a".
    return equals < 0 ? QString() : line.first(equals).trimmed();
}

QString IniFile::SingleLine(const QString& text)
{
    QString single = text;
    single.replace(QLatin1Char('\r'), QLatin1Char(' '));
    single.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return single;
}
