#pragma once

#include "protocol/ConnectModes.h"
#include "protocol/ImageRecordReader.h"
#include "video/DecodedPicture.h"
#include "video/DisplayWorkers.h"
#include "video/GuiCallQueue.h"
#include "video/PictureRecord.h"
#include "video/PictureStats.h"
#include "video/PosKeyword.h"
#include "video/TileLayoutSnapshot.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <mutex>

// The display thread: the front of the display workers for one video channel. It takes the image records the
// channel hands over, keeps the newest waiting picture of each camera, and has the workers (shared by every
// channel of the process, one per core) read their blocks, decode them at the scale their tiles need and
// have them painted on the GUI thread.
//
// Hand-off: per camera at most one picture waits; a newer picture of a camera replaces its waiting one (the
// older is dropped, never decoded), so a slow decoder never delays the socket and never works on a backlog,
// and a hand-off never waits for a decoder. A camera is decoded by one worker at a time, so its pictures
// reach the tiles in the order they arrived; cameras waiting are taken in the order they became ready. A
// picture once decoded is never dropped for a newer one. With one camera this is the two-slot scheme: one picture
// decoding, one waiting.
//
// Everything the workers need of the GUI (layout, tile cameras and sizes, options) comes through
// setLayout/setOptions, copied under the lock. Work on widgets goes to the GUI thread through a GuiCallQueue:
// decoded pictures without waiting (at most GuiCallQueue::MaxPending wait), POS text calls waiting until
// served. Audio and POS text are read by one worker at a time, in turn. Calls not yet served are abandoned
// when the thread is asked to stop, so stop() never waits on a worker that waits on the GUI.
//
// The object lives on the GUI thread, and its signals are emitted there, inside the calls it serves, in the
// order the workers made them.
class TDisplayThread : public QObject, private DisplayWorkers::Client
{
    Q_OBJECT

Q_SIGNALS:
    void showPicture(const DecodedPicture& picture); // paint and label the tiles
    void posTextCleared();                           // empty the POS window
    void posText(const QStringList& lines);          // the twenty lines, slot 19 first
    // Right after posText: the armed keyword showed up in the text of the picture of that time.
    void pausedOnKeyword(UnitClock::UnitTime pictureTime);

public:
    // What the GUI side decides besides the layout.
    struct Options
    {
        bool audioEnabled = false;               // sound switched on by the operator
        bool posTextAvailable = false;           // the unit offers POS text
        int connectionMode = ConnectModes::Live; // a ConnectModes::Mode
        bool recording = false;                  // an AVI clip is being recorded: every decoded picture goes to the GUI
    };

    // Calls that may wait for the GUI thread before a worker waits for it to serve them.
    static constexpr size_t MaxPendingCalls = GuiCallQueue::MaxPending;

    // Constructed on the GUI thread; formats default to the system locale's.
    explicit TDisplayThread(PictureStats& stats = PictureStats::instance());
    ~TDisplayThread() override;

    // Joins the process's display workers (started with the first display thread) and has them decode what
    // waits.
    void start();
    // Stops handing waiting pictures to the workers (they wait for a later start), abandons the calls into the
    // GUI thread, waits until no worker decodes for this thread and lets go of the workers. Idempotent.
    void stop();
    bool isRunning() const { return m_workers != nullptr; }
    // Where the workers' scheduling priority ended up: one step above the rest of the program where the system
    // allows it, else normal. Pending until every worker has tried.
    enum class Priority
    {
        Pending,
        Normal,
        Raised
    };
    Priority priority() const;
    // The number of display workers this thread shares (0 while stopped).
    int workerCount() const { return m_workers ? m_workers->count() : 0; }

    // GUI thread. Copies the record once, with where its blocks are, to be decoded when it is longer than 20
    // bytes: it replaces its camera's waiting picture, if one waits. Returns false when the picture is not
    // taken. `parsed` is ImageRecordReader::Parse(record): the receiver has it already, and the workers then
    // read the blocks without searching for them again.
    bool handOver(QByteArrayView record, const ImageRecordReader::ParsedRecord& parsed);
    bool handOver(QByteArrayView record) { return handOver(record, ImageRecordReader::Parse(record)); }
    void setLayout(const TileLayoutSnapshot& layout);
    // GUI thread: runs the workers' pending calls into the GUI thread now, if there are any, instead of when
    // the event loop gets to them. The reader calls it before each hand-off, so that the workers are free to
    // take the next pictures sooner.
    void servePendingCall() { m_calls.serve(); }
    void setOptions(const Options& options);
    // The strftime formats of the status texts (the system locale's by default); tests use fixed ones.
    void setDateTimeFormats(const ImageRecordReader::DateTimeFormats& formats);

    // The keyword the POS text is matched against; armed by the GUI thread.
    PosKeyword& posKeyword() { return m_posKeyword; }
    // Runs on a display worker, one call at a time; installed with setAudioSink (any time, from the GUI thread).
    using AudioSink = std::function<void(const ImageRecordReader::AudioBlock&)>;
    void setAudioSink(AudioSink sink);

private:
    // What one worker needs for one picture, taken under the lock.
    struct Job
    {
        int camera = 0; // the waiting place: 1..16, 0 for a record without a valid camera byte
        PictureRecord record;
        TileLayoutSnapshot layout;
        Options options;
        AudioSink audio;
        ImageRecordReader::DateTimeFormats formats;
    };

    void decodeNext(JpegDecoder& decoder) override;
    bool takeNext(Job& job);
    void finish(int camera);
    void process(Job& job, JpegDecoder& decoder);
    void processAudioAndText(const Job& job);
    void processPosText(const Job& job);

    PictureStats& m_stats;

    // Waiting pictures are keyed by camera: 1..16, and 0 for a record without a valid camera byte.
    static constexpr int CameraKeys = TileLayoutSnapshot::MaxTiles + 1;

    // Guarded by m_lock.
    std::mutex m_lock;
    ImageRecordReader::DateTimeFormats m_formats;
    std::array<PictureRecord, CameraKeys> m_waiting;
    std::array<bool, CameraKeys> m_isWaiting{};
    std::array<bool, CameraKeys> m_decoding{}; // a worker has the camera's previous picture
    // Cameras with a waiting picture that no worker decodes, oldest first; the workers hold one ticket for
    // each while the thread runs.
    std::array<int, CameraKeys> m_ready{};
    int m_readyHead = 0;
    int m_readyCount = 0;
    bool m_scheduling = false; // started: ready cameras get tickets
    TileLayoutSnapshot m_layout;
    Options m_options;
    AudioSink m_audioSink;

    // The audio and POS text steps, one worker at a time.
    std::mutex m_textLock;
    quint32 m_lastTextCounter = 0;
    bool m_posTextCleared = false;
    PosKeyword m_posKeyword;

    GuiCallQueue m_calls;
    std::shared_ptr<DisplayWorkers> m_workers; // GUI thread; set while running
};
