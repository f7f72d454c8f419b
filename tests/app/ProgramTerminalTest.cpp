// The three programs answer --help and --version on the terminal where there is no display at all (an ssh
// session, a build machine): no platform plug-in may be needed for them.
#include "platform/ProgramVersion.h"
#include "session/CommandLine.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

struct Program
{
    const char* name;
    const char* binary;
    const char* helpStart; // what --help begins with
};

const Program Programs[] = {
    {"vidora", VIDORA_BINARY, "Usage: vidora "},
    {"vidora-unit", VIDORA_UNIT_BINARY, "Usage: "},
    {"vidora-export", VIDORA_EXPORT_BINARY, "Usage: vidora-export "},
};

struct Answer
{
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Answer RunWithoutDisplay(const char* binary, const QString& argument)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QLatin1String(name));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QString::fromUtf8(binary), {argument});
    Answer answer;
    answer.finished = process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit;
    if (!answer.finished)
        process.kill();
    process.waitForFinished(5000);
    answer.exitCode = process.exitCode();
    answer.out = process.readAllStandardOutput();
    answer.err = process.readAllStandardError();
    return answer;
}

TEST(ProgramTerminal, HelpAndVersionNeedNoDisplay)
{
    for (const Program& program : Programs) {
        SCOPED_TRACE(program.name);
        const Answer version = RunWithoutDisplay(program.binary, QStringLiteral("--version"));
        ASSERT_TRUE(version.finished);
        EXPECT_EQ(version.exitCode, 0) << version.err.toStdString();
        EXPECT_EQ(QString::fromUtf8(version.out), ProgramVersion::Line(QLatin1String(program.name)));

        const Answer help = RunWithoutDisplay(program.binary, QStringLiteral("--help"));
        ASSERT_TRUE(help.finished);
        EXPECT_EQ(help.exitCode, 0) << help.err.toStdString();
        EXPECT_TRUE(help.out.startsWith(program.helpStart)) << help.out.toStdString();
        EXPECT_TRUE(help.out.contains("--version")) << help.out.toStdString();
    }
}

// The text the switch and form checks of the command line's own tests look at, on the terminal as it is.
TEST(ProgramTerminal, ViewerHelpIsTheUsageText)
{
    const Answer help = RunWithoutDisplay(VIDORA_BINARY, QStringLiteral("-h"));
    ASSERT_TRUE(help.finished);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(QString::fromLocal8Bit(help.out), CommandLine::TerminalHelp(QStringLiteral("vidora")));
}

} // namespace
