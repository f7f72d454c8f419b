/*
 * Streams one export of recorded pictures over a TcpLink. start turns the camera mask into a list,
 * rounds the start up to a recorded moment and runs pump. pump sends up to 256 pictures per batch:
 * as fast as the connection takes them when the pacing allows it, otherwise only pictures whose
 * moment is due by elapsed time, and never past 1 MiB queued. sendNext visits each camera at a
 * moment before moving on by one frame period. end sends NoData with a status, logs and traces the
 * counts and digest, and emits ended. Export fault options can close, fall silent, corrupt,
 * misdate or never end at a chosen picture count.
 */
#include "unit/DataStream.h"

#include "diagnostics/DebugLog.h"
#include "protocol/ImageRecord.h"
#include "protocol/SessionMessages.h"
#include "unit/PictureSource.h"
#include "unit/TcpLink.h"
#include "unit/UnitContext.h"
#include "unit/UnitOptions.h"
#include "unit/UnitState.h"

#include <QJsonObject>

namespace {

// The stream stops queuing at this many bytes and goes on when the connection has taken them.
constexpr qint64 QueueLimitBytes = 1024 * 1024;
// At the recording's pace, how often the pictures that are due are sent.
constexpr int PaceTickMs = 20;
// Pictures sent per batch before the unit turns to its other connections (an AbortData among them).
constexpr int BatchPictures = 256;

} // namespace

DataStream::DataStream(TcpLink& link, UnitContext& unit, quint32 channelId, const ExportPacing& pacing, QObject* parent)
    : QObject(parent), m_link(link), m_unit(unit), m_pacing(pacing), m_channelId(channelId)
{
    // A stream that waits for room goes on as soon as the connection has handed bytes on.
    connect(&m_link, &TcpLink::bytesWritten, this, [this] {
        // Writes wake the stream only while it runs; after stop they are ignored.
        if (m_running)
            pump();
    });
    m_paceTimer.setInterval(PaceTickMs);
    // In paced mode this 20 ms timer is what sends pictures as they come due.
    connect(&m_paceTimer, &QTimer::timeout, this, &DataStream::pump);
}

qint64 DataStream::framePeriodMs() const
{
    // For example, 25 fps gives 40 ms. Rates above 1000 fps are held at 1 ms.
    return qMax<qint64>(1, qint64(1000.0 / m_unit.options->fps));
}

void DataStream::start(quint32 cameraMask, qint64 fromMs, qint64 toMs)
{
    m_cameras.clear();
    // Bit 0 is camera 1. For example, mask 0b101 gives cameras 1 and 3.
    for (int camera = 1; camera <= 32; ++camera)
        if (cameraMask & (1u << (camera - 1)))
            m_cameras << camera;
    const qint64 period = framePeriodMs();
    // The first recorded moment at or after the start: the recording holds pictures at whole periods.
    m_fromMs = fromMs <= 0 ? 0 : ((fromMs + period - 1) / period) * period;
    m_toMs = toMs;
    m_cursorMs = m_fromMs;
    m_cameraIndex = 0;
    m_running = true;
    // The clock reading pump uses to work out which moments are due.
    m_startedMs = m_unit.state->clock().elapsedMs();
    m_link.traceNote(QStringLiteral("DataStarted"), QJsonObject{{QStringLiteral("channel_id"), qint64(m_channelId)},
                                                                {QStringLiteral("from_ms"), m_fromMs},
                                                                {QStringLiteral("to_ms"), m_toMs},
                                                                {QStringLiteral("cameras"), qint64(cameraMask)}});
    m_paceTimer.start();
    pump();
}

void DataStream::pump()
{
    if (!m_running || m_unit.silent())
        return;
    const bool fast = m_pacing.mayTakeWholeConnection();
    // For example, from 120 ms with 500 ms elapsed, pictures up to moment 620 are due.
    const qint64 dueMs = m_fromMs + (m_unit.state->clock().elapsedMs() - m_startedMs);
    for (int sent = 0; m_running && sent < BatchPictures; ++sent) {
        if (faultBeforePicture())
            return;
        // toMs is inclusive: a picture at exactly toMs is still sent. An empty camera list ends
        // the export at once as Complete.
        if ((m_cursorMs > m_toMs && m_unit.options->exportFault != ExportFault::Endless) || m_cameras.isEmpty()) {
            end(Messages::DataEndStatus::Complete);
            return;
        }
        // A viewer that does not read holds the export back; nothing of a recording is ever dropped.
        if (m_link.bytesToWrite() >= QueueLimitBytes || (!fast && m_cursorMs > dueMs))
            return;
        sendNext();
    }
    // A full batch: the rest follows after the event loop has had its turn.
    if (m_running && fast && m_link.bytesToWrite() < QueueLimitBytes)
        QTimer::singleShot(0, this, &DataStream::pump);
}

