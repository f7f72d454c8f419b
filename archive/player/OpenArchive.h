#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <memory>

class ArchivePlayer;
class Clock;
class PictureSink;

// An archive opened to be played: its parts (a split archive is one archive), its index, built on a
// worker while the first pictures already play, and the player over it. Everything but the index's worker
// lives on the GUI thread.
class OpenArchive : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    // The whole archive is indexed: cameras met only in its middle are known now.
    void indexFinished();

public:
    static constexpr int MaxCameras = 16;

    // Opens the archive that `path` (its first file or any of its parts) belongs to; nothing, with the
    // reason in `error`, when it cannot be read or holds no picture.
    static std::unique_ptr<OpenArchive> Open(const QString& path, PictureSink& sink, const Clock& clock,
                                             QString* error);
    ~OpenArchive() override;

    // The first file's name (without its folder), for the window's title.
    QString displayName() const;
    int partCount() const;
    // Bit n-1 for camera n, for every camera the archive holds; the highest camera number among them.
    quint32 cameraMask() const;
    int cameraCount() const;
    // The cameras' titles as their pictures carry them ("" for a camera the archive lacks).
    std::array<QString, MaxCameras> titles() const;
    // The span of the archive in unit milliseconds.
    qint64 firstMs() const;
    qint64 lastMs() const;

    ArchivePlayer& player() const;
    // The whole archive has been indexed (until then the player plays what is indexed so far).
    bool indexComplete() const;

private:
    struct Parts;
    explicit OpenArchive(std::unique_ptr<Parts> parts);

    std::unique_ptr<Parts> m_parts;
};
