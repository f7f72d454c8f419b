/*
 * Wraps a ContainerWriter for one export run. create starts a new writer for a file and camera
 * mask. write sends each payload through PictureTimes when its record time can be read. commit
 * flushes that sorter, finishes the writer and keeps its file names and picture count.
 */
#include "export/container/ContainerExport.h"

#include "export/container/RecordTime.h"

ContainerExport::ContainerExport(const ContainerWriter::Options& options)
    : m_options(options),
      m_times([this](QByteArrayView record, qint64 timeMs) { return m_writer && m_writer->add(record, timeMs); })
{}

ContainerExport::~ContainerExport()
{
    discard();
}

bool ContainerExport::create(const QString& name, quint32 cameraMask)
{
    discard();
    m_error.clear();
    m_names.clear();
    m_pictures = 0;
    // Replaced, so no picture held from an earlier run is flushed into this file.
    m_times = PictureTimes(
        [this](QByteArrayView record, qint64 timeMs) { return m_writer && m_writer->add(record, timeMs); });
    m_writer = std::make_unique<ContainerWriter>(name, m_options);
    m_writer->failAfterBytes = failAfterBytes;
    m_writer->expectCameras(cameraMask);
    return true;
}

void ContainerExport::setCameraMask(quint32 mask)
{
    if (m_writer)
        m_writer->expectCameras(mask);
}

void ContainerExport::setMetadata(const ContainerFile::Metadata& metadata)
{
    m_options.metadata = metadata;
    if (m_writer)
        m_writer->setMetadata(metadata);
}

bool ContainerExport::write(QByteArrayView payload)
{
    if (!m_writer)
        return false;
    const std::optional<RecordTime::Time> time = RecordTime::Of(payload);
    const bool ok = time ? m_times.add(payload, time->camera, time->seconds, time->milliseconds)
                         : m_writer->add(payload, 0); // passed over with its log line
    if (!ok)
        m_error = m_writer->errorString();
    return ok;
}

bool ContainerExport::commit()
{
    if (!m_writer)
        return false;
    // Pictures still held by the time sorter are written before the writer finishes; if either
    // step fails, the writer's error is kept and the writer is dropped.
    if (!m_times.flush() || !m_writer->finish()) {
        m_error = m_writer->errorString();
        m_writer.reset();
        return false;
    }
    m_names = m_writer->fileNames();
    m_pictures = m_writer->picturesWritten();
    m_writer.reset();
    return true;
}

void ContainerExport::discard()
{
    m_writer.reset(); // its files' temporaries go with it
}
