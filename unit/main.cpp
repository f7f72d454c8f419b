#include "diagnostics/DebugLog.h"
#include "unit/UnitProcess.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vidora-unit"));

    QString error;
    QString help;
    const std::optional<UnitOptions> options = UnitOptions::Parse(QCoreApplication::arguments(), &error, &help);
    if (QCoreApplication::arguments().contains(QStringLiteral("--help")) ||
        QCoreApplication::arguments().contains(QStringLiteral("-h"))) {
        std::fputs(qPrintable(help), stdout);
        return 0;
    }
    if (!options) {
        std::fprintf(stderr, "vidora-unit: %s\n(see vidora-unit --help)\n", qPrintable(error));
        return 2;
    }
    if (options->quiet)
        Diagnostics::DebugLog::instance().setStandardErrorEnabled(false);

    UnitProcess process(*options);
    process.installSignalHandlers();
    if (!process.start(&error)) {
        std::fprintf(stderr, "vidora-unit: %s\n", qPrintable(error));
        return 1;
    }
    return app.exec();
}
