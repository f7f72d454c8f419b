/*
 * Turns the program's arguments into a CommandLine: Parse first takes out "--password-file" and
 * "--wall" with their values, recording for each remaining argument its position as received, then
 * scans what is left for the TCP_ONLY, AUDIO and LAYOUT= switches, a connection file and, when no
 * form comes first, an archive name. A form found in Forms picks a Layout that fixes where its
 * compulsory parameters end and where a user name and password sit, and the outcome becomes
 * Session only once every compulsory field reads. FromProcessArguments runs Parse on argv, wipes
 * the password argument in place through the recorded positions, then lets a password from
 * PasswordSource replace or complete the line's one through usePassword. The Switches table feeds
 * both the parser's names and the usage text.
 */
#include "session/CommandLine.h"

#include "diagnostics/DebugLog.h"
#include "diagnostics/Printable.h"
#include "platform/ArgumentWipe.h"
#include "platform/PasswordSource.h"

#include <QCoreApplication>
#include <algorithm>
#include <array>
#include <optional>

namespace {

// The four session kinds; each has its own Layout and fills the request's camera and mode in its
// own way in Parse.
enum class Verb
{
    Live,
    Play,
    Goto,
    Admin
};

// One accepted first word: the verb it starts, and whether the session goes full screen (full) and
// also maximised (maximise) once connected.
struct Form
{
    const char* name;
    Verb verb;
    bool full;
    bool maximise;
};

// Matched against the upper-cased first parameter, so forms are case-insensitive; the usage text
// lists the forms from this same table. ADMIN has no FULL variants.
constexpr std::array<Form, 10> Forms{{
    {"LIVE", Verb::Live, false, false},
    {"LIVEFULL", Verb::Live, true, false},
    {"LIVEFULLMAX", Verb::Live, true, true},
    {"PLAY", Verb::Play, false, false},
    {"PLAYFULL", Verb::Play, true, false},
    {"PLAYFULLMAX", Verb::Play, true, true},
    {"GOTO", Verb::Goto, false, false},
    {"GOTOFULL", Verb::Goto, true, false},
    {"GOTOFULLMAX", Verb::Goto, true, true},
    {"ADMIN", Verb::Admin, false, false},
}};

// Where each verb's compulsory parameters end; a user name and a password follow only when there are
// more parameters than the one after the last compulsory one (a lone user name is ignored).
struct Layout
{
    // How many parameters after the program the verb requires; with fewer the line is Malformed.
    int lastCompulsory;
    // Argument index of the user name, the password sitting right after it; for LIVE the address
    // is 2, camera 3, resolution 4, user 5 and password 6.
    int userIndex;
};

// For PLAY {3, 4}: "prog PLAY addr 2 user pw" has 5 parameters, more than 4, so the user name is
// argument 4 and the password argument 5.
Layout LayoutOf(Verb verb)
{
    switch (verb) {
    case Verb::Live:
        return {4, 5};
    case Verb::Goto:
        return {5, 6};
    case Verb::Play:
        return {3, 4};
    case Verb::Admin:
        return {2, 3};
    }
    // Reached only for a value outside the four enumerators.
    return {0, 0};
}

// Whole-word match after upper-casing: "livefull" finds LIVEFULL, but a prefix such as "LIVEF" or
// a word with extra characters finds nothing.
std::optional<Form> FormOf(const QString& parameter)
{
    const QString upper = parameter.toUpper();
    for (const Form& form : Forms)
        if (upper == QLatin1String(form.name))
            return form;
    return std::nullopt;
}

// Case-insensitive, so "/help" and "Help" count as well.
bool IsHelp(const QString& parameter)
{
    const QString upper = parameter.toUpper();
    return upper == u"/?" || upper == u"/HELP" || upper == u"HELP";
}

// Decimal only; text with letters in it, or a number beyond the int range, gives nullopt rather
// than a partial value.
std::optional<qint32> ReadInteger(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? std::optional<qint32>(value) : std::nullopt;
}

// Matched with exact case in FindConnectionFile, while the archive extension is matched in any
// case in IsArchiveName.
const QLatin1String ConnectionFileExtension(".qxv");
const QLatin1String ArchiveExtension(".qxi");
// The parts of a split archive: the first file's name and four digits.
constexpr int ArchivePartDigits = 4;
// Longer than any path the system opens: not a file name.
constexpr qsizetype PathLimit = 4096;

// The one table of switches: the parser compares with these names and the usage texts list every row, so
// that no switch is accepted without being shown.
struct Switch
{
    // The first three are compared with the upper-cased argument, so they must stay upper case
    // here; the two dashed ones are compared without regard to case.
    const char* name;
    const char* value; // "" for a switch without a value
    // Only marked for translation here; it is translated when UsageText writes the row.
    const char* help;
};

// The constants below pick rows by index, so inserting or moving a row changes which switch each
// of them names.
constexpr std::array<Switch, 5> Switches{{
    {"TCP_ONLY", "", QT_TRANSLATE_NOOP("CommandLine", "control messages over TCP instead of UDP")},
    {"AUDIO", "", QT_TRANSLATE_NOOP("CommandLine", "ask the unit for sound with the pictures")},
    {"LAYOUT=", "NAME|0-7", QT_TRANSLATE_NOOP("CommandLine", "the layout once the session is up (FULL ... SIXTEEN)")},
    {"--password-file", " PATH", QT_TRANSLATE_NOOP("CommandLine", "read the password from the first line of PATH")},
    {"--wall", " FILE", QT_TRANSLATE_NOOP("CommandLine", "open the camera wall FILE")},
}};

// Views onto the table's strings, so the parser and the usage text use one spelling of each
// switch.
const QLatin1String TcpOnlySwitch(Switches[0].name);
const QLatin1String AudioSwitch(Switches[1].name);
const QLatin1String LayoutSwitch(Switches[2].name);
const QLatin1String PasswordFileSwitch(Switches[3].name);
const QLatin1String WallSwitch(Switches[4].name);

// Answered on the terminal before any window system is needed.
const QLatin1String HelpOption("--help");
// Compared byte for byte with the raw first argument, so "--HELP" or "-H" is not a terminal
// request.
const QLatin1String ShortHelpOption("-h");
const QLatin1String VersionOption("--version");

// The layout of a LAYOUT= switch: a display mode number or its name, without regard to case.
std::optional<int> LayoutOf(const QString& upperValue)
{
    // The position in this list is the display mode number: FULL is 0, NINE 4 and SIXTEEN 7; the
    // caller upper-cases the value so names match in any case.
    static const QStringList names{QStringLiteral("FULL"),          QStringLiteral("QUAD"),
                                   QStringLiteral("FIVEPLUSONE"),   QStringLiteral("SIX"),
                                   QStringLiteral("NINE"),          QStringLiteral("EIGHTPLUSTWO"),
                                   QStringLiteral("TWELVEPLUSONE"), QStringLiteral("SIXTEEN")};
    const qsizetype index = names.indexOf(upperValue);
    if (index >= 0)
        return int(index);
    // A name wins; otherwise a number in 0..7, so "LAYOUT=4" and "LAYOUT=nine" both give 4, while
    // "LAYOUT=8" or an empty value give nullopt.
    bool ok = false;
    const int mode = upperValue.toInt(&ok);
    if (ok && mode >= 0 && mode < names.size())
        return mode;
    return std::nullopt;
}

} // namespace

