/*
 * Stands in for the control-message sender. Every outgoing message is appended to sent, and
 * takeOfType removes and returns the messages of one type, so each later check sees only messages
 * not yet taken.
 */
#pragma once

#include "protocol/ControlRequestSender.h"
#include "protocol/MessageType.h"
#include "protocol/Wire.h"

#include <QList>

// Keeps what would have been sent, in wire order.
class RecordingSender : public ControlRequestSender
{
public:
    QList<QByteArray> sent;
    QList<QByteArray> takeOfType(MessageType type)
    {
        QList<QByteArray> out;
        // The index advances only when nothing is removed, because takeAt shifts the later entries
        // down.
        for (qsizetype i = 0; i < sent.size();) {
            if (Wire::MessageView(sent[i], Wire::ByteOrder::Wire).type() == TypeNumber(type))
                out << sent.takeAt(i);
            else
                ++i;
        }
        return out;
    }

protected:
    void SendControlMessage(const QString&, const QByteArray& message) override { sent << message; }
    void TraceEventFilterRequest() override {}
};
