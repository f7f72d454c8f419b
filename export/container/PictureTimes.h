#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <functional>
#include <map>
#include <optional>

// Gives each picture of a stream its time to the millisecond. A record that carries its milliseconds is
// taken at them; otherwise a camera's pictures within one second are spread evenly over that second, which
// is known only once the camera's next second begins: until then its pictures wait here (copied).
class PictureTimes
{
public:
    // Receives a picture and its time (unit clock, milliseconds); false stops the stream.
    using Sink = std::function<bool(QByteArrayView record, qint64 timeMs)>;

    explicit PictureTimes(Sink sink) : m_sink(std::move(sink)) {}

    // One record of `camera` taken in second `seconds`, at `milliseconds` into it when the record says.
    bool add(QByteArrayView record, int camera, qint64 seconds, std::optional<int> milliseconds);
    // The pictures still waiting, spread over their seconds.
    bool flush();

private:
    struct Second
    {
        qint64 seconds = 0;
        QList<QByteArray> records;
    };
    bool release(Second& second);

    Sink m_sink;
    std::map<int, Second> m_waiting; // by camera
};
