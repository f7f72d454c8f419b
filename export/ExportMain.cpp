// vidora-export: the unattended exporter. Logs in on a unit's data channel, exports a time range of
// cameras to archive files, and exits 0 only when the unit said the export is complete.
#include "diagnostics/DebugLog.h"
#include "export/ExportCommandLine.h"
#include "export/ExportWorkflow.h"
#include "export/ProgressText.h"
#include "export/TTCPFileClient.h"
#include "export/container/ArchiveConversion.h"
#include "platform/CoreDumpGuard.h"
#include "platform/PasswordSource.h"
#include "platform/SecretMemory.h"
#include "platform/SignalBridge.h"
#include "protocol/StatusMessages.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHostAddress>
#include <QHostInfo>
#include <QTimeZone>
#include <QTimer>
#include <QUdpSocket>
#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

// Every message of the program goes to standard error in the local encoding, flushed at once;
// standard output carries only help and version text.
void Print(const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

// The password from the terminal, without echo.
std::optional<QByteArray> Prompt()
{
    // When standard input is not a terminal, such as a pipe or a redirected file, the first line
    // is taken as the password with surrounding whitespace trimmed, and no prompt is printed. End
    // of input gives nothing, which main reports as no password given.
    if (!isatty(STDIN_FILENO)) {
        std::string line;
        if (!std::getline(std::cin, line))
            return std::nullopt;
        return QByteArray::fromStdString(line).trimmed();
    }
    Print(QStringLiteral("Password: "));
    // Echo is off only for the one read. The saved settings are restored right after it, even when
    // the read fails. The newline printed afterwards replaces the one the user typed but did not
    // see.
    termios saved{};
    tcgetattr(STDIN_FILENO, &saved);
    termios quiet = saved;
    quiet.c_lflag &= tcflag_t(~ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    std::string line;
    const bool read = bool(std::getline(std::cin, line));
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    Print(QStringLiteral("\n"));
    if (!read)
        return std::nullopt;
    return QByteArray::fromStdString(line);
}

// Answers the workflow's questions on the terminal: nothing is asked once the export has started.
class TerminalView : public ExportView
{
public:
    explicit TerminalView(bool overwrite) : m_overwrite(overwrite) {}

    // Nothing is asked here. An existing file is replaced only when --overwrite was given;
    // otherwise the refusal is printed and the workflow is told no.
    bool askOverwrite(const QString& fileName) override
    {
        if (!m_overwrite)
            Print(QStringLiteral("vidora-export: %1 exists; give --overwrite to replace it\n").arg(fileName));
        return m_overwrite;
    }
    // A notice becomes one line: each blank line between paragraphs turns into ": ", and the
    // caption, when there is one, goes in front.
    void showNotice(Notice, const QString& caption, const QString& text) override
    {
        QString line = text;
        line.replace(QStringLiteral("\n\n"), QStringLiteral(": "));
        Print(caption.isEmpty() ? QStringLiteral("vidora-export: %1\n").arg(line)
                                : QStringLiteral("vidora-export: %1: %2\n").arg(caption, line));
    }
    // A refused login is reported, and no new user and password are offered back to the workflow.
    std::optional<std::pair<QByteArray, QByteArray>> askLogin(const QString& title) override
    {
        Print(QStringLiteral("vidora-export: the unit refused the login (%1)\n").arg(title));
        return std::nullopt;
    }
    // The remaining questions get an empty name and a no, so an unattended run never waits on
    // input.
    QString askCopyFileName(const QString&) override { return {}; }
    bool askYesNo(const QString&, const QString&) override { return false; }

private:
    bool m_overwrite = false;
};

// Failed and Rejected both map to Refused. ConnectionLost and None, an ending never set, both fall
// through to ConnectionLost.
int ExitCodeOf(ExportWorkflow::Ending ending)
{
    switch (ending) {
    case ExportWorkflow::Ending::Complete:
        return ExportOptions::Complete;
    case ExportWorkflow::Ending::Cancelled:
        return ExportOptions::Cancelled;
    case ExportWorkflow::Ending::Failed:
    case ExportWorkflow::Ending::Rejected:
        return ExportOptions::Refused;
    case ExportWorkflow::Ending::TimedOut:
        return ExportOptions::TimedOut;
    case ExportWorkflow::Ending::WriteFailed:
        return ExportOptions::WriteFailed;
    case ExportWorkflow::Ending::BadData:
        return ExportOptions::BadData;
    case ExportWorkflow::Ending::ConnectionLost:
    case ExportWorkflow::Ending::None:
        break;
    }
    return ExportOptions::ConnectionLost;
}

// A moment on the unit's clock as the command line takes it.
QString UnitTimeText(qint64 seconds)
{
    // Formatted as UTC, so the seconds are shown without any local-zone shift; 0 gives "1970-01-01
    // 00:00:00".
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// "1600 pictures from 2026-12-13 09:00:00 to 2026-12-13 09:00:39": what the files hold.
// The unit named on the command line: AbortData goes to it as a datagram. The one export starts with the
// typed password itself, so the login here names only the unit and the user.
class CommandLineUnit final : public ExportSession
{
public:
    CommandLineUnit(const QHostAddress& address, quint16 port, const QByteArray& userName)
        : m_address(address), m_port(port), m_userName(userName)
    {}
    ExportLogin currentLogin() const override
    {
        ExportLogin login;
        login.address = m_address.toString();
        login.port = m_port;
        login.userName = m_userName;
        return login;
    }
    // The abort is one datagram from this object's own UDP socket to the unit's address and port.
    void sendAbortData(quint32 dataChannelId) override
    {
        m_socket.writeDatagram(Messages::BuildAbortData(dataChannelId, {}), m_address, m_port);
    }

private:
    QHostAddress m_address;
    quint16 m_port;
    QByteArray m_userName;
    QUdpSocket m_socket;
};

// Only the count is given until both ends of the span are known, that is, until a picture has been
// accepted.
QString CoveredText(const ExportProgress& progress)
{
    if (!progress.firstPicture || !progress.lastPicture)
        return QStringLiteral("%1 pictures").arg(progress.packets);
    return QStringLiteral("%1 pictures from %2 to %3")
        .arg(progress.packets)
        .arg(UnitTimeText(*progress.firstPicture), UnitTimeText(*progress.lastPicture));
}

// "vidora-export convert": archives into a container, on this thread; Ctrl-C stops it and removes its
// temporaries.
int RunConvert(const QStringList& arguments, SignalBridge& signals_)
{
    QString error, help;
    const std::optional<ConvertOptions> parsed = ConvertOptions::Parse(arguments, &error, &help);
    // Help or version text goes to standard output and counts as Complete. A parse error goes to
    // standard error with a pointer to --help and exits Usage.
    if (!help.isEmpty()) {
        std::fputs(help.toLocal8Bit().constData(), stdout);
        return ExportOptions::Complete;
    }
    if (!parsed) {
        Print(QStringLiteral("vidora-export: %1\nTry vidora-export convert --help.\n").arg(error));
        return ExportOptions::Usage;
    }
    Diagnostics::DebugLog::instance().setStandardErrorEnabled(false);
    ArchiveConversion conversion(*parsed);
    // A termination request only calls cancel(). The outcome still comes back through run()'s
    // result, whose text, files and exit code are reported like any other ending.
    QObject::connect(&signals_, &SignalBridge::terminationRequested, &signals_,
                     [&conversion](int) { conversion.cancel(); });
    const ArchiveConversion::Result result = conversion.run();
    Print(QStringLiteral("vidora-export: %1\n").arg(result.text));
    for (const QString& file : result.files)
        Print(QStringLiteral("vidora-export: wrote %1\n").arg(file));
    return result.exitCode;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vidora-export"));
    // Ctrl-C and SIGTERM cancel the export (its temporaries go) instead of killing it half-way; a file-size
    // limit fails the write with "File too large" instead of killing the program.
    SignalBridge signals_;
    QString error, help;
    // The convert form is recognised first and takes over the whole run, so none of the export's
    // password, address or login handling applies to it.
    if (ConvertOptions::IsConvert(QCoreApplication::arguments()))
        return RunConvert(QCoreApplication::arguments(), signals_);
    const std::optional<ExportOptions> parsed = ExportOptions::Parse(QCoreApplication::arguments(), &error, &help);
    if (!help.isEmpty()) {
        std::fputs(help.toLocal8Bit().constData(), stdout);
        return ExportOptions::Complete;
    }
    if (!parsed) {
        Print(QStringLiteral("vidora-export: %1\nTry vidora-export --help.\n").arg(error));
        return ExportOptions::Usage;
    }
    const ExportOptions& options = *parsed;

    // Clear passwords are held from here until the login has used them.
    std::optional<CoreDumpGuard> noCoreDumps(std::in_place);
    QByteArray password;
    // A named password file that cannot be read is a usage error. With no password from the file
    // or the environment, the terminal is asked only when a user was given; with no user the
    // password stays empty.
    PasswordSource::Choice source = PasswordSource::Choose(options.passwordFile);
    if (source.origin == PasswordSource::Origin::File && !source.password) {
        Print(QStringLiteral("vidora-export: --password-file: %1\n").arg(source.error));
        return ExportOptions::Usage;
    }
    if (source.password) {
        // The QString copy is wiped as soon as its UTF-8 bytes are taken, leaving the byte array
        // as the clear copy kept here.
        password = source.password->toUtf8();
        SecretMemory::Wipe(*source.password);
    } else if (!options.user.isEmpty()) {
        const auto typed = Prompt();
        if (!typed) {
            Print(QStringLiteral("vidora-export: no password given\n"));
            return ExportOptions::Usage;
        }
        password = *typed;
    }

    // A literal IP address is used as given. Otherwise a blocking name lookup runs and its first
    // address is used; a name with no addresses exits ConnectionLost.
    QHostAddress address(options.address);
    if (address.isNull()) {
        const QHostInfo info = QHostInfo::fromName(options.address);
        if (info.addresses().isEmpty()) {
            Print(QStringLiteral("vidora-export: cannot resolve %1\n").arg(options.address));
            return ExportOptions::ConnectionLost;
        }
        address = info.addresses().constFirst();
    }

    // The debug log goes to VIDORA_DEBUG_FILE when that is set; the terminal shows the progress instead.
    Diagnostics::DebugLog::instance().setStandardErrorEnabled(false);
    TerminalView view(options.overwrite);
    CommandLineUnit unit(address, options.port, options.user.toUtf8());
    ExportWorkflow workflow(view, unit);
    workflow.client().control().log = &Diagnostics::DebugLog::instance();
    // A --split of 0 means one file, passed on as the workflow's never-split size.
    workflow.MaxFileSize = options.splitBytes ? options.splitBytes : ArchiveFiles::NeverSplitBytes;
    workflow.AccelerateExport = true;
    workflow.ExportFormat = options.format;
    workflow.ExportPerCamera = options.perCamera;
    workflow.AskFastPace = options.accelerate;

    // The progress bar needs --progress left on and standard error on a terminal. Redirected
    // output still gets the pace, ending and file lines, but no bar.
    const bool terminal = options.progress && isatty(STDERR_FILENO);
    // The pace the unit says it gives: on its own line when it changes, and on the progress line.
    QString pace;
    // Each pace report gets its own line. On a terminal, "\r\x1b[K" first clears the progress line
    // it would otherwise run into. The --accelerate hint is left out when that option was given or
    // the pace is already "fast" or "recording pace".
    QObject::connect(&workflow, &ExportWorkflow::paceReported, &app, [&pace, terminal, &options](const QString& text) {
        pace = text;
        const QString hint =
            options.accelerate || text == QStringLiteral("fast") || text == QStringLiteral("recording pace")
                ? QString()
                : QStringLiteral(" (--accelerate asks for the fast pace)");
        Print(QStringLiteral("%1vidora-export: the unit sends at %2%3\n")
                  .arg(terminal ? QStringLiteral("\r\x1b[K") : QString(), text, hint));
    });
    QObject::connect(&workflow, &ExportWorkflow::progressChanged, &app,
                     [terminal, &pace](const ExportProgress& progress) {
                         // The line is redrawn in place: a carriage return, a 30-character bar,
                         // the figures and the last pace, then an erase to end of line so a
                         // shorter line leaves no tail.
                         if (terminal)
                             Print(QStringLiteral("\r%1 %2%3\x1b[K")
                                       .arg(ProgressText::Bar(progress.covered, 30), ProgressText::Figures(progress),
                                            pace.isEmpty() ? QString() : QStringLiteral(", ") + pace));
                     });
    int exitCode = ExportOptions::ConnectionLost;
    // Set only by the login timer, so that run ends as TimedOut whatever ending the workflow
    // records for the abandon.
    bool loginTimedOut = false;
    QObject::connect(&workflow, &ExportWorkflow::ended, &app, [&](bool, const QString& text) {
        const ExportProgress progress = workflow.progress();
        if (terminal)
            Print(QStringLiteral("\n"));
        // The exit code is worked out once here and copied into the zero-delay timer. The loop
        // therefore stops only after this slot and the signal that ran it have returned.
        exitCode = loginTimedOut ? int(ExportOptions::TimedOut) : ExitCodeOf(workflow.lastEnding());
        // Only a complete export reports bytes and file count. Written files are listed only when
        // a container format was in use.
        if (workflow.lastEnding() == ExportWorkflow::Ending::Complete) {
            Print(QStringLiteral("vidora-export: %1: %2, %3 bytes in %4 file(s)\n")
                      .arg(text, CoveredText(progress))
                      .arg(progress.bytesWritten)
                      .arg(progress.files));
            if (workflow.container())
                for (const QString& file : workflow.writtenFiles())
                    Print(QStringLiteral("vidora-export: wrote %1\n").arg(file));
        } else
            Print(
                QStringLiteral("vidora-export: %1; no file written (%2 received)\n").arg(text, CoveredText(progress)));
        QTimer::singleShot(0, &app, [exitCode] { QCoreApplication::exit(exitCode); });
    });
    // The limit starts only once the export request has been accepted. When it fires, it abandons
    // the export only if it is still running without a data login, so a firing after the login
    // does nothing.
    QTimer loginLimit;
    loginLimit.setSingleShot(true);
    QObject::connect(&loginLimit, &QTimer::timeout, &app, [&] {
        if (workflow.ExportInProgress() && !workflow.dataConnected()) {
            loginTimedOut = true;
            workflow.abandonExport(ExportWorkflow::Ending::TimedOut,
                                   QStringLiteral("Timed out: no data login within %1 s").arg(options.timeoutSeconds));
        }
    });

    // Logged in, the clear password has served (every copy shares its text): it goes, and core dumps may
    // come back.
    QObject::connect(&workflow, &ExportWorkflow::progressChanged, &app, [&workflow, &password, &noCoreDumps] {
        // The first progress report after the data login wipes the local password, has the
        // workflow drop its copy and lifts the core-dump guard. Once the optional is reset, later
        // reports return at once.
        if (!workflow.dataConnected() || !noCoreDumps)
            return;
        SecretMemory::Wipe(password);
        workflow.forgetPassword();
        noCoreDumps.reset();
    });
    ExportLogin login;
    login.address = address.toString();
    login.port = options.port;
    login.userName = options.user.toUtf8();
    // Unlike CommandLineUnit's login, this one carries the password, which the export's own login
    // needs.
    login.password = password;
    QObject::connect(&signals_, &SignalBridge::terminationRequested, &app, [&](int) {
        // Before an export is running, a termination request exits straight away with Cancelled.
        // During one, it cancels the export, and the ended handler then sets the exit code.
        if (workflow.ExportInProgress())
            workflow.CancelFileExport();
        else
            QCoreApplication::exit(ExportOptions::Cancelled);
    });
    // A false return means the export never started and counts as WriteFailed. The output error is
    // printed only when the workflow set one.
    if (!workflow.RetrieveFileExportFromUnit(login, options.cameras, options.output, options.to, options.from)) {
        if (!workflow.outputError().isEmpty())
            Print(QStringLiteral("vidora-export: %1: %2\n").arg(options.output, workflow.outputError()));
        return ExportOptions::WriteFailed;
    }
    // Seconds to milliseconds: the default 30 gives 30000.
    loginLimit.start(options.timeoutSeconds * 1000);
    // The loop runs until the ended handler or a termination request exits it with the code to
    // return.
    return app.exec();
}
