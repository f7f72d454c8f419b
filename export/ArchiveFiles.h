#pragma once

#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <array>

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

// One archive file being written: one unbuffered write per payload, so that a failing disk is known at
// the payload that did not fit.
class ArchiveFile
{
public:
    bool create(const QString& name);
    // False when the payload was not written whole; errorString() names why.
    bool write(QByteArrayView payload);
    void close();
    bool isOpen() const { return m_file.isOpen(); }
    QString name() const { return m_file.fileName(); }
    QString errorString() const { return m_error; }
    qint64 written() const { return m_written; }

    // Test seam for a full disk: writes fail once this many bytes have been written to this file (-1: never).
    qint64 failAfterBytes = -1;

private:
    QFile m_file;
    QString m_error;
    qint64 m_written = 0;
};
