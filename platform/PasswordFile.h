#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

// The password of a command-line session kept in a file of its own (--password-file PATH), so that it never
// appears in the process's arguments. Only a regular file of at most MaximumSize bytes is read; the
// password is its first line without the line end ("\n" or "\r\n").
class PasswordFile
{
public:
    static constexpr qsizetype MaximumSize = 4096;

    struct Result
    {
        std::optional<QString> password;
        QString error; // why there is no password, for the log
    };

    static Result Read(const QString& path);

    struct Contents
    {
        std::optional<QByteArray> bytes; // wipe with SecretMemory::Wipe once read
        QString error;
    };
    // The whole of a regular file of at most maxBytes bytes, read with the same care (a file of users and
    // their passwords, say).
    static Contents ReadAll(const QString& path, qsizetype maxBytes);
    // The first line of the contents without its line end; nullopt when it is empty.
    static std::optional<QString> FirstLine(QByteArrayView contents);
};
