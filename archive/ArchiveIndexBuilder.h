#pragma once

#include <QObject>
#include <atomic>
#include <memory>
#include <thread>

class ArchiveIndex;

// Builds an archive's index on a worker thread of its own while the archive plays: indexMore() step by
// step until the index is complete or the builder stops. Owns its thread: the destructor stops and joins it.
// The signals are emitted from the worker thread (connect with a context object: they arrive queued).
class ArchiveIndexBuilder : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    // At most every ProgressIntervalMs while indexing: the share of the series indexed and the time up to
    // which the index is complete (ArchiveIndex::indexedUntilMs).
    void progressed(double fraction, qint64 indexedUntilMs);
    // The whole series is indexed (not emitted when stopped before).
    void finished();

public:
    static constexpr qint64 StepBytes = 4 * 1024 * 1024;
    static constexpr int ProgressIntervalMs = 100;

    explicit ArchiveIndexBuilder(std::shared_ptr<ArchiveIndex> index, QObject* parent = nullptr);
    ~ArchiveIndexBuilder() override;

    // Starts the worker (once; later calls do nothing).
    void start();
    // Stops the worker after its current step and waits for it.
    void stop();
    bool isRunning() const { return m_running.load(); }

private:
    void run();

    std::shared_ptr<ArchiveIndex> m_index;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_running{false};
};
