#pragma once

#include <QCoreApplication>
#include <QHash>
#include <QObject>
#include <QString>

struct WallUnit;

namespace QKeychain {
class Job;
}

// The wall's passwords: in the desktop's keyring (the Secret Service, through QtKeychain), one entry per
// unit address:port and user name. Where no keyring answers (or the program is built without one), they
// are kept in this object's memory for the run only, and storage() says so for the window to show. A
// password is never written to a file, a setting or the debug log.
//
// Every request answers later with a signal, from the keyring's job or, in memory, from the event loop.
class WallCredentials : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    void passwordFound(const QString& account, const QString& password);
    // No password is kept for the account: ask the operator.
    void passwordMissing(const QString& account);
    void passwordStored(const QString& account);
    void passwordRemoved(const QString& account);
    // The keyring did not answer: from now on passwords live in memory until Vidora closes.
    void storageChanged();

public:
    enum class Storage
    {
        Keyring,
        MemoryOnly,
    };

    // A request the keyring has not answered in this time is taken as no keyring.
    static constexpr int DefaultAnswerTimeoutMs = 15000;

    // The keyring when the program was built with one, else memory only.
    explicit WallCredentials(QObject* parent = nullptr);
    // Memory only when asked, whatever the build.
    WallCredentials(Storage storage, QObject* parent = nullptr);
    ~WallCredentials() override;

    Storage storage() const { return m_storage; }
    // How long a keyring request may take (tests shorten it).
    void setAnswerTimeout(int ms) { m_answerTimeoutMs = ms; }
    static bool KeyringBuiltIn();
    // What the window shows while passwords are kept in memory only.
    static QString MemoryOnlyNotice();
    // The keyring's service name of every wall entry.
    static QString ServiceName();
    // The entry of a unit and user: "user@address:port" (the user name percent-encoded).
    static QString Account(const QString& address, quint16 port, const QString& userName);
    static QString Account(const WallUnit& unit);

    void read(const QString& account);
    void store(const QString& account, const QString& password);
    void remove(const QString& account);

private:
    enum class Request
    {
        Read,
        Store,
        Remove,
    };

    // A keyring request not answered yet.
    struct Running
    {
        quint64 serial = 0;
        Request request = Request::Read;
        QString account;
        QString password; // being stored: kept until the keyring answers, so a failing keyring loses nothing
    };

    void switchToMemory(const QString& reason);
    // The request answered from memory, through the event loop like a keyring's answer.
    void answerFromMemory(Request request, const QString& account);
    void keepInMemory(const QString& account, const QString& password);
    void forgetInMemory(const QString& account);
    void startJob(Request request, const QString& account, const QString& password);
    // The job's entry, taken out of m_running; false when it is not there (or is another job's, by serial,
    // unless serial is 0).
    bool takeRunning(QKeychain::Job* job, quint64 serial, Running& running);
    void jobFinished(QKeychain::Job* job);
    void jobTimedOut(QKeychain::Job* job, quint64 serial);
    // The keyring failed the request: from now on memory, and the request is carried out there.
    void fallBack(Running& running, const QString& reason);

    Storage m_storage;
    QHash<QString, QString> m_memory;
    QHash<QKeychain::Job*, Running> m_running;
    quint64 m_lastSerial = 0;
    int m_answerTimeoutMs = DefaultAnswerTimeoutMs;
};