CommandLine CommandLine::Parse(const QStringList& received)
{
    CommandLine line;
    // The password file switch is taken out first, so that the positions of the parameters stay as described.
    QStringList arguments;
    // Index 0, the program, is never taken as a switch; a bare switch in last place, with no value
    // after it, is kept as an ordinary argument.
    for (int i = 0; i < received.size(); ++i) {
        const QString& argument = received.at(i);
        if (i > 0 && argument.compare(PasswordFileSwitch, Qt::CaseInsensitive) == 0 && i + 1 < received.size()) {
            // Both the switch and its value are skipped, so the path never becomes a positional
            // parameter.
            line.m_passwordFilePath = received.at(++i);
            continue;
        }
        // The "=PATH" form; mid drops the name and the "=", so "--password-file=" yields an empty
        // path.
        if (i > 0 && argument.startsWith(PasswordFileSwitch + QLatin1Char('='), Qt::CaseInsensitive)) {
            line.m_passwordFilePath = argument.mid(PasswordFileSwitch.size() + 1);
            continue;
        }
        if (i > 0 && argument.compare(WallSwitch, Qt::CaseInsensitive) == 0 && i + 1 < received.size()) {
            line.m_wallFilePath = received.at(++i);
            continue;
        }
        if (i > 0 && argument.startsWith(WallSwitch + QLatin1Char('='), Qt::CaseInsensitive)) {
            line.m_wallFilePath = argument.mid(WallSwitch.size() + 1);
            continue;
        }
        arguments.append(argument);
        // Lets the password be found in argv even after switches were taken out: in "prog --wall w
        // LIVE a 1 0 u p" the password is parsed argument 6 but received argument 8.
        line.m_sourceIndex.append(i);
    }
    line.m_arguments = arguments;
    // Switches are recognised in any position and stay in the list, so they still occupy a
    // positional place when the form's parameters are counted.
    for (const QString& argument : arguments) {
        const QString upper = argument.toUpper();
        if (upper == TcpOnlySwitch)
            line.m_forceTcp = true;
        else if (upper == AudioSwitch)
            line.m_audioEnabled = true;
        else if (upper.startsWith(LayoutSwitch))
            line.m_layoutAfterConnect = LayoutOf(upper.mid(LayoutSwitch.size()));
    }
    // Looked for on every line, whatever the outcome turns out to be.
    line.m_connectionFilePath = FindConnectionFile(arguments);

    // The program alone: NoSession, with switches and the connection file already filled.
    if (arguments.size() < 2)
        return line;
    const QString& first = arguments.at(1);
    if (IsHelp(first)) {
        line.m_outcome = Outcome::Help;
        return line;
    }
    const std::optional<Form> form = FormOf(first);
    if (!form) {
        // Only a line whose first parameter is no form and no help word is searched for an
        // archive; its outcome stays NoSession.
        line.m_archiveFilePath = FindArchiveFile(arguments);
        return line;
    }

    // Counted without the program, so it equals the index of the last argument.
    const int parameterCount = int(arguments.size()) - 1;
    // For ADMIN {2, 3}: "prog ADMIN a u p" has 4 parameters, more than 3, so argument 4 is the
    // password position.
    const Layout layout = LayoutOf(form->verb);
    // The password position is masked in the log even when the line turns out malformed.
    if (parameterCount > layout.userIndex)
        line.m_passwordIndex = layout.userIndex + 1;

    // Set before the checks so that every early return below reports Malformed.
    line.m_outcome = Outcome::Malformed;
    // Every lastCompulsory is at least 2, so argument 2 exists once the count check passes; an
    // empty address is malformed as well.
    if (parameterCount < layout.lastCompulsory || arguments.at(2).isEmpty())
        return line;

    SessionRequest request;
    request.address = SessionText::Bounded(arguments.at(2), SessionRequest::AddressLimit);
    switch (form->verb) {
    case Verb::Live: {
        const std::optional<qint32> camera = ReadInteger(arguments.at(3));
        const std::optional<qint32> resolution = ReadInteger(arguments.at(4));
        // A resolution outside Lo..Hi would turn the live request into one of the recorded modes.
        if (!camera || !resolution || *resolution < 0 || *resolution > SessionRequest::HighestResolution)
            return line;
        request.camera = *camera;
        request.mode = *resolution;
        break;
    }
    case Verb::Goto: {
        const std::optional<qint32> camera = ReadInteger(arguments.at(3));
        if (!camera)
            return line;
        request.camera = *camera;
        // Time and date are kept as text, only cut to GotoTextLimit; their hh:mm:ss and dd/mm/yy
        // shapes are not checked here.
        request.mode = SessionRequest::ConnectModeGoto;
        request.gotoTime = SessionText::Bounded(arguments.at(4), SessionRequest::GotoTextLimit);
        request.gotoDate = SessionText::Bounded(arguments.at(5), SessionRequest::GotoTextLimit);
        break;
    }
    case Verb::Play: {
        const std::optional<qint32> camera = ReadInteger(arguments.at(3));
        if (!camera)
            return line;
        request.camera = *camera;
        request.mode = SessionRequest::ConnectModePlay;
        break;
    }
    case Verb::Admin:
        // ADMIN has no camera parameter, so camera 1 is set.
        request.camera = 1;
        request.mode = SessionRequest::ConnectModeAdmin;
        break;
    }
    // Two or more parameters past lastCompulsory give a user name and a password; anything after
    // the password is not read.
    if (parameterCount > layout.userIndex) {
        request.userName = SessionText::Bounded(arguments.at(layout.userIndex), SessionRequest::CredentialLimit);
        request.password = SessionText::Bounded(arguments.at(layout.userIndex + 1), SessionRequest::CredentialLimit);
        request.commandLineCredentials = true;
    } else if (parameterCount == layout.userIndex) {
        line.m_loneUserName = SessionText::Bounded(arguments.at(layout.userIndex), SessionRequest::CredentialLimit);
    }
    request.autoConnect = true;
    request.fullScreenAfterConnect = form->full;
    request.maximiseAfterConnect = form->maximise;
    line.m_request = request;
    // Session is set only here, after every field of the form has been read.
    line.m_outcome = Outcome::Session;
    return line;
}

