#pragma once

#include "export/container/ContainerFile.h"
#include "export/container/ContainerFormat.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>

// Writes image records into Matroska or MP4 without re-encoding: one video track per camera (or one file
// per camera), each picture at its own time in milliseconds relative to the first picture written, the
// pixel shape from the picture's size, the camera title as the track's name, the sound where the records
// carry it. A single file must know its tracks before it starts, so the first pictures wait until every
// expected camera has shown one (or a few seconds of pictures have come). A damaged record, a picture of a
// camera that appears after the file started, and a picture not later than the one before it of its
// camera are passed over with a log line and counted. Nothing is under a final name before finish()
// succeeds; a failure or discard() removes every temporary.
class ContainerWriter
{
public:
    struct Options
    {
        ContainerFormat format = ContainerFormat::Matroska;
        bool perCamera = false; // "name-cam03.mkv", ... instead of one file
        ContainerFile::Metadata metadata;
    };

    ContainerWriter(const QString& fileName, const Options& options);
    ~ContainerWriter();
    ContainerWriter(const ContainerWriter&) = delete;
    ContainerWriter& operator=(const ContainerWriter&) = delete;

    // The cameras whose first pictures a single file waits for (bit 0 = camera 1); 0: a few seconds decide.
    void expectCameras(quint32 mask) { m_expected = mask; }
    // Metadata of the files not started yet.
    void setMetadata(const ContainerFile::Metadata& metadata) { m_options.metadata = metadata; }
    // One record taken at timeMs (unit clock, milliseconds). False only when writing failed: errorString()
    // says why and every file is given up.
    bool add(QByteArrayView record, qint64 timeMs);
    // Finishes every file and puts them under their names; false (and nothing kept) on a failure.
    bool finish();
    void discard();

    QString errorString() const { return m_error; }
    QString fileName() const { return m_fileName; }
    // The final names of the files written (after finish()), or being written.
    QStringList fileNames() const;
    qint64 picturesWritten() const { return m_written; }
    qint64 picturesSkipped() const { return m_skipped; }
    qint64 bytesWritten() const;

    // Test seam: every file fails to write past this many bytes (-1: never).
    qint64 failAfterBytes = -1;

    // How long a single file waits for the cameras it expects, in unit time, and how much it holds meanwhile.
    static constexpr qint64 WaitForCamerasMs = 3000;
    static constexpr qsizetype WaitBytes = 64 * 1024 * 1024;

private:
    struct Picture
    {
        int camera = 0;
        qint64 timeMs = 0;
        QSize size;
        QString title;
        int soundRate = 0;
        QByteArray pcm;
    };
    struct Output
    {
        std::unique_ptr<ContainerFile> file;
        std::map<int, int> trackOf; // camera -> track
        std::map<int, qint64> lastMs;
    };
    struct Waiting
    {
        Picture picture;
        QByteArray record;
    };

    std::optional<Picture> read(QByteArrayView record, qint64 timeMs);
    bool startSingle();
    bool startOutput(Output& output, const QString& name, const QList<Picture>& firsts);
    bool write(Output& output, const Picture& picture, QByteArrayView record);
    bool failed(const QString& why);
    void skip(const QString& why);

    QString m_fileName;
    Options m_options;
    quint32 m_expected = 0;
    std::optional<qint64> m_originMs;
    std::map<int, Output> m_outputs; // key 0: the single file; else the camera of its own file
    QList<Waiting> m_waiting;
    qsizetype m_waitingBytes = 0;
    QSet<int> m_lateCameras;
    QString m_error;
    qint64 m_written = 0;
    qint64 m_skipped = 0;
    bool m_finished = false;
};
