#pragma once

#include "protocol/ImageRecord.h"
#include "tests/support/WaitFor.h"

#include <QByteArray>

// Shared pieces of the picture-path tests: a Qt application for queued calls and sockets (the waits are
// the shared WaitFor and ServePostedEvents), and image records made from real JPEGs.
namespace VideoTest {

// A 704x576 quality-80 test pattern, encoded once.
const QByteArray& Jpeg704x576();
// A 176x144 picture, for bursts.
const QByteArray& SmallJpeg();
QByteArray Record(quint8 camera, const QByteArray& title = "Camera", quint16 flags = 0, quint8 changeByte = 0,
                  const QByteArray& jpeg = Jpeg704x576());
// Inserts an application segment right after the information block (where a unit puts audio and text).
QByteArray WithSegment(QByteArray record, const QByteArray& segment);
QByteArray AudioSegment(quint32 sampleRate, const QByteArray& samples);
QByteArray PosTextSegment(quint32 counter, const QList<QByteArray>& lines);

} // namespace VideoTest
