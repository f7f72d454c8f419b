// The viewer's command line: the arguments are the input split at NULs (the program's name first), parsed
// and then asked for everything the start-up asks for; the input is also read as a password file and as
// vidora-unit's users file.
#include "fuzz/FuzzSupport.h"
#include "platform/PasswordFile.h"
#include "session/CommandLine.h"
#include "unit/UnitOptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView input = Fuzz::Bytes(data, size);
    QStringList arguments{QStringLiteral("vidora")};
    for (const QByteArray& argument : input.toByteArray().split('\0'))
        arguments.append(QString::fromLocal8Bit(argument));

    CommandLine line = CommandLine::Parse(arguments);
    Fuzz::Keep(line.outcome());
    Fuzz::Keep(line.usageText());
    Fuzz::Keep(line.parameterLogLines());
    Fuzz::Keep(line.layoutAfterConnect());
    Fuzz::Keep(CommandLine::FindConnectionFile(arguments));
    Fuzz::Keep(line.usePassword(QStringLiteral("from a file")));
    if (line.outcome() == CommandLine::Outcome::Session)
        Fuzz::Keep(line.request());
    Fuzz::Keep(PasswordFile::FirstLine(input));
    QList<UnitUser> users;
    QString error;
    Fuzz::Keep(UnitOptions::ParseUsers(input, &users, &error));
    Fuzz::Keep(users.size());
    return 0;
}
