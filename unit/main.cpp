#include "diagnostics/DebugLog.h"
#include "platform/ArgumentWipe.h"
#include "platform/CoreDumpGuard.h"
#include "platform/ProgramVersion.h"
#include "platform/SecretMemory.h"
#include "unit/UnitProcess.h"

#include <QCoreApplication>
#include <cstdio>
#include <optional>

int main(int argc, char* argv[])
{
    // Passwords in clear (--user, --users-file) are held from here until every unit has encoded them.
    std::optional<CoreDumpGuard> noCoreDumps(std::in_place);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vidora-unit"));

    QString error;
    QString help;
    QStringList arguments = QCoreApplication::arguments();
    std::optional<UnitOptions> options = UnitOptions::Parse(arguments, &error, &help);
    // What /proc/<pid>/cmdline shows: the user names stay, their passwords go at once.
    ArgumentWipe::WipeOptionValues(argc, argv, "--user", ':');
    const bool wantsHelp = arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"));
    // Only the --user values: the other options' values share their text with these arguments, and a wipe
    // reaches every copy that shares it (the trace file's name, say).
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i - 1] == QStringLiteral("--user") || arguments[i].startsWith(QStringLiteral("--user=")))
            SecretMemory::Wipe(arguments[i]);
    }
    if (wantsHelp) {
        std::fputs(qPrintable(help), stdout);
        return 0;
    }
    // Alone, --version asks for the program's version; with a value it stays the unit's application version.
    if (arguments.size() == 2 && arguments.at(1) == QStringLiteral("--version")) {
        std::fputs(qPrintable(ProgramVersion::Line(QStringLiteral("vidora-unit"))), stdout);
        return 0;
    }
    if (!options) {
        std::fprintf(stderr, "vidora-unit: %s\n(see vidora-unit --help)\n", qPrintable(error));
        return 2;
    }
    if (options->quiet)
        Diagnostics::DebugLog::instance().setStandardErrorEnabled(false);

    UnitProcess process(*std::move(options));
    options.reset();
    process.installSignalHandlers();
    const bool started = process.start(&error);
    noCoreDumps.reset();
    if (!started) {
        std::fprintf(stderr, "vidora-unit: %s\n", qPrintable(error));
        return 1;
    }
    // Whoever started the unit learns where to point a viewer; scripts that only need it running say --quiet.
    if (!process.options().quiet) {
        for (const QString& line : process.listeningLines())
            std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
    }
    return app.exec();
}
