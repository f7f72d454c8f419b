#pragma once

#include "session/SessionRequest.h"

#include <QByteArrayView>
#include <QString>

// A connection file (.qxv): whitespace-separated tokens in a fixed order, each optional from the first
// missing one on: address, camera, go-to time, go-to date, override, user name, password, custom
// caption, custom action. Every token is cut to its field's limit.
class ConnectionFile
{
public:
    enum class Status
    {
        Read,       // the request is filled
        Unreadable, // missing, not a file, or cannot be opened: ignored
        Malformed,  // holds no address: nothing to connect to, ignored
    };

    // Files larger than this are read only up to here: a connection file is a few short tokens.
    static constexpr qsizetype MaximumReadSize = 64 * 1024;

    static ConnectionFile Read(const QString& path);
    // The same reading over the file's contents.
    static ConnectionFile Parse(QByteArrayView contents);

    // A file dropped on the window: its extension, lower-cased, must be ".qxv" and it must exist.
    static bool IsDroppable(const QString& path);

    Status status() const { return m_status; }
    bool isRead() const { return m_status == Status::Read; }
    // A GOTO request with the connection-file start flag, filled when isRead().
    const SessionRequest& request() const { return m_request; }

private:
    Status m_status = Status::Unreadable;
    SessionRequest m_request;
};
