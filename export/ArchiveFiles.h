#pragma once

#include <QByteArrayView>
#include <QString>
#include <array>
#include <memory>
#include <vector>

class SafeFile;

// The image archive files of an export: each holds the payloads of the export's Data messages as
// received, nothing of the program's own. A split export continues in files named after the first with
// the split number appended ("site.qxi", "site.qxi0001", "site.qxi0002", ...).
namespace ArchiveFiles {

inline constexpr quint64 BytesPerMegabyte = 1000000;
// "NEVER", and every copy of an event or POS line.
inline constexpr quint64 NeverSplitBytes = 8000ull * BytesPerMegabyte;

struct SizeChoice
{
    const char* item;
    int megabytes; // 0 for "CUSTOM": the operator types the value
};
// The items of the split size list, in order.
const std::array<SizeChoice, 10>& SizeChoices();

// ".qxi" is appended to a name without an extension; any other name is used as typed.
QString WithDefaultExtension(const QString& name);
// The name of split file `sequence`: the base name and the last four digits of the number, zero-padded.
QString SplitName(const QString& baseName, int sequence);

} // namespace ArchiveFiles

// The archive files of one export while it is written. Every file (the first and each split part) is
// written under a hidden temporary name beside its final name; only a complete export renames them all into
// place, replacing files of those names, and then removes the higher-numbered parts that an earlier, longer
// export of the same name left behind. A failed export removes its temporaries and leaves every existing
// file as it was. One unbuffered write per payload, so that a failing disk is known at the payload that did
// not fit.
class ArchiveFile
{
public:
    ArchiveFile();
    ~ArchiveFile();

    // Starts the export's first file.
    bool create(const QString& name);
    // Closes the current file (still under its temporary name) and starts the next part of the export.
    bool startPart(const QString& name);
    // False when the payload was not written whole; errorString() names why.
    bool write(QByteArrayView payload);
    // The export is complete: every file goes under its final name and stale higher parts are removed.
    bool commit();
    // The export failed or was cancelled: the temporaries go, existing files stay.
    void discard();

    bool isOpen() const { return !m_parts.empty(); }
    // Final name of the file being written.
    QString name() const;
    QString firstName() const { return m_firstName; }
    int parts() const { return int(m_parts.size()); }
    QString errorString() const { return m_error; }
    qint64 written() const;

    // Test seam for a full disk: writes fail once this many bytes have been written to the current file
    // (-1: never).
    qint64 failAfterBytes = -1;

private:
    void removeStaleParts();

    std::vector<std::unique_ptr<SafeFile>> m_parts;
    QString m_firstName;
    QString m_error;
};
