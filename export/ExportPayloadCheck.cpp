/*
 * Checks each export payload before it is written. start() clears all state for a new export, and
 * check() is then called once per payload in arrival order. Each payload passes through the tests
 * in turn: whole JPEG, information block, requested camera, inside the span, not out of order,
 * then the per-second limit. The first failure returns its verdict and keeps a description for
 * lastRefusal(). Only an accepted picture moves the first and last seconds and the picture count.
 */
#include "export/ExportPayloadCheck.h"

#include "protocol/ImageRecord.h"
#include "protocol/ImageRecordReader.h"

#include <QCoreApplication>

namespace {

// A whole JPEG: its start-of-image marker first and its end-of-image marker last, so a payload cut short or
// padded out is not taken for a picture.
bool WholeJpeg(QByteArrayView payload)
{
    const auto byte = [&](qsizetype i) {
        return quint8(payload[i]);
    };
    const qsizetype n = payload.size();
    // The size test comes first: fewer than four bytes cannot hold both two-byte markers, and it
    // keeps the end reads from indexing before the start.
    return n >= 4 && byte(0) == 0xFF && byte(1) == 0xD8 && byte(n - 2) == 0xFF && byte(n - 1) == 0xD9;
}

} // namespace

void ExportPayloadCheck::start(quint32 cameraMask, qint64 fromSeconds, qint64 toSeconds)
{
    *this = ExportPayloadCheck{};
    m_cameraMask = cameraMask;
    m_from = fromSeconds;
    m_to = toSeconds;
}

ExportPayloadCheck::Verdict ExportPayloadCheck::refuse(Verdict verdict, const QString& why)
{
    m_refusal = why;
    return verdict;
}

ExportPayloadCheck::Verdict ExportPayloadCheck::check(QByteArrayView payload)
{
    if (!WholeJpeg(payload))
        return refuse(Verdict::Damaged, QStringLiteral("%1 bytes that are not a whole picture").arg(payload.size()));
    const std::optional<ImageRecordReader::InfoBlock> info = ImageRecordReader::FindInfoBlock(payload);
    if (!info || !info->infoWord)
        return refuse(Verdict::Damaged,
                      QStringLiteral("a picture of %1 bytes without its information block").arg(payload.size()));
    // The camera number counts from 1, so camera 3 is bit 2 (value 4) of the mask. Numbers outside
    // 1 to 32 are refused before the shift, which keeps it within 32 bits.
    const int camera = info->cameraByte & ~ImageRecord::PosTextCameraBit;
    const qint64 seconds = info->time.seconds;
    const QString what = QStringLiteral("camera %1 at %2").arg(camera).arg(seconds);
    if (camera < 1 || camera > HighestCamera || !(m_cameraMask & (1u << (camera - 1))))
        return refuse(Verdict::OtherCamera, what);
    if (seconds < m_from || seconds > m_to)
        return refuse(Verdict::OutsideSpan, what);
    // Equal seconds pass, since many pictures share a second; only a step back is refused.
    if (m_last && seconds < *m_last)
        return refuse(Verdict::OutOfOrder, what + QStringLiteral(" after a picture at %1").arg(*m_last));
    // The counts cover only the current second. For example, 250 pictures of camera 2 at second
    // 100 pass, a 251st at 100 is TooMany, and one at 101 starts again from 1.
    if (!m_last || seconds != *m_last)
        m_countAtLast.fill(0);
    if (++m_countAtLast[size_t(camera - 1)] > MostPicturesPerCameraSecond)
        return refuse(Verdict::TooMany, what);
    if (!m_first)
        m_first = seconds;
    m_last = seconds;
    ++m_pictures;
    return Verdict::Accepted;
}

QString ExportPayloadCheck::FailureText(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Damaged:
        return QCoreApplication::translate("ExportPayloadCheck", "The unit sent a damaged picture");
    case Verdict::OtherCamera:
        return QCoreApplication::translate("ExportPayloadCheck", "The unit sent a picture of a camera not asked for");
    case Verdict::OutsideSpan:
        return QCoreApplication::translate("ExportPayloadCheck", "The unit sent a picture outside the requested span");
    case Verdict::OutOfOrder:
        return QCoreApplication::translate("ExportPayloadCheck", "The unit sent a picture out of time order");
    case Verdict::TooMany:
        return QCoreApplication::translate("ExportPayloadCheck",
                                           "The unit sent more pictures of one moment than a recording holds");
    case Verdict::Accepted:
        break;
    }
    return {};
}
