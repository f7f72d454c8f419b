/*
 * Keeps camera-wall passwords per account, in the system keyring through QtKeychain when that is
 * built in, otherwise in an in-memory map. Read, store and remove answer only by signal, never
 * within the call: memory answers go through a zero-delay timer, and keyring answers come from the
 * job's finished signal. Each keyring job is recorded in m_running with a serial, and whichever of
 * finished or the answer timeout takes that record first decides the outcome. A timeout or keyring
 * error carries the request out in memory and switches this object to memory from then on.
 * Passwords held in the map or in running records are wiped with SecretMemory when replaced,
 * removed or destroyed.
 */
#include "wall/WallCredentials.h"

#include "diagnostics/DebugLog.h"
#include "platform/SecretMemory.h"
#include "wall/WallDocument.h"

#include <QTimer>
#include <QUrl>

#ifdef VIDORA_HAVE_KEYCHAIN
#include <qt6keychain/keychain.h>
#endif

namespace {

void Log(const QString& text)
{
    WriteDebugLine(Diagnostics::General, QStringLiteral("WallCredentials: ") + text);
}

// A copy of its own: wiping ours later must not wipe a caller's text that shares its storage, nor the other way round.
QString Unshared(const QString& text)
{
    return QString(text.constData(), text.size());
}

} // namespace

WallCredentials::WallCredentials(QObject* parent)
    : WallCredentials(KeyringBuiltIn() ? Storage::Keyring : Storage::MemoryOnly, parent)
{}

WallCredentials::WallCredentials(Storage storage, QObject* parent)
    : QObject(parent), m_storage(KeyringBuiltIn() ? storage : Storage::MemoryOnly)
{
    if (m_storage == Storage::MemoryOnly)
        Log(QStringLiteral("passwords are kept in memory until Vidora closes"));
}

WallCredentials::~WallCredentials()
{
    // Both the map's passwords and the store passwords still waiting in running jobs are wiped.
    for (QString& password : m_memory)
        SecretMemory::Wipe(password);
    for (Running& running : m_running)
        SecretMemory::Wipe(running.password);
}

bool WallCredentials::KeyringBuiltIn()
{
#ifdef VIDORA_HAVE_KEYCHAIN
    return true;
#else
    return false;
#endif
}

QString WallCredentials::MemoryOnlyNotice()
{
    return QCoreApplication::translate("WallCredentials",
                                       "Passwords are kept only until Vidora closes: no keyring answered");
}

QString WallCredentials::ServiceName()
{
    return QStringLiteral("Vidora camera wall");
}

QString WallCredentials::Account(const QString& address, quint16 port, const QString& userName)
{
    // The user name is percent-encoded so an @ or : in it cannot be mistaken for a separator. User
    // "a@b", address "cam" and port 80 give "a%40b@cam:80".
    return QString::fromLatin1(QUrl::toPercentEncoding(userName)) + QLatin1Char('@') + address + QLatin1Char(':') +
           QString::number(port);
}

QString WallCredentials::Account(const WallUnit& unit)
{
    return Account(unit.address, unit.port, unit.userName);
}

void WallCredentials::read(const QString& account)
{
    if (m_storage == Storage::MemoryOnly)
        answerFromMemory(Request::Read, account);
    else
        startJob(Request::Read, account, QString());
}

void WallCredentials::store(const QString& account, const QString& password)
{
    if (m_storage == Storage::MemoryOnly) {
        // The map changes at once; only the answer waits for the event loop.
        keepInMemory(account, password);
        answerFromMemory(Request::Store, account);
    } else {
        startJob(Request::Store, account, password);
    }
}

void WallCredentials::remove(const QString& account)
{
    if (m_storage == Storage::MemoryOnly) {
        forgetInMemory(account);
        answerFromMemory(Request::Remove, account);
    } else {
        startJob(Request::Remove, account, QString());
    }
}

void WallCredentials::answerFromMemory(Request request, const QString& account)
{
    // The password is looked up when the answer goes out, so no copy of it waits in the event queue.
    QTimer::singleShot(0, this, [this, request, account] {
        switch (request) {
        case Request::Read: {
            // Because the lookup runs when the answer goes out, a store or remove made in between
            // is what the read sees. The value handed out is a separate copy.
            const auto it = m_memory.constFind(account);
            if (it == m_memory.constEnd())
                Q_EMIT passwordMissing(account);
            else
                Q_EMIT passwordFound(account, Unshared(*it));
            break;
        }
        case Request::Store:
            Q_EMIT passwordStored(account);
            break;
        case Request::Remove:
            Q_EMIT passwordRemoved(account);
            break;
        }
    });
}

void WallCredentials::switchToMemory(const QString& reason)
{
    // The switch happens once, so storageChanged is emitted at most once.
    if (m_storage == Storage::MemoryOnly)
        return;
    m_storage = Storage::MemoryOnly;
    Log(QStringLiteral("the keyring did not answer (%1); passwords are kept in memory until Vidora closes")
            .arg(reason));
    Q_EMIT storageChanged();
}

