// The command line's archive form: which parameter names an archive to play, and that every other form
// keeps its meaning.
#include "session/CommandLine.h"

#include <gtest/gtest.h>

namespace {

QStringList Line(std::initializer_list<const char*> parameters)
{
    QStringList arguments{QStringLiteral("/usr/bin/vidora")};
    for (const char* parameter : parameters)
        arguments << QString::fromUtf8(parameter);
    return arguments;
}

TEST(CommandLineArchive, AnArchiveOrOneOfItsPartsIsPlayed)
{
    struct Case
    {
        QStringList arguments;
        const char* archive;
    };
    const Case cases[] = {
        {Line({"/home/op/site.qxi"}), "/home/op/site.qxi"},
        {Line({"site.qxi"}), "site.qxi"}, // relative: the desktop hands absolute ones, a shell may not
        {Line({"/srv/Yard.QXI0012"}), "/srv/Yard.QXI0012"},
        {Line({"TCP_ONLY", "/srv/a b.qxi"}), "/srv/a b.qxi"},
        {Line({"/srv/first.qxi", "/srv/second.qxi"}), "/srv/first.qxi"}, // the first one named
        {Line({"/srv/a.qxi123"}), ""},                                   // not four digits
        {Line({"/srv/a.qxi00012"}), ""},
        {Line({"/srv/a.qxi.bak"}), ""},
        {Line({"/srv/.qxi"}), ""}, // no name before the extension
        {Line({"/home/op/shop.qxv"}), ""},
        // A session form is a session: an archive among its parameters is not opened.
        {Line({"LIVE", "127.0.0.2", "1", "2", "/srv/a.qxi"}), ""},
        {Line({"HELP", "/srv/a.qxi"}), ""},
        {QStringList{QStringLiteral("/opt/bin.qxi")}, ""}, // the program itself is not looked at
    };
    for (const Case& c : cases) {
        const CommandLine line = CommandLine::Parse(c.arguments);
        EXPECT_EQ(line.archiveFilePath(), QString::fromUtf8(c.archive)) << c.arguments.join(u' ').toStdString();
    }
    const CommandLine archive = CommandLine::Parse(Line({"TCP_ONLY", "/srv/a.qxi"}));
    EXPECT_EQ(archive.outcome(), CommandLine::Outcome::NoSession);
    EXPECT_TRUE(archive.forceTcp());
    EXPECT_FALSE(archive.endsProgram());
}

TEST(CommandLineArchive, TheUsageShowsTheArchiveForm)
{
    for (const QString& text : {CommandLine::UsageText(true), CommandLine::UsageText(false)})
        EXPECT_TRUE(text.contains(QStringLiteral(".qxi"))) << text.toStdString();
}

} // namespace
