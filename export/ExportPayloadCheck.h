#pragma once

#include "protocol/UnitClock.h"

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <array>
#include <optional>

// Checks every payload of an export before it is written, so that an archive never holds what was not
// asked for: each must be a whole picture record (JPEG with its information block) of a requested camera,
// timed inside the requested span and not earlier than the picture before it. A unit sends the pictures of
// whole seconds (from its recording's first frame at or after the start to the end's last millisecond) and
// times them in whole seconds, so the span is compared in seconds, both ends included. The first payload
// that fails ends the export; the pictures accepted so far give the span the export covered.
class ExportPayloadCheck
{
public:
    enum class Verdict
    {
        Accepted,
        Damaged,     // not a whole picture record
        OtherCamera, // a camera that was not asked for
        OutsideSpan, // timed before the start or after the end
        OutOfOrder,  // earlier than the picture before it
        TooMany,     // more pictures of one camera in one second than any recording holds
    };

    // The most pictures a camera records in one second (the simulated unit's highest rate): more of them
    // at one moment is a stream that repeats itself.
    static constexpr int MostPicturesPerCameraSecond = 250;
    static constexpr int HighestCamera = 32; // a camera mask's bits

    // A new export of these cameras and seconds (both ends included).
    void start(quint32 cameraMask, qint64 fromSeconds, qint64 toSeconds);
    // The cameras, once the unit has said which it has (an export of all of them).
    void setCameraMask(quint32 cameraMask) { m_cameraMask = cameraMask; }
    quint32 cameraMask() const { return m_cameraMask; }

    Verdict check(QByteArrayView payload);

    qint64 pictures() const { return m_pictures; }
    // Seconds of the first and the last picture accepted; nothing before the first.
    std::optional<qint64> firstSeconds() const { return m_first; }
    std::optional<qint64> lastSeconds() const { return m_last; }
    // What the last refused payload was, for the log: camera and time when it had them.
    QString lastRefusal() const { return m_refusal; }

    // The sentence that ends an export for a verdict other than Accepted.
    static QString FailureText(Verdict verdict);

private:
    Verdict refuse(Verdict verdict, const QString& why);

    quint32 m_cameraMask = 0;
    qint64 m_from = 0;
    qint64 m_to = 0;
    qint64 m_pictures = 0;
    std::optional<qint64> m_first;
    std::optional<qint64> m_last;
    std::array<int, HighestCamera> m_countAtLast{}; // pictures per camera at the second m_last
    QString m_refusal;
};
