#pragma once

#include <QString>
#include <optional>

// Where a program's password comes from, the same in the viewer, vidora-export and vidora-unit: the file
// named by --password-file first; then VIDORA_PASSWORD when it is set and not empty (an empty one
// counts as not given, everywhere); then the program's own fallback (the command line's password, a
// prompt), when it has one.
class PasswordSource
{
public:
    enum class Origin
    {
        None,
        File,
        Environment,
        Fallback,
    };
    struct Choice
    {
        Origin origin = Origin::None;
        std::optional<QString> password; // nothing when the chosen source failed (error says why)
        QString error;
    };

    static constexpr const char* EnvironmentVariable = "VIDORA_PASSWORD";

    // A file that cannot be used is still the chosen source: its failure is reported, not passed over.
    static Choice Choose(const QString& passwordFile, const std::optional<QString>& fallback = std::nullopt);
    static QString OriginText(Origin origin);
};
