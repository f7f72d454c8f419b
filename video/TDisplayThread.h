#pragma once

#include "protocol/ConnectModes.h"
#include "protocol/ImageRecordReader.h"
#include "video/AutoResetEvent.h"
#include "video/DecodedPicture.h"
#include "video/JpegDecoder.h"
#include "video/PictureStats.h"
#include "video/PosKeyword.h"
#include "video/TileLayoutSnapshot.h"

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>
#include <QStringList>
#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <vector>

// The display thread: takes the newest image record handed over by the video channel client, reads its
// blocks, decodes the picture at the scale its tiles need and has it painted on the GUI thread.
//
// Hand-off: hand-off slots and a working buffer. The GUI thread fills a free slot and publishes it under
// the lock, then sets the auto-reset event; this thread exchanges the oldest published slot with its
// working buffer under the lock. At most one picture per camera waits: a newer picture of a camera whose
// previous one still waits is not handed over (its slot is simply overwritten by the next arrival), so a
// slow decoder never delays the socket and never works on a backlog. With one camera this is exactly the
// two-slot scheme (one picture decoding, one waiting); with several, a unit that sends the cameras'
// pictures in quick succession does not lose all but one of them.
//
// Everything this thread needs of the GUI (layout, tile cameras and sizes, options) comes through
// setLayout/setOptions, copied under the same lock. Work on widgets goes to the GUI thread as calls
// that it serves in order, all that are pending at one wake-up. A decoded picture is posted without
// waiting, so that the thread decodes the next picture while the GUI thread paints this one; at most
// MaxPendingCalls wait, so a slow GUI thread still holds the decoding back. POS text calls wait until
// served. Calls not yet served are abandoned when the thread is asked to stop, so stop() never waits on
// a thread that waits on the GUI.
//
// The object is its thread's owner: the destructor stops and joins it. It lives on the GUI thread, and its
// signals are emitted there, inside the calls it serves, in the order the display thread made them.
class TDisplayThread : public QObject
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

    // The wait for a hand-off; also the longest time a stop request goes unnoticed while idle.
    static constexpr std::chrono::milliseconds WakeInterval{500};
    // Calls that may wait for the GUI thread before the display thread waits for it to serve them.
    static constexpr size_t MaxPendingCalls = 2;

    // Constructed on the GUI thread; formats default to the system locale's.
    explicit TDisplayThread(PictureStats& stats = PictureStats::instance());
    ~TDisplayThread() override;

    void start();
    // Asks the thread to end, abandons a synchronous call it may wait on, and joins it. Idempotent.
    void stop();
    bool isRunning() const { return m_thread.joinable(); }
    // Where the running thread's scheduling priority ended up: one step above the rest of the program where
    // the system allows it, else normal. Pending until the thread has tried.
    enum class Priority
    {
        Pending,
        Normal,
        Raised
    };
    Priority priority() const { return m_priority.load(); }

    // GUI thread. Copies the record into the fill slot and hands it over, with where its blocks are, when
    // nothing of its camera waits and the record is longer than 20 bytes; returns false when the picture
    // was not handed over (it will be overwritten). `parsed` is ImageRecordReader::Parse(record): the
    // receiver has it already, and this thread then reads the blocks without searching for them again.
    bool handOver(QByteArrayView record, const ImageRecordReader::ParsedRecord& parsed);
    bool handOver(QByteArrayView record) { return handOver(record, ImageRecordReader::Parse(record)); }
    void setLayout(const TileLayoutSnapshot& layout);
    // GUI thread: runs the thread's pending calls into the GUI thread now, if there are any, instead of
    // when the event loop gets to them. The reader calls it before each hand-off, so that the thread is
    // free to take the next picture sooner.
    void servePendingCall() { serveCall(); }
    void setOptions(const Options& options);
    // The strftime formats of the status texts (the system locale's by default); tests use fixed ones.
    void setDateTimeFormats(const ImageRecordReader::DateTimeFormats& formats);

    // The keyword the POS text is matched against; armed by the GUI thread.
    PosKeyword& posKeyword() { return m_posKeyword; }
    // Runs on the display thread; installed with setAudioSink (any time, from the GUI thread).
    using AudioSink = std::function<void(const ImageRecordReader::AudioBlock&)>;
    void setAudioSink(AudioSink sink);

private:
    void run();
    void processRecord(const TileLayoutSnapshot& layout, const Options& options, const AudioSink& audio,
                       const ImageRecordReader::DateTimeFormats& formats);
    void processPosText(const ImageRecordReader::FixedFields& fixed, const TileLayoutSnapshot& layout,
                        const Options& options);
    // Queues work for the GUI thread (waiting while MaxPendingCalls are pending); false when the thread
    // is asked to stop. The sequence number of the call goes to `posted`.
    bool postToGui(std::function<void()> work, quint64* posted = nullptr);
    // Runs work on the GUI thread and waits for it; false when the call was abandoned for a stop.
    bool callOnGui(std::function<void()> work);
    void serveCall();
    void publishCpuTime();

    PictureStats& m_stats;

    // Waiting pictures are keyed by camera: 1..16, and 0 for a record without a valid camera byte.
    static constexpr int CameraKeys = TileLayoutSnapshot::MaxTiles + 1;
    // One more slot than pictures can wait, so that the GUI thread always has a free one to fill.
    static constexpr int SlotCount = CameraKeys + 1;
    struct Waiting
    {
        int slot = 0;
        int camera = 0;
    };
    bool takeWaiting();

    // Guarded by m_lock.
    std::shared_mutex m_lock;
    ImageRecordReader::DateTimeFormats m_formats;
    std::array<QByteArray, SlotCount> m_slots;
    std::array<ImageRecordReader::ParsedRecord, SlotCount> m_parsedSlots; // the slots' records, read
    std::array<Waiting, CameraKeys> m_waiting{}; // ring, oldest first (ImageReady = m_waitingCount > 0)
    int m_waitingHead = 0;
    int m_waitingCount = 0;
    std::array<bool, CameraKeys> m_cameraWaiting{};
    std::array<bool, SlotCount> m_slotWaiting{};
    TileLayoutSnapshot m_layout;
    Options m_options;
    AudioSink m_audioSink;

    int m_fillStream = 0; // GUI thread only; never a waiting slot
    AutoResetEvent m_event;

    // Display thread only.
    QByteArray m_working;
    ImageRecordReader::ParsedRecord m_workingParsed;
    JpegDecoder m_decoder;
    quint32 m_lastTextCounter = 0;
    bool m_posTextCleared = false;
    PosKeyword m_posKeyword;

    // The calls into the GUI thread.
    // The GUI thread is woken through an eventfd watched by its event loop rather than by posting a Qt
    // event, once for all the calls queued until it takes them; the calls themselves pass under
    // m_callMutex, which orders them for ThreadSanitizer too.
    int m_wakeFd = -1;
    std::unique_ptr<QSocketNotifier> m_wakeNotifier; // GUI thread
    std::mutex m_callMutex;
    std::condition_variable m_callDone;           // a call served, or room in the queue
    std::vector<std::function<void()>> m_calls;   // pending, oldest first
    quint64 m_callsPosted = 0;                    // sequence number of the last call queued
    quint64 m_callsServed = 0;                    // and of the last one the GUI thread ran
    bool m_stopping = false;                      // also under m_callMutex, so that a waiting call sees it
    std::vector<std::function<void()>> m_serving; // GUI thread: the calls being run
    bool m_servingCalls = false;                  // GUI thread: serveCall is running

    std::atomic<bool> m_stop{false};
    std::atomic<Priority> m_priority{Priority::Pending};
    std::thread m_thread;
};
