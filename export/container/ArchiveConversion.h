#pragma once

#include "export/ExportCommandLine.h"

#include <QString>
#include <QStringList>

// "vidora-export convert": image archives into a Matroska or MP4 file. Each archive is read as a series of
// parts; several archives are joined in the time order of their first pictures; a first pass learns the
// cameras (so the single file has a track for each) and the span, the second writes every picture through
// the ContainerWriter. Runs on the calling thread; cancel() (from a signal handler's event) stops it at the
// next batch of pictures, leaving no file behind.
class ArchiveConversion
{
public:
    struct Result
    {
        int exitCode = ExportOptions::Complete;
        QString text;
        QStringList files;
        qint64 pictures = 0;
        qint64 passedOver = 0;
    };

    explicit ArchiveConversion(const ConvertOptions& options);

    Result run();
    void cancel() { m_cancelled = true; }

    // Test seam: the files fail to write past this many bytes (-1: never).
    qint64 failAfterBytes = -1;

private:
    ConvertOptions m_options;
    bool m_cancelled = false;
};
