#pragma once

#include <QByteArrayView>
#include <QString>

// A file that must never be seen half-written or lost: it is written under a hidden temporary name in the
// target folder (".<name>.<pid>.part") and renamed over the final name only when it is complete, so an
// existing file is replaced only then and a failure leaves it untouched. The temporary name carries the
// writer's process id, so the leftovers of a killed writer can be told from those of a running one and
// removed at the next start (RemoveStaleTemporaries).
//
// A streamed file goes open() -> write()... -> commit(); several parts of one export can each be finished()
// (closed, still under their temporary names) and committed together at the end. Anything not committed is
// removed when the object goes.
class SafeFile
{
public:
    SafeFile() = default;
    ~SafeFile();
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    // Creates the temporary for finalName. False (errorString() says why) when the folder cannot take it
    // or the final name is held by something that is not a file.
    bool open(const QString& finalName);
    // The bytes whole, or false with the system's reason ("No space left on device", "File too large").
    bool write(QByteArrayView bytes);
    // Flushes the temporary to the disk and closes it, keeping it under its temporary name.
    bool finish();
    // finish() if still open, then renames the temporary over the final name.
    bool commit();
    // Closes and removes the temporary; the final name is never touched.
    void discard();

    bool isOpen() const { return m_fd >= 0; }
    bool committed() const { return m_committed; }
    QString finalName() const { return m_finalName; }
    QString temporaryName() const { return m_temporaryName; }
    QString errorString() const { return m_error; }
    qint64 written() const { return m_written; }

    // Test seam for a full disk: writes fail with ENOSPC once this many bytes are in the file (-1: never).
    qint64 failAfterBytes = -1;

    // The hidden temporary of finalName for the process pid.
    static QString TemporaryNameFor(const QString& finalName, qint64 pid);
    // Removes this user's temporaries in folder whose writer is no longer running; returns how many went.
    // A running writer's, and other users', are kept.
    static int RemoveStaleTemporaries(const QString& folder);
    // A whole file in one go, with the same guarantees (for small files: snapshots, state).
    static bool WriteWhole(const QString& finalName, QByteArrayView bytes, QString* error = nullptr);
    // The system's text for an errno value, in the C locale's words ("No space left on device").
    static QString SystemErrorText(int errorNumber);

private:
    bool fail(int errorNumber);
    void closeDescriptor();

    int m_fd = -1;
    QString m_finalName;
    QString m_temporaryName;
    QString m_error;
    qint64 m_written = 0;
    bool m_committed = false;
};