void WallCredentials::keepInMemory(const QString& account, const QString& password)
{
    // operator[] makes an empty entry for a new account. An old password is wiped before the new
    // copy replaces it.
    QString& kept = m_memory[account];
    SecretMemory::Wipe(kept);
    kept = Unshared(password);
}

void WallCredentials::forgetInMemory(const QString& account)
{
    // Forgetting an account that is not kept does nothing.
    const auto it = m_memory.find(account);
    if (it == m_memory.end())
        return;
    SecretMemory::Wipe(*it);
    m_memory.erase(it);
}

#ifdef VIDORA_HAVE_KEYCHAIN

void WallCredentials::startJob(Request request, const QString& account, const QString& password)
{
    // A job has no parent: it deletes itself once it has finished (autoDelete). Deleting it earlier, with
    // this object, would leave the keyring's pending callback without the object it reports to.
    QKeychain::Job* job = nullptr;
    switch (request) {
    case Request::Read:
        job = new QKeychain::ReadPasswordJob(ServiceName());
        break;
    case Request::Store: {
        auto* write = new QKeychain::WritePasswordJob(ServiceName());
        write->setTextData(password);
        job = write;
        break;
    }
    case Request::Remove:
        job = new QKeychain::DeletePasswordJob(ServiceName());
        break;
    }
    // Never the plain-text file QtKeychain can fall back to.
    job->setInsecureFallback(false);
    job->setAutoDelete(true);
    job->setKey(account);
    // Serials start at 1 because the increment comes first, which leaves 0 free to mean any serial
    // in takeRunning.
    const quint64 serial = ++m_lastSerial;
    m_running.insert(job,
                     Running{serial, request, account, request == Request::Store ? Unshared(password) : QString()});
    connect(job, &QKeychain::Job::finished, this, &WallCredentials::jobFinished);
    // The timer carries the serial, so it cannot take a later record filed under the same job
    // pointer.
    QTimer::singleShot(m_answerTimeoutMs, this, [this, job, serial] { jobTimedOut(job, serial); });
    // Started last, after the record and the connection exist for finished to find.
    job->start();
}

bool WallCredentials::takeRunning(QKeychain::Job* job, quint64 serial, Running& running)
{
    const auto it = m_running.find(job);
    // A serial of 0 matches whatever record the job has.
    if (it == m_running.end() || (serial != 0 && it->serial != serial))
        return false;
    running = std::move(*it);
    m_running.erase(it);
    return true;
}

void WallCredentials::jobFinished(QKeychain::Job* job)
{
    Running running;
    // A job that timed out was answered from memory already.
    if (!takeRunning(job, 0, running))
        return;
    const QString& account = running.account;
    const QKeychain::Error error = job->error();
    if (error == QKeychain::NoError) {
        // On success the stored copy is no longer needed.
        SecretMemory::Wipe(running.password);
        switch (running.request) {
        case Request::Read:
            Log(QStringLiteral("password for %1 read from the keyring").arg(account));
            Q_EMIT passwordFound(account, static_cast<QKeychain::ReadPasswordJob*>(job)->textData());
            break;
        case Request::Store:
            Log(QStringLiteral("password for %1 stored in the keyring").arg(account));
            Q_EMIT passwordStored(account);
            break;
        case Request::Remove:
            Log(QStringLiteral("password for %1 removed from the keyring").arg(account));
            Q_EMIT passwordRemoved(account);
            break;
        }
        return;
    }
    // EntryNotFound is a real answer for a read (no password) and for a remove (already gone), but
    // not for a store.
    if (error == QKeychain::EntryNotFound && running.request != Request::Store) {
        Log(QStringLiteral("no password for %1 in the keyring").arg(account));
        if (running.request == Request::Read)
            Q_EMIT passwordMissing(account);
        else
            Q_EMIT passwordRemoved(account);
        return;
    }
    // Any other answer means the keyring cannot keep passwords for us: the request is carried out in memory.
    fallBack(running, job->errorString().left(200));
}

void WallCredentials::jobTimedOut(QKeychain::Job* job, quint64 serial)
{
    Running running;
    // The timeout acts only if finished has not already taken the record.
    if (takeRunning(job, serial, running))
        fallBack(running, QStringLiteral("no answer in %1 ms").arg(m_answerTimeoutMs));
}

#else

void WallCredentials::startJob(Request request, const QString& account, const QString&)
{
    answerFromMemory(request, account);
}

void WallCredentials::jobFinished(QKeychain::Job*) {}

void WallCredentials::jobTimedOut(QKeychain::Job*, quint64) {}

#endif

// Carries out the request in memory as the keyring would have: a store keeps the record's
// password, a remove forgets the account, and a read answers from whatever the map holds.
void WallCredentials::fallBack(Running& running, const QString& reason)
{
    if (running.request == Request::Store)
        keepInMemory(running.account, running.password);
    else if (running.request == Request::Remove)
        forgetInMemory(running.account);
    // The record's copy is wiped once the map holds its own copy.
    SecretMemory::Wipe(running.password);
    switchToMemory(reason);
    answerFromMemory(running.request, running.account);
}
