/*
 * Open() builds the parts in dependency order: the mapped series, the index over it, the builder
 * that fills the index on a worker, the picture view and the player. If the series fails to open
 * or the index is empty, it returns null and the partly built Parts is destroyed. The constructor
 * connects the builder's finished signal and starts the worker, so indexing begins only once an
 * OpenArchive owns everything.
 */
#include "archive/player/OpenArchive.h"

#include "archive/ArchiveIndex.h"
#include "archive/ArchiveIndexBuilder.h"
#include "archive/ArchiveSeries.h"
#include "archive/player/ArchivePlayer.h"
#include "archive/player/IndexPictures.h"

#include <QFileInfo>
#include <bit>

// Declared in the order they are built: each part goes before what it reads.
struct OpenArchive::Parts
{
    // The index is given the series, and the builder and picture view are given the index, each as
    // a shared pointer.
    std::shared_ptr<ArchiveSeries> series;
    std::shared_ptr<ArchiveIndex> index;
    std::unique_ptr<ArchiveIndexBuilder> builder;
    std::unique_ptr<IndexPictures> pictures;
    std::unique_ptr<ArchivePlayer> player;

    ~Parts()
    {
        // The player goes first because it reads the picture view; the rest then go in reverse
        // declaration order.
        player.reset();
        // The worker is joined before the index it fills goes.
        builder.reset();
    }
};

std::unique_ptr<OpenArchive> OpenArchive::Open(const QString& path, PictureSink& sink, const Clock& clock,
                                               QString* error)
{
    auto parts = std::make_unique<Parts>();
    parts->series = std::make_shared<ArchiveSeries>();
    if (!parts->series->open(path)) {
        if (error)
            *error = parts->series->errorString();
        return nullptr;
    }
    parts->index = std::make_shared<ArchiveIndex>(parts->series);
    // Checked right after the index is constructed, before any worker runs.
    if (parts->index->isEmpty()) {
        if (error)
            *error = tr("The file holds no pictures.");
        return nullptr;
    }
    parts->builder = std::make_unique<ArchiveIndexBuilder>(parts->index);
    parts->pictures = std::make_unique<IndexPictures>(parts->index);
    parts->player = std::make_unique<ArchivePlayer>(*parts->pictures, sink, clock);
    // The constructor is private, so make_unique cannot reach it.
    return std::unique_ptr<OpenArchive>(new OpenArchive(std::move(parts)));
}

OpenArchive::OpenArchive(std::unique_ptr<Parts> parts) : m_parts(std::move(parts))
{
    // Emitted on the worker: queued to this object's thread.
    connect(m_parts->builder.get(), &ArchiveIndexBuilder::finished, this, &OpenArchive::indexFinished);
    m_parts->builder->start();
}

OpenArchive::~OpenArchive() = default;

QString OpenArchive::displayName() const
{
    return QFileInfo(m_parts->series->firstPath()).fileName();
}

int OpenArchive::partCount() const
{
    return m_parts->series->partCount();
}

quint32 OpenArchive::cameraMask() const
{
    // Bits above camera MaxCameras are dropped.
    return m_parts->index->cameraMask() & ((1u << MaxCameras) - 1);
}

int OpenArchive::cameraCount() const
{
    // bit_width gives the highest camera number, not how many cameras there are: mask 0b1001
    // (cameras 1 and 4) gives 4.
    return int(std::bit_width(cameraMask()));
}

std::array<QString, OpenArchive::MaxCameras> OpenArchive::titles() const
{
    std::array<QString, MaxCameras> titles;
    // Camera n's title goes to slot n-1.
    for (int camera = 1; camera <= MaxCameras; ++camera)
        titles[size_t(camera - 1)] = m_parts->index->title(camera);
    return titles;
}

qint64 OpenArchive::firstMs() const
{
    return m_parts->index->firstMs();
}

qint64 OpenArchive::lastMs() const
{
    return m_parts->index->lastMs();
}

ArchivePlayer& OpenArchive::player() const
{
    return *m_parts->player;
}

bool OpenArchive::indexComplete() const
{
    return m_parts->index->isComplete();
}