void DataStream::sendNext()
{
    const UnitState& state = *m_unit.state;
    const int camera = m_cameras[m_cameraIndex];
    // The picture recorded playback shows for this moment (VideoSession::sendPicture, lowest resolution).
    const int frame = m_unit.pictures->frameAt(m_cursorMs, framePeriodMs());
    QByteArray record = m_unit.pictures->record(state.title(camera), camera, PictureSource::Low, state.ntsc(), frame);
    const bool faulty =
        m_unit.options->exportFault != ExportFault::None && m_pictures == m_unit.options->exportFaultAfter;
    qint64 pictureMs = m_cursorMs;
    if (faulty && m_unit.options->exportFault == ExportFault::Outside)
        pictureMs = m_toMs + 3600 * 1000;
    ImageRecord::PatchPictureMoment(record, pictureMs, quint8(camera));
    if (faulty && m_unit.options->exportFault == ExportFault::Corrupt)
        record.truncate(record.size() / 2);
    // The digest and byte count cover the record as sent, faults included, without the Data
    // message around it.
    m_digest.addData(record);
    m_payloadBytes += record.size();
    ++m_pictures;
    m_link.send(Messages::BuildData(m_channelId, Messages::Data{record}));
    // With cameras 1 and 3 and a 40 ms period: moment 120 for camera 1, then 120 for camera 3,
    // then 160.
    if (++m_cameraIndex >= m_cameras.size()) {
        m_cameraIndex = 0;
        m_cursorMs += framePeriodMs();
    }
}

bool DataStream::faultBeforePicture()
{
    const UnitOptions& options = *m_unit.options;
    // m_faulted makes a fault fire once. Corrupt, Outside and Endless act elsewhere.
    if (m_pictures != options.exportFaultAfter || m_faulted)
        return false;
    switch (options.exportFault) {
    case ExportFault::Close:
        m_faulted = true;
        WriteDebugLine(Diagnostics::General, QStringLiteral("vidora-unit %1: export fault: closing after %2 pictures")
                                                 .arg(m_unit.addressText)
                                                 .arg(m_pictures));
        // Neither fault sends NoData or emits ended. Close also ends the connection once its bytes
        // are written.
        stop();
        m_link.closeAfterWriting();
        return true;
    case ExportFault::Silent:
        m_faulted = true;
        WriteDebugLine(Diagnostics::General, QStringLiteral("vidora-unit %1: export fault: silent after %2 pictures")
                                                 .arg(m_unit.addressText)
                                                 .arg(m_pictures));
        stop();
        return true;
    case ExportFault::None:
    case ExportFault::Corrupt:
    case ExportFault::Outside:
    case ExportFault::Endless:
        break;
    }
    return false;
}

void DataStream::abort()
{
    if (!m_running)
        return;
    // NoData with Aborted is sent only while the stream runs.
    end(Messages::DataEndStatus::Aborted);
}

void DataStream::stop()
{
    if (!m_running)
        return;
    // Sends nothing and emits nothing; end and the fault paths add those themselves.
    m_running = false;
    m_paceTimer.stop();
}

void DataStream::connectionClosed()
{
    if (!m_running)
        return;
    // No NoData is sent, since the connection is gone, and ended is not emitted.
    stop();
    WriteDebugLine(
        Diagnostics::General,
        QStringLiteral("vidora-unit %1: export on channel %2 stopped: the connection closed after %3 pictures")
            .arg(m_unit.addressText)
            .arg(m_channelId, 8, 16, QChar(u'0'))
            .arg(m_pictures));
    m_link.traceNote(QStringLiteral("DataStopped"), QJsonObject{{QStringLiteral("channel_id"), qint64(m_channelId)},
                                                                {QStringLiteral("messages"), m_pictures}});
}

void DataStream::end(qint32 status)
{
    // Stopping first keeps bytesWritten and the timer from pumping after NoData.
    stop();
    m_link.send(Messages::BuildNoData(m_channelId, Messages::NoData{quint32(status)}));
    const QString digest = QString::fromLatin1(m_digest.result().toHex());
    WriteDebugLine(Diagnostics::General,
                   QStringLiteral("vidora-unit %1: export on channel %2 ended with status %3: %4 pictures, %5 bytes")
                       .arg(m_unit.addressText)
                       .arg(m_channelId, 8, 16, QChar(u'0'))
                       .arg(status)
                       .arg(m_pictures)
                       .arg(m_payloadBytes));
    m_link.traceNote(QStringLiteral("DataEnded"), QJsonObject{{QStringLiteral("channel_id"), qint64(m_channelId)},
                                                              {QStringLiteral("status"), status},
                                                              {QStringLiteral("messages"), m_pictures},
                                                              {QStringLiteral("payload_bytes"), m_payloadBytes},
                                                              {QStringLiteral("payload_sha256"), digest}});
    Q_EMIT ended();
}
