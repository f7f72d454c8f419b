#pragma once

#include <QString>
#include <QStringList>

// A plain INI text file edited in place: a change touches only its own line, every other line, section
// and comment stays as the file had it. Section names compare without regard to case; keys compare
// exactly (an address and the same address in other letters are different keys).
class IniFile
{
public:
    // Larger files are not read: a settings file is a few hundred lines.
    static constexpr qint64 MaximumSize = 4 * 1024 * 1024;

    // Reads the file; a missing file gives an empty one. False when it exists but cannot be read.
    bool load(const QString& path);
    // Writes all lines to the file through a temporary file, so a failed write leaves the old file.
    bool save(const QString& path) const;

    // The "key=value" lines of a section in file order (trimmed; blank and ";" comment lines left out).
    QStringList sectionLines(const QString& section) const;
    // Replaces the key's line or adds one at the end of the section (the section is added when missing).
    // False when the key cannot be written as a key: empty, holding "=", or starting with "[" or ";".
    bool setValue(const QString& section, const QString& key, const QString& value);
    // False when the key was not there.
    bool removeKey(const QString& section, const QString& key);

    // A line's key: the text before the first "=", trimmed; empty when the line has no "=".
    static QString KeyOf(const QString& line);
    // Line breaks in a value would start new lines (or sections) of their own: they become blanks.
    static QString SingleLine(const QString& text);

private:
    struct Range
    {
        qsizetype header = -1; // index of the "[section]" line, -1 when the section is missing
        qsizetype end = 0;     // one past its last line
    };
    Range find(const QString& section) const;
    qsizetype findKey(const Range& range, const QString& key) const;

    QStringList m_lines;
};
