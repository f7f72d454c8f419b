/*
 * Picks the password from the first source that was given, in a fixed order, and names that source
 * for messages.
 */
#include "platform/PasswordSource.h"

#include "platform/PasswordFile.h"

PasswordSource::Choice PasswordSource::Choose(const QString& passwordFile, const std::optional<QString>& fallback)
{
    if (!passwordFile.isEmpty()) {
        const PasswordFile::Result read = PasswordFile::Read(passwordFile);
        return {Origin::File, read.password, read.error};
    }
    // qEnvironmentVariableIsEmpty treats an unset and an empty variable alike.
    if (!qEnvironmentVariableIsEmpty(EnvironmentVariable))
        return {Origin::Environment, qEnvironmentVariable(EnvironmentVariable), QString()};
    if (fallback)
        return {Origin::Fallback, fallback, QString()};
    // With no source at all, the default Choice has Origin::None and no password.
    return {};
}

QString PasswordSource::OriginText(Origin origin)
{
    switch (origin) {
    case Origin::File:
        return QStringLiteral("the password file");
    case Origin::Environment:
        return QString::fromLatin1(EnvironmentVariable);
    case Origin::Fallback:
        return QStringLiteral("the command line");
    case Origin::None:
        break;
    }
    return QStringLiteral("nowhere");
}
