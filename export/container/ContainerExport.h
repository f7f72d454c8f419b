#pragma once

#include "export/container/ContainerWriter.h"
#include "export/container/PictureTimes.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <memory>

// An export written straight into a container while it downloads: each Data payload (an image record) is
// timed (PictureTimes) and handed to the ContainerWriter. The same calls as the archive file's, so the
// export workflow treats both alike; containers are never split.
class ContainerExport
{
public:
    explicit ContainerExport(const ContainerWriter::Options& options);
    ~ContainerExport();

    bool create(const QString& name, quint32 cameraMask);
    void setCameraMask(quint32 mask);
    void setMetadata(const ContainerFile::Metadata& metadata);
    bool write(QByteArrayView payload);
    bool commit();
    void discard();

    bool isOpen() const { return bool(m_writer); }
    QString errorString() const { return m_error; }
    QStringList fileNames() const { return m_names; }
    qint64 picturesWritten() const { return m_pictures; }

    qint64 failAfterBytes = -1; // test seam, as the writer's

private:
    ContainerWriter::Options m_options;
    std::unique_ptr<ContainerWriter> m_writer;
    PictureTimes m_times;
    QString m_error;
    QStringList m_names;
    qint64 m_pictures = 0;
};