// False for every outcome but Session. With credentials on the line only the password changes;
// with a lone user name that name is moved into the request and paired; with neither nothing
// changes.
bool CommandLine::usePassword(const QString& password)
{
    if (m_outcome != Outcome::Session)
        return false;
    if (!m_request.commandLineCredentials) {
        if (!m_loneUserName)
            return false;
        m_request.userName = *m_loneUserName;
        m_request.commandLineCredentials = true;
    }
    // Cut to CredentialLimit like a password given on the line.
    m_request.password = SessionText::Bounded(password, SessionRequest::CredentialLimit);
    return true;
}

CommandLine CommandLine::FromProcessArguments(int argc, char** argv)
{
    QStringList arguments;
    // Stops at the first null pointer as well as at argc; each argument is decoded with the local
    // 8-bit encoding.
    for (int i = 0; i < argc && argv[i]; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    CommandLine line = Parse(arguments);
    // What /proc/<pid>/cmdline shows is this memory: the password goes from it at once. Every later reader
    // of the arguments (QCoreApplication::arguments() too) sees an empty parameter in its place.
    if (line.m_passwordIndex >= 0 && line.m_passwordIndex < line.m_sourceIndex.size()) {
        // The password index is set whenever a form has enough parameters, even for a Malformed
        // line, so the password is wiped then too.
        const int source = line.m_sourceIndex.at(line.m_passwordIndex);
        // Guards the lookup from the parsed index back to a position in argv.
        if (source < argc)
            ArgumentWipe::Wipe(argv[source]);
    }
    arguments.clear();

    // The line's own password stays where it is when neither the file nor the environment gives one.
    PasswordSource::Choice choice = PasswordSource::Choose(line.m_passwordFilePath);
    // Logged only when a password file was chosen but gave no password, with the path made
    // printable and the reason.
    if (choice.origin == PasswordSource::Origin::File && !choice.password)
        WriteDebugLine(Diagnostics::General, QStringLiteral("Password file cannot be used : ") +
                                                 Diagnostics::Printable(line.m_passwordFilePath) +
                                                 QStringLiteral(" - ") + choice.error);
    std::optional<QString>& password = choice.password;
    const QString from = PasswordSource::OriginText(choice.origin);
    // A password from a file or the environment goes through usePassword, which refuses it when
    // the line has no user name.
    if (password) {
        if (line.usePassword(*password))
            WriteDebugLine(Diagnostics::General, QStringLiteral("Password taken from ") + from);
        else
            WriteDebugLine(Diagnostics::General,
                           QStringLiteral("Password from ") + from + QStringLiteral(" ignored: no user name given"));
    }
    return line;
}

// Help gets the note about optional credentials, Malformed does not; NoSession and Session give an
// empty string.
QString CommandLine::usageText() const
{
    switch (m_outcome) {
    case Outcome::Help:
        return UsageText(true);
    case Outcome::Malformed:
        return UsageText(false);
    case Outcome::NoSession:
    case Outcome::Session:
        break;
    }
    return {};
}

// Indexes are those of the parsed list, after "--password-file", "--wall" and their values were
// taken out, so they can differ from positions in argv; with no password index nothing is masked.
QStringList CommandLine::parameterLogLines() const
{
    QStringList lines;
    lines.reserve(m_arguments.size());
    for (int i = 0; i < m_arguments.size(); ++i) {
        const QString value = i == m_passwordIndex ? SessionText::Masked() : m_arguments.at(i);
        lines << QStringLiteral("Parameter (%1) = %2").arg(i).arg(value);
    }
    return lines;
}

QString CommandLine::UsageCaption()
{
    return QStringLiteral("QX Vidora");
}

// The fixed four lines come first, then lines built from Forms and Switches, so a new form or
// switch row appears here without editing the text.
QString CommandLine::UsageText(bool withNote)
{
    QString text = QStringLiteral("Valid command line parameters:\n\n");
    if (withNote)
        text += QStringLiteral("Note: Username and password are optional all other fields are compulsory\n\n");
    text += QStringLiteral("1)   LIVE   IP_ADDRESS CAMERA RESOLUTION(0=Lo, 1=Med, 2=Hi) [USERNAME] [PASSWORD]\n"
                           "2)   PLAY  IP_ADDRESS CAMERA [USERNAME] [PASSWORD]\n"
                           "3)   GOTO IP_ADDRESS CAMERA TIME(hh:mm:ss) DATE(dd/mm/yy) [USERNAME] [PASSWORD]\n"
                           "4)   ADMIN IP_ADDRESS [USERNAME] [PASSWORD]");
    // The lines above are the box as operators know it; what the line accepts beyond them follows.
    QStringList forms;
    for (const Form& form : Forms)
        forms << QLatin1String(form.name);
    text += QStringLiteral("\n5)   ") + QCoreApplication::translate("CommandLine", "/PATH/TO/CONNECTION_FILE.qxv");
    text +=
        QStringLiteral("\n6)   ") + QCoreApplication::translate("CommandLine", "ARCHIVE.qxi (played without a unit)");
    text += QStringLiteral("\n\n") +
            QCoreApplication::translate("CommandLine", "Forms: %1").arg(forms.join(QStringLiteral(", ")));
    text += QStringLiteral("\n") + QCoreApplication::translate("CommandLine", "FULL: full screen once connected, "
                                                                              "FULLMAX: full screen and maximised");
    text += QStringLiteral("\n") + QCoreApplication::translate("CommandLine", "Help: %1; %2 prints the version")
                                       .arg(QStringLiteral("/?, /HELP, HELP, --help"), VersionOption);
    text += QStringLiteral("\n\n") + QCoreApplication::translate("CommandLine", "Switches, anywhere on the line:");
    // Name and value are padded on the right to 20 characters so the help texts line up:
    // "LAYOUT=NAME|0-7" (15) gets five spaces, "--password-file PATH" (20) none.
    for (const Switch& entry : Switches)
        text += QStringLiteral("\n%1   %2")
                    .arg(QString(QLatin1String(entry.name) + QLatin1String(entry.value)), -20)
                    .arg(QCoreApplication::translate("CommandLine", entry.help));
    return text;
}

QStringList CommandLine::SwitchNames()
{
    QStringList names;
    for (const Switch& entry : Switches)
        names << QLatin1String(entry.name);
    return names;
}

// Reads the raw argv bytes without decoding them, before Parse runs.
CommandLine::TerminalRequest CommandLine::TerminalRequestOf(int argc, char** argv)
{
    // Only in the first place: later on the line such a word may be a user name or a password.
    if (argc < 2 || !argv[1])
        return TerminalRequest::None;
    const QLatin1String first(argv[1]);
    if (first == HelpOption || first == ShortHelpOption)
        return TerminalRequest::Help;
    if (first == VersionOption)
        return TerminalRequest::Version;
    return TerminalRequest::None;
}

QString CommandLine::TerminalHelp(const QString& program)
{
    return QStringLiteral("Usage: %1 [FORM PARAMETERS] [SWITCHES]\n\n").arg(program) + UsageText(true) +
           QLatin1Char('\n');
}

// Starts at 1 to skip the program and considers only parameters beginning with "/"; the cut drops
// anything after the first ".qxv", so "/a/b.qxv.bak" gives "/a/b.qxv".
QString CommandLine::FindConnectionFile(const QStringList& arguments)
{
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& parameter = arguments.at(i);
        if (!parameter.startsWith(QLatin1Char('/')))
            continue;
        const qsizetype at = parameter.indexOf(ConnectionFileExtension, 0, Qt::CaseSensitive);
        if (at >= 0)
            return parameter.first(at + ConnectionFileExtension.size());
    }
    return {};
}

// The last ".qxi" in any case needs a name before it and may be followed only by nothing or
// exactly four digits: "v.QXI" and "v.qxi0002" pass, ".qxi", "dir/.qxi", "v.qxi12" and "v.qxi.bak"
// fail.
bool CommandLine::IsArchiveName(const QString& path)
{
    if (path.isEmpty() || path.size() > PathLimit)
        return false;
    const qsizetype at = path.lastIndexOf(ArchiveExtension, -1, Qt::CaseInsensitive);
    if (at <= 0 || path.at(at - 1) == QLatin1Char('/'))
        return false;
    const QStringView rest = QStringView(path).sliced(at + ArchiveExtension.size());
    if (rest.isEmpty())
        return true;
    return rest.size() == ArchivePartDigits &&
           std::all_of(rest.begin(), rest.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The first match wins; the program at index 0 is never looked at.
QString CommandLine::FindArchiveFile(const QStringList& arguments)
{
    for (int i = 1; i < arguments.size(); ++i)
        if (IsArchiveName(arguments.at(i)))
            return arguments.at(i);
    return {};
}
