#pragma once

#include "session/SessionRequest.h"

#include <QString>
#include <QStringList>
#include <optional>

// The command-line grammar: a session verb with its parameters, the help forms, the TCP_ONLY and AUDIO
// switches and a connection file given by its absolute path. Parsing decides nothing about windows: the
// caller shows the usage box, starts the session or reads the connection file.
class CommandLine
{
public:
    enum class Outcome
    {
        NoSession, // no session verb first: nothing starts by itself
        Session,   // a valid LIVE, PLAY, GOTO or ADMIN form
        Help,      // /?, /HELP or HELP: the usage box with the note, then the program ends
        Malformed, // a session verb whose parameters cannot be read: the usage box, then the program ends
    };

    // The arguments as the program received them, the program itself first. "--password-file PATH" (or
    // "--password-file=PATH") anywhere names the file of the session's password and is no parameter.
    static CommandLine Parse(const QStringList& arguments);
    // The program's own arguments (after the application object took its options): parsed, then a password
    // among them is overwritten in the process's argument memory, so that other users cannot read it from
    // the process list. A password from the --password-file file, or else from VIDORA_PASSWORD, replaces
    // the one of the line.
    static CommandLine FromProcessArguments(int argc, char** argv);

    // A password from outside the line (file or environment): it replaces the line's password, or completes
    // a line that gives the user name alone. False when the line has no user name to go with it.
    bool usePassword(const QString& password);
    QString passwordFilePath() const { return m_passwordFilePath; }
    // "--wall FILE" (or "--wall=FILE") anywhere: the camera wall to open at start; it is no parameter.
    QString wallFilePath() const { return m_wallFilePath; }

    Outcome outcome() const { return m_outcome; }
    // Filled for Outcome::Session only.
    const SessionRequest& request() const { return m_request; }
    bool forceTcp() const { return m_forceTcp; }
    bool audioEnabled() const { return m_audioEnabled; }
    // The layout to show once a command-line session is up (our own LAYOUT=<name or 0..7> switch, for
    // operators and demonstrations that want a multi-camera start); empty when not given or not valid.
    std::optional<int> layoutAfterConnect() const { return m_layoutAfterConnect; }
    // The connection file the line names, or empty; whether it exists is for the reader to find out.
    QString connectionFilePath() const { return m_connectionFilePath; }
    // The archive the line names (an exported ".qxi" file or one of its parts), to be played without a unit;
    // empty when there is none, and for a line that starts a session.
    QString archiveFilePath() const { return m_archiveFilePath; }
    bool endsProgram() const { return m_outcome == Outcome::Help || m_outcome == Outcome::Malformed; }
    // The usage box's text for Help and Malformed; empty otherwise.
    QString usageText() const;

    // One "Parameter (n) = value" line per argument, the program being 0. A parameter in the password
    // position of a session form is masked, so that no password reaches the debug log.
    QStringList parameterLogLines() const;

    static QString UsageCaption();
    // The described four usage lines (with the note for a help request), then every further form and every
    // switch the line accepts.
    static QString UsageText(bool withNote);
    // The switches as the usage text writes them ("TCP_ONLY", "LAYOUT=", ...).
    static QStringList SwitchNames();

    // --help (or -h) and --version as the first parameter: answered on the terminal before the program
    // needs a display, so they work over ssh and in scripts.
    enum class TerminalRequest
    {
        None,
        Help,
        Version,
    };
    static TerminalRequest TerminalRequestOf(int argc, char** argv);
    static QString TerminalHelp(const QString& program);
    // The first parameter after the program that is an absolute path containing ".qxv" (exact case), cut
    // after that ".qxv"; empty when there is none.
    static QString FindConnectionFile(const QStringList& arguments);
    // The first parameter after the program whose name ends in ".qxi" or ".qxi" and four digits (any letter
    // case), absolute or relative; empty when there is none or it is longer than a path can be.
    static QString FindArchiveFile(const QStringList& arguments);
    static bool IsArchiveName(const QString& path);

private:
    QStringList m_arguments;
    Outcome m_outcome = Outcome::NoSession;
    SessionRequest m_request;
    bool m_forceTcp = false;
    bool m_audioEnabled = false;
    std::optional<int> m_layoutAfterConnect;
    QString m_connectionFilePath;
    QString m_archiveFilePath;
    int m_passwordIndex = -1; // argument index holding a password, or -1
    QList<int> m_sourceIndex; // for each argument, its index in the arguments as received
    QString m_passwordFilePath;
    QString m_wallFilePath;
    std::optional<QString> m_loneUserName; // a user name given without a password
};
