#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGINT and SIGTERM into a Qt signal on the GUI thread (self-pipe), so that the main window can
// close exactly as its close button does instead of the process dying half-way. SIGXFSZ is ignored for the
// same reason: a write past a file-size limit then fails and is reported instead of killing the process.
class SignalBridge : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    void terminationRequested(int signalNumber);

public:
    explicit SignalBridge(QObject* parent = nullptr);
    ~SignalBridge() override;

private:
    void onReadable();

    QSocketNotifier* m_notifier = nullptr;
};
