#include "unit/UnitProcess.h"

#include "diagnostics/DebugLog.h"
#include "platform/SecretMemory.h"
#include "unit/PictureSource.h"
#include "unit/TraceWriter.h"
#include "unit/UnitServer.h"
#include "unit/UnitState.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void OnSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

} // namespace

UnitProcess::UnitProcess(UnitOptions options, QObject* parent)
    : QObject(parent), m_options(std::move(options)),
      m_pictures(std::make_unique<PictureSource>(m_options.poolFrames, m_options.jpegQuality, m_options.scene))
{
    if (!m_options.tracePath.isEmpty())
        m_trace = std::make_unique<TraceWriter>(m_options.tracePath);
}

UnitProcess::~UnitProcess()
{
    m_units.clear();
}

bool UnitProcess::start(QString* error)
{
    if (m_trace && !m_trace->isOpen()) {
        *error = QStringLiteral("cannot write the trace file %1").arg(m_options.tracePath);
        return false;
    }
    for (int i = 0; i < m_options.units; ++i) {
        auto unit = std::make_unique<UnitServer>(m_options, i, m_pictures.get(), m_trace.get());
        if (m_clock)
            unit->setClock(*m_clock);
        // Detailed pictures take several milliseconds each to encode: the full-size pool is made before the
        // unit listens, so that the first viewer's stream is not held up by it.
        if (m_options.scene == PictureScene::Detailed) {
            for (int camera = 1; camera <= m_options.cameras; ++camera)
                m_pictures->warm(unit->state().title(camera), camera, PictureSource::High, m_options.ntsc);
        }
        if (!unit->start(error)) {
            forgetPasswords();
            return false;
        }
        m_units.push_back(std::move(unit));
    }
    forgetPasswords();
    return true;
}

QStringList UnitProcess::listeningLines() const
{
    QStringList lines;
    for (const auto& unit : m_units)
        lines << unit->listeningText();
    return lines;
}

void UnitProcess::forgetPasswords()
{
    // Every unit has encoded its users' passwords with its own key by now; the clear ones go, in every copy
    // of the options that shares their text.
    for (UnitUser& user : m_options.users)
        SecretMemory::Wipe(user.password);
}

void UnitProcess::stop()
{
    if (m_stopping)
        return;
    m_stopping = true;
    WriteDebugLine(Diagnostics::General, QStringLiteral("vidora-unit: shutting down"));
    for (auto& unit : m_units)
        unit->shutdown();
    // Give the Disconnect messages a moment to leave before the sockets go.
    QTimer::singleShot(300, QCoreApplication::instance(), &QCoreApplication::quit);
}

void UnitProcess::installSignalHandlers()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    m_signalNotifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, this);
    connect(m_signalNotifier, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(g_signalPipe[0], &byte, 1);
        stop();
    });
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}
