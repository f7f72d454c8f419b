#include "app/TfrmController.h"
#include "diagnostics/StatsFileWriter.h"
#include "dialogs/MessageBox.h"
#include "i18n/Translation.h"
#include "platform/ConfigPaths.h"
#include "platform/CoreDumpGuard.h"
#include "platform/ProgramVersion.h"
#include "platform/SignalBridge.h"
#include "session/CommandLine.h"
#include "settings/StartupSettings.h"

#include <QApplication>
#include <cstdio>
#include <memory>
#include <optional>

int main(int argc, char* argv[])
{
    // Before the application object: it needs a display, and these two answers must not.
    switch (CommandLine::TerminalRequestOf(argc, argv)) {
    case CommandLine::TerminalRequest::Help:
        std::fputs(CommandLine::TerminalHelp(QStringLiteral("vidora")).toLocal8Bit().constData(), stdout);
        return 0;
    case CommandLine::TerminalRequest::Version:
        std::fputs(ProgramVersion::Line(QStringLiteral("vidora")).toLocal8Bit().constData(), stdout);
        return 0;
    case CommandLine::TerminalRequest::None:
        break;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(TfrmController::programTitle());
    // The main window decides when the program ends, not the last visible window.
    QApplication::setQuitOnLastWindowClosed(false);
    // The language chosen last, before any window sets its texts.
    {
        const ConfigPaths paths;
        const QString language = StartupSettings(paths).language();
        if (!language.isEmpty())
            I18n::Translation::instance().setLanguage(language);
    }

    // Installed before anything else so that an early SIGTERM still closes the window once it exists.
    SignalBridge signals_;
    // Parsed once: the window takes the switches, the session and the connection file from it.
    // From argv itself, at once: a password on the line is wiped from the process's arguments.
    const CommandLine commandLine = CommandLine::FromProcessArguments(argc, argv);
    // The session's password stays with the start request (the hand-over and the custom button take it from
    // there) for the life of the process, and with it core dumps stay off.
    std::optional<CoreDumpGuard> noCoreDumps;
    if (!commandLine.request().password.isEmpty())
        noCoreDumps.emplace();
    // A help request or a session verb whose parameters cannot be read ends the program after the usage box,
    // which goes through the dialog service like every message box (logged; answered in unattended runs).
    // Open without a nested event loop, so that SIGINT and SIGTERM close it like its OK button.
    if (commandLine.endsProgram()) {
        QMessageBox* box =
            MessageBox::open(nullptr, CommandLine::UsageCaption(), commandLine.usageText(), QMessageBox::Critical);
        if (!box)
            return 0;
        QObject::connect(box, &QMessageBox::finished, &app, &QApplication::quit, Qt::QueuedConnection);
        QObject::connect(&signals_, &SignalBridge::terminationRequested, box, &QMessageBox::reject);
        return QApplication::exec();
    }
    int result = 0;
    {
        auto controller = std::make_unique<TfrmController>(commandLine);
        QObject::connect(controller.get(), &TfrmController::closed, &app, &QApplication::quit, Qt::QueuedConnection);
        // SIGINT and SIGTERM close the window exactly as its close button does.
        QObject::connect(&signals_, &SignalBridge::terminationRequested, controller.get(),
                         [window = controller.get()](int) { window->close(); });
        // Owned by the window; notes its first paint for start-up timings.
        new WindowShownMark(controller.get());
        controller->show();
        result = QApplication::exec();
    }
    // After the window (and with it the display thread) is gone, so every counter is final.
    StatsFileWriter::writeFromEnvironment();
    return result;
}
