#pragma once

#include "protocol/Wire.h"

#include <QByteArrayView>
#include <QString>
#include <bitset>
#include <memory>
#include <span>
#include <vector>

// What a StreamReassembler hands its messages to: the channel that owns it. It outlives the reassembler.
class StreamReceiver
{
public:
    // Converts one complete message in place (it is given exactly length + 4 bytes) and tells the order it
    // is in afterwards. By default messages are handed on in wire order.
    virtual Wire::ByteOrder convertMessage(std::span<char> message);
    // Receives a complete accepted message; the view is valid only during the call.
    virtual void handleMessage(quint32 type, const Wire::MessageView& message) = 0;
    // Told about a message of a type the channel does not accept, before it is passed over.
    virtual void passedOver(quint32 type);

protected:
    StreamReceiver() = default;
    ~StreamReceiver() = default;
    StreamReceiver(const StreamReceiver&) = default;
    StreamReceiver& operator=(const StreamReceiver&) = default;
};

// Cuts the byte stream of one TCP channel (video, data or control) into messages. Bytes are appended to
// one fixed buffer; the buffer is scanned for the magic word, complete messages of the types the channel
// accepts are converted in place and handed to the channel, everything else is passed over byte by byte.
// Handlers may clear the reassembler or feed it (nested reads); they must not destroy it.
class StreamReassembler
{
public:
    static constexpr qsizetype BufferSize = 102400;
    static constexpr qsizetype OverrunThreshold = 102300;
    static constexpr quint32 DataMessageType = 48;
    static constexpr qsizetype DataMessageTrustedSize = 32; // its standard length 28 plus the magic word

    struct Config
    {
        QString logPrefix;   // e.g. "TCPClient"
        QString overrunLine; // e.g. "TCPClient: Overrun"
        std::vector<quint32> acceptedTypes;
        // Data messages (type 48) count as incomplete until 32 bytes are present.
        bool dataLengthRule = false;
    };

    StreamReassembler(Config config, StreamReceiver& receiver);
    ~StreamReassembler();
    StreamReassembler(const StreamReassembler&) = delete;
    StreamReassembler& operator=(const StreamReassembler&) = delete;

    // Zero-copy receive: read at most writeSpace().size() bytes into writeSpace(), then commit the
    // number read. Outside a pass the space is never empty.
    std::span<char> writeSpace();
    void commit(qsizetype count);
    // Appends and processes bytes; returns the number taken. Outside a pass everything is taken, except
    // that taking stops when a handler clears the reassembler (the bytes not yet taken belong to the
    // closed connection). From inside a handler it takes only what fits; the running pass processes it.
    qsizetype feed(QByteArrayView bytes);

    // Empties the buffer for a new connection. Safe from inside a handler or the passed-over hook: the
    // running pass then stops handing on the old connection's bytes.
    void clear();

    qsizetype heldBytes() const { return m_write; }
    bool isProcessing() const { return m_processing; }

private:
    void process();
    bool accepts(quint32 type) const { return type < m_accepted.size() && m_accepted.test(type); }
    // Moves the bytes from the scan position to the buffer start so that the message there can complete.
    void holdPartial();
    // Moves what follows the last handled message to the buffer start.
    void dropConsumed();
    void skipBadLength(quint32 type, quint32 length);
    QByteArrayView held() const { return QByteArrayView(m_buffer.get(), m_write); }

    Config m_config;
    StreamReceiver& m_receiver;
    std::bitset<Wire::LastMessageType + 1> m_accepted;
    std::unique_ptr<char[]> m_buffer;
    qsizetype m_write = 0;    // bytes held
    qsizetype m_scan = 0;     // bytes before it have been handled or passed over already
    qsizetype m_consumed = 0; // end of the last message handled in this pass
    quint64 m_generation = 0;
    bool m_processing = false;
};
