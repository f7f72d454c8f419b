/*
 * Turns the process's arguments into a checked UnitOptions, and derives each unit's address, name
 * and ID from them. The Specs table drives the Qt command-line parser, the help text and the INI
 * configuration file alike. A first pass looks only for --config, whose keys become arguments
 * placed right after the program name, so for a single-valued option the command line's later
 * value is the one read. A second pass then checks each option's range in turn and stores it, and
 * the first failure ends parsing with its message in *error. Users come from --user and then
 * --users-file, and text holding passwords is wiped once it has been parsed.
 */
#include "unit/UnitOptions.h"

#include "platform/PasswordFile.h"
#include "platform/SecretMemory.h"
#include "protocol/RejectReasons.h"
#include "unit/EventLog.h"
#include "unit/PosTill.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QSettings>

namespace {

// One row of the option table.
struct OptionSpec
{
    // The long option name, without the leading dashes; it is also the option's key in the
    // configuration file.
    const char* name;
    const char* valueName; // nullptr: a switch
    // The text --help shows for the option.
    const char* help;
};

// The one table of options: the parser, --help and the configuration file all follow it.
constexpr OptionSpec Specs[] = {
    {"config", "file", "Read options from an INI file first (keys are option names; the command line wins)."},
    {"address", "A", "Address of the first unit (default 127.0.0.2); further units take the next addresses."},
    {"port", "P", "TCP and UDP port of every unit (default 8234)."},
    {"units", "N", "Number of units served by this process, 1 to 64 (default 1)."},
    {"discovery-address", "A", "Address the discovery socket binds to (default 127.255.255.255)."},
    {"name", "NAME", "Machine name; with several units \"-<n>\" is appended (default UNIT-<n>)."},
    {"unit-id", "HEX", "Unit ID, 12 upper-case hexadecimal digits, also the digest key (default derived)."},
    {"identity", "CODE", "Unit identity code 1 to 13 (default 4)."},
    {"version", "V",
     "Application version word (default 0x202002). Alone (vidora-unit --version), prints the program's version."},
    {"ntsc", nullptr, "NTSC video standard (480-line pictures); PAL otherwise."},
    {"cameras", "N", "Number of cameras, 1 to 16 (default 16)."},
    {"title", "N:TEXT", "Title of camera N (repeatable; default \"Camera N\")."},
    {"viewable", "MASK", "Viewable camera mask (default: every camera)."},
    {"telemetry", "MASK", "Telemetry camera mask (default 0)."},
    {"failed", "MASK", "Failed camera mask: no pictures, camera-fail nudges (default 0)."},
    {"interval", "S", "Interval announced to viewers, seconds (default 30); keep-alives come well within it."},
    {"no-relay", nullptr, "Do not offer relay control."},
    {"pos", nullptr,
     "Offer POS text: a till per camera prints a receipt every few seconds; its lines travel in the pictures and "
     "are stored for POS searches."},
    {"relay-caption", "TEXT", "Relay caption (default \"Relay\"; a leading # hides the viewer's relay button)."},
    {"relay-on", nullptr, "Relay starts switched on."},
    {"reply", "KIND", "Connect answer: feature (default), connect, or generic (a version 1 reply without identity)."},
    {"user", "NAME:PASSWORD[:RIGHTS]",
     "A user (repeatable). RIGHTS is 12 digits 0/1 in the order Live, Play, Telem, Event, Admin, PWD, "
     "PW Once, View All, MCI, Export, Web, Text; default all granted. Required unless --no-login or --users-file. "
     "The password is wiped from the process's arguments at once, but the command line can be seen while the "
     "program starts: prefer --users-file."},
    {"users-file", "FILE",
     "Users from FILE, one NAME:PASSWORD[:RIGHTS] per line as for --user (blank lines and lines starting with # "
     "are skipped). Only a regular file of at most 64 KB is read; keep it mode 0600."},
    {"no-login", nullptr, "Accept every connect without a login; all rights granted."},
    {"must-change-password", "NAME", "User NAME must change the password at the next login (repeatable)."},
    {"max-failed-logins", "N",
     "After N failed logins from one address, reject with reason 1 (default: no limit). Without it guessing is "
     "still slowed: after 3 failed logins of a user or from an address, each login answer waits 250 ms, doubling "
     "with each further failure up to 16 s; the count is forgotten 15 minutes after the last failure."},
    {"lockout", "S", "How long a locked-out address stays rejected, seconds (default 300)."},
    {"email-to", "ADDRESS",
     "Start with e-mail alerts set up and sent to ADDRESS (repeatable, up to 5 recipients, 511 characters "
     "together): sender unit@<unit name>, the mail server found through DNS (not forwarding SMTP), images "
     "attached, and day, night and weekend selections (alarms and camera failures of every camera, power up, "
     "global and panic alarms; activity at night and at weekends). An e-mail record kept with --state wins."},
    {"fps", "F",
     "Pictures per second per camera, 0.1 to 250 (default 10; cameras send at most 60, more is for measuring "
     "a viewer's headroom)."},
    {"export-pace", "PACE",
     "Pace of an export on the data channel: auto (default: as fast as the connection takes while the viewer's "
     "pictures are paused or absent, else the recording's own pace), recording, or fast."},
    {"pool-frames", "N", "Pre-encoded pictures per camera and resolution, 1 to 100 (default 16)."},
    {"quality", "Q", "JPEG quality 10 to 100 (default 70)."},
    {"audio", nullptr,
     "Every picture carries IMA ADPCM sound: camera N a tone of 200 + 100 N Hz at 8000, 11000, 22000 or 44000 "
     "samples per second (cameras 1, 2, 3, 4 and on in turn), with a short beep on each activity event."},
    {"scene", "KIND",
     "What the cameras show: simple (default: flat colours, a title and a moving disc; about 18 KB at 704x576 "
     "and quality 80) or detailed (a textured yard with fine detail and sensor noise, 50-70 KB like a real "
     "camera's)."},
    {"send-stamps", nullptr,
     "Write each live picture's send time (the machine's monotonic clock in nanoseconds) into unused bytes of "
     "its information block, for measuring a viewer's latency."},
    {"time-offset", "S", "Shift the unit's clock by S seconds."},
    {"status-period", "S", "Send SystemStatus unsolicited every S seconds, 0 for never (default 5)."},
    {"max-sessions", "N",
     "Video channels served at once, 1 to 1024 (default 32); one more is rejected with reason 0 (Server Busy). "
     "TCP control channels are bounded alike, connections that have not yet said what they are for to twice N."},
    {"max-queued-kb", "KB",
     "Bytes queued for one viewer, in KB, 16 to 1048576 (default 4096); past it pictures for that viewer are "
     "dropped and counted."},
    {"max-pre-login", "N",
     "Connections not yet logged in from one address (all of loopback counts as one, IPv6 by its /64), 1 to "
     "1024 (default 8); one more is answered Server Busy and closed."},
    {"login-timeout", "S",
     "Close a connection that has not logged in (or opened its control channel) within S seconds, 0 for never "
     "(default 60)."},
    {"request-timeout", "S",
     "Close a logged-in video channel that has not asked for pictures within S seconds of its login, 0 for never "
     "(default 60)."},
    {"ignore-service-check", nullptr, "Fault: never answer ServiceCheck."},
    {"no-udp", nullptr, "Fault: ignore all UDP (control and discovery); viewers must use the TCP control channel."},
    {"silent-after", "S", "Fault: S seconds after start stop sending and answering anything (connections stay open)."},
    {"reject", "REASON", "Fault: reject every connect with reason 0 to 8."},
    {"min-viewer-version", "V",
     "Minimum viewer version carried in every connect reject (a viewer below it gives up; with --no-login "
     "there is no reject to carry it)."},
    {"refuse-control", "CODE", "Fault: answer every control request with MsgFail CODE (0 to 6)."},
    {"export-fault", "KIND[:N]",
     "Fault: every export misbehaves after N good pictures (default 0): close (the connection closes without "
     "NoData), silent (nothing more is sent, the connection stays open), corrupt (the next picture is cut short), "
     "outside (the next picture is timed an hour after the range), endless (pictures go on past the range and "
     "NoData never comes)."},
    {"announce-interval", "S",
     "Fault: announce S seconds (0 to 4294967295) as the interval in connect replies; the unit's own keep-alives "
     "still follow --interval."},
    {"events-seed", "N", "Seed of the generated event log; the same seed gives the same log (default 1)."},
    {"events", "N",
     "Number of generated events spread over the day before the unit started, 0 to 100000 (default 120)."},
    {"event", "TYPE:N:STATE:TIME[:TEXT]",
     "A scripted event (repeatable): TYPE alarm, activity, keyword or camfail with N the camera 1 to 16; system "
     "with N 0 (global) or 1 to 12; power, timechange or panic (N ignored); source with N the raw source number. "
     "STATE on or off; TIME -S (S seconds before the start) or YYYYMMDDThhmmss; TEXT the unit's text."},
    {"event-filter-delay", "MS", "Fault: answer every event filter MS milliseconds late."},
    {"drop-event-replies", nullptr, "Fault: never answer a request for events (the filter is still answered)."},
    {"pos-seed", "N", "Seed of the tills' receipts; the same seed gives the same text (default 1)."},
    {"pos-receipt", "CAMERA:TIME:ITEM[,ITEM...]",
     "A scripted receipt (repeatable) on camera CAMERA's till with the items named (a name repeated is a "
     "quantity); TIME -S (S seconds before the start) or YYYYMMDDThhmmss."},
    {"pos-search", "MS", "How long a POS search runs, with PosTick meanwhile, in milliseconds (default 1200)."},
    {"pos-filter-delay", "MS", "Fault: answer every POS filter MS milliseconds late."},
    {"drop-pos-replies", nullptr, "Fault: never answer a request for POS lines (the filter is still answered)."},
    {"trace", "FILE", "Write every message received and sent, decoded field by field, as JSON lines."},
    {"state", "FILE",
     "Keep what must survive a restart (users and their encoded passwords and rights, the e-mail record, machine "
     "name, relay caption, camera titles, telemetry presets) in FILE (mode 0600), read back at start."},
    {"quiet", nullptr,
     "No debug lines on standard error, and no line on standard output saying where each unit listens."},
};

// One recipient of --email-to: a plain address, nothing that would split or end the record's list.
bool IsEmailAddress(const QString& text)
{
    // The @ must appear once, neither first nor last: "a@b" passes, while "@b", "a@" and "a@b@c"
    // fail. Only printable ASCII above the space is allowed, so spaces and control characters
    // fail. ';' and ',' are refused because Parse joins the recipients with ';' to measure their
    // total length.
    const qsizetype at = text.indexOf(u'@');
    return at > 0 && at == text.lastIndexOf(u'@') && at < text.size() - 1 &&
           text.size() <= UnitOptions::MaxEmailRecipientsText &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7F; }) &&
           !text.contains(u';') && !text.contains(u',');
}

// Largest --users-file read.
constexpr qsizetype MaximumUsersFileBytes = 64 * 1024;

// NAME:PASSWORD[:RIGHTS], from --user or a line of --users-file.
std::optional<UnitUser> ParseUser(const QString& text, QString* error)
{
    // Splitting on every ':' means a password cannot hold a colon, since that gives too many
    // parts. The name must be 1 to 29 characters long.
    const QStringList parts = text.split(u':');
    if (parts.size() < 2 || parts.size() > 3 || parts[0].isEmpty() || parts[0].size() > 29) {
        *error = QStringLiteral("expected NAME:PASSWORD[:RIGHTS]");
        // The message never quotes the text, which may hold a password.
        return std::nullopt;
    }
    UnitUser user;
    user.name = parts[0];
    user.password = parts[1];
    // Without RIGHTS, the user keeps whatever rights UnitUser holds by default.
    if (parts.size() == 3) {
        const QString& r = parts[2];
        if (r.size() != 12 || !std::all_of(r.begin(), r.end(), [](QChar c) { return c == u'0' || c == u'1'; })) {
            *error = QStringLiteral("RIGHTS must be 12 digits 0 or 1");
            return std::nullopt;
        }
        // Digit i sets rights[i]: "110000000000" grants only the first two and clears the other
        // ten.
        for (int i = 0; i < 12; ++i)
            user.rights[size_t(i)] = r[i] == u'1' ? 1 : 0;
    }
    return user;
}

// The users of a --users-file; the file's text is wiped once read.
bool ReadUsersFile(const QString& path, QList<UnitUser>* users, QString* error)
{
    // On failure contents.bytes is empty and contents.error says why; the limit keeps large files
    // out.
    PasswordFile::Contents contents = PasswordFile::ReadAll(path, MaximumUsersFileBytes);
    if (!contents.bytes) {
        *error = QStringLiteral("--users-file %1: %2").arg(path, contents.error);
        return false;
    }
    // Users are appended after any already taken from --user.
    const bool ok = UnitOptions::ParseUsers(*contents.bytes, users, error);
    // The bytes are wiped before ok is checked, so they are cleared whether parsing succeeded or
    // failed.
    SecretMemory::Wipe(*contents.bytes);
    if (!ok)
        *error = QStringLiteral("--users-file %1, %2").arg(path, *error);
    return ok;
}

} // namespace

// Users parsed before a bad line stay appended to *users even though false is returned, and
// parsing stops at that first bad line. Line numbers count every line, including blank and comment
// lines, so they match the file.
bool UnitOptions::ParseUsers(QByteArrayView contents, QList<UnitUser>* users, QString* error)
{
    QString text = QString::fromUtf8(contents);
    int lineNumber = 0;
    bool ok = true;
    for (QStringView line : QStringView(text).split(u'\n')) {
        ++lineNumber;
        // Tolerates CRLF line endings.
        if (line.endsWith(u'\r'))
            line.chop(1);
        // A line is blank or a comment when judged after trimming, so an indented "#" line is
        // skipped too.
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(u'#'))
            continue;
        // A copy of the line is made so it can be wiped after parsing; the parsed UnitUser still
        // holds its password.
        QString entry = line.toString();
        QString why;
        std::optional<UnitUser> user = ParseUser(entry, &why);
        SecretMemory::Wipe(entry);
        if (!user) {
            // The line holds a password: only its number is told.
            *error = QStringLiteral("line %1: %2").arg(lineNumber).arg(why);
            ok = false;
            break;
        }
        *users << *user;
    }
    // The line views point into text, so it is wiped only after the loop; break still reaches this
    // wipe.
    SecretMemory::Wipe(text);
    return ok;
}

namespace {

// Base 0 follows C rules: "0x10" reads as 16 and "010" as 8, so masks can be given in hexadecimal.
// Only the upper bound is checked here, and callers check the lower one.
bool ParseNumber(const QString& text, quint64 max, quint64* value)
{
    bool ok = false;
    const quint64 v = text.trimmed().toULongLong(&ok, 0);
    if (!ok || v > max)
        return false;
    *value = v;
    return true;
}

// "KIND[:N]" of --export-fault.
std::optional<std::pair<ExportFault, qint64>> ParseExportFault(const QString& text)
{
    static const std::pair<const char*, ExportFault> kinds[] = {
        {"close", ExportFault::Close},     {"silent", ExportFault::Silent},   {"corrupt", ExportFault::Corrupt},
        {"outside", ExportFault::Outside}, {"endless", ExportFault::Endless},
    };
    // "corrupt:5" gives (Corrupt, 5) and "close" gives (Close, 0). More than one colon, or an N
    // that is missing, not a number or above 1000000000, fails. Kind names must match exactly,
    // unlike --export-pace and --scene, which are lower-cased first.
    const QStringList parts = text.trimmed().split(u':');
    quint64 after = 0;
    if (parts.size() > 2 || (parts.size() == 2 && !ParseNumber(parts[1], 1000000000, &after)))
        return std::nullopt;
    for (const auto& [name, kind] : kinds)
        if (parts[0] == QLatin1String(name))
            return std::make_pair(kind, qint64(after));
    return std::nullopt;
}

// Options from the configuration file become arguments in front of the command line's own.
QStringList ConfigArguments(const QString& path, QString* error)
{
    // The caller detects failure through *error, because an existing file with no known keys also
    // yields an empty list.
    if (!QFileInfo::exists(path)) {
        *error = QStringLiteral("configuration file not found: %1").arg(path);
        return {};
    }
    QSettings settings(path, QSettings::IniFormat);
    QStringList args;
    for (const OptionSpec& option : Specs) {
        const QString key = QString::fromLatin1(option.name);
        // A config key inside the file is ignored, so one file cannot pull in another.
        if (key == u"config" || !settings.contains(key))
            continue;
        const QVariant value = settings.value(key);
        // A switch is added only when its value reads true, so a key set to false leaves it off.
        if (!option.valueName) {
            if (value.toBool())
                args << QStringLiteral("--") + key;
            continue;
        }
        // A comma-separated INI value comes back as a string list, and each item becomes a
        // separate occurrence: title=1:Door,2:Yard gives --title 1:Door --title 2:Yard. Arguments
        // follow the order of Specs, not the order of the file.
        const QStringList values =
            value.typeId() == QMetaType::QStringList ? value.toStringList() : QStringList{value.toString()};
        for (const QString& v : values)
            args << QStringLiteral("--") + key << v;
    }
    return args;
}

} // namespace

// *error must come in empty, because the --config step treats any text in it as a failure.
// helpText, when given, is filled before any parsing, so it is available even when the arguments
// are bad.
std::optional<UnitOptions> UnitOptions::Parse(const QStringList& arguments, QString* error, QString* helpText)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("vidora-unit: a simulated video recorder unit. One process serves one or more units on loopback "
                       "addresses (127.0.0.2, .3, ...), each with TCP and UDP on its port and a discovery socket."));
    parser.addHelpOption();
    QList<QCommandLineOption> options;
    for (const OptionSpec& option : Specs) {
        if (option.valueName)
            options.append({QString::fromLatin1(option.name), QString::fromUtf8(option.help),
                            QString::fromLatin1(option.valueName)});
        else
            options.append({QString::fromLatin1(option.name), QString::fromUtf8(option.help)});
    }
    parser.addOptions(options);
    if (helpText)
        *helpText = parser.helpText();

    // The parser takes the first argument as the program name, so an empty list gets one.
    QStringList args = arguments;
    if (args.isEmpty())
        args << QStringLiteral("vidora-unit");
    {
        // This throwaway pass only finds --config; its parse errors are ignored because the full
        // parse below reports them.
        QCommandLineParser first;
        first.addOptions(options);
        first.addHelpOption();
        first.parse(args);
        if (first.isSet(QStringLiteral("config"))) {
            const QStringList fromFile = ConfigArguments(first.value(QStringLiteral("config")), error);
            if (!error->isEmpty())
                return std::nullopt;
            // The file's arguments go right after the program name. With program --port 9000 and
            // port=8000 in the file, the list becomes --port 8000 --port 9000, and value() returns
            // the last, 9000.
            args = args.mid(0, 1) + fromFile + args.mid(1);
        }
    }
    if (!parser.parse(args)) {
        *error = parser.errorText();
        return std::nullopt;
    }
    if (!parser.positionalArguments().isEmpty()) {
        *error = QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().first());
        return std::nullopt;
    }

    // Fields start at UnitOptions' defaults and change only for options given.
    UnitOptions o;
    const auto has = [&](const char* name) {
        return parser.isSet(QString::fromLatin1(name));
    };
    const auto value = [&](const char* name) {
        return parser.value(QString::fromLatin1(name));
    };
    // The lambda returns std::nullopt, so `return fail(...)` ends Parse with an empty optional.
    const auto fail = [&](const QString& text) {
        *error = text;
        return std::nullopt;
    };
    // When the option is absent, *out is left untouched and true is returned, which is why each
    // call is followed by a has() check before storing. n is shared scratch for every call.
    // Example: --units 0 parses to 0, fails the min of 1, and sets the range message.
    const auto number = [&](const char* name, quint64 min, quint64 max, quint64* out) {
        if (!has(name))
            return true;
        if (!ParseNumber(value(name), max, out) || *out < min) {
            *error = QStringLiteral("--%1: expected a number from %2 to %3, got \"%4\"")
                         .arg(QString::fromLatin1(name))
                         .arg(min)
                         .arg(max)
                         .arg(value(name));
            return false;
        }
        return true;
    };

    quint64 n = 0;
    // setAddress also accepts IPv6 text; the next check rejects that, and also checks the default
    // address.
    if (has("address") && !o.firstAddress.setAddress(value("address")))
        return fail(QStringLiteral("--address: not an IPv4 address: %1").arg(value("address")));
    if (o.firstAddress.protocol() != QAbstractSocket::IPv4Protocol)
        return fail(QStringLiteral("--address: IPv4 only"));
    // Unlike --address, any protocol is accepted here.
    if (has("discovery-address") && !o.discoveryAddress.setAddress(value("discovery-address")))
        return fail(QStringLiteral("--discovery-address: not an address: %1").arg(value("discovery-address")));
    if (!number("port", 1, 65535, &n))
        return std::nullopt;
    if (has("port"))
        o.port = quint16(n);
    if (!number("units", 1, 64, &n))
        return std::nullopt;
    if (has("units"))
        o.units = int(n);
    // Empty when --name is absent, which nameOf turns into UNIT-<n>.
    o.name = value("name");
    if (has("unit-id")) {
        o.unitId = value("unit-id");
        // Only upper-case digits are listed, so "00d0..." is rejected.
        static const QString hex = QStringLiteral("0123456789ABCDEF");
        if (o.unitId.size() != 12 ||
            !std::all_of(o.unitId.begin(), o.unitId.end(), [](QChar c) { return hex.contains(c); }))
            return fail(QStringLiteral("--unit-id: 12 upper-case hexadecimal digits expected"));
    }
    if (!number("identity", 0, 0xFFFFFFFF, &n))
        return std::nullopt;
    if (has("identity"))
        o.identity = quint32(n);
    if (!number("version", 0, 0xFFFFFFFF, &n))
        return std::nullopt;
    if (has("version"))
        o.applicationVersion = quint32(n);
    o.ntsc = has("ntsc");
    if (!number("cameras", 1, 16, &n))
        return std::nullopt;
    if (has("cameras"))
        o.cameras = int(n);
    // N is the text before the first colon and the rest is the title, which may contain colons. N
    // is not checked against --cameras. colon > 0 makes ":Door" and "Door" fail.
    for (const QString& t : parser.values(QStringLiteral("title"))) {
        const qsizetype colon = t.indexOf(u':');
        bool ok = false;
        const int camera = colon > 0 ? t.left(colon).toInt(&ok) : 0;
        if (!ok || camera < 1 || camera > 16)
            return fail(QStringLiteral("--title: expected N:TEXT with N from 1 to 16, got \"%1\"").arg(t));
        // The list grows with empty entries, so --title 3:Gate alone gives ["", "", "Gate"], and a
        // repeated N replaces the earlier title.
        while (o.titles.size() < camera)
            o.titles << QString();
        o.titles[camera - 1] = t.mid(colon + 1);
    }
    // Set only when given, so the default mask in UnitOptions stays otherwise.
    if (has("viewable")) {
        if (!number("viewable", 0, 0xFFFFFFFF, &n))
            return std::nullopt;
        o.viewableMask = quint32(n);
    }
    if (!number("telemetry", 0, 0xFFFFFFFF, &n))
        return std::nullopt;
    if (has("telemetry"))
        o.telemetryMask = quint32(n);
    if (!number("failed", 0, 0xFFFFFFFF, &n))
        return std::nullopt;
    if (has("failed"))
        o.failedMask = quint32(n);
    if (!number("interval", 1, 3600, &n))
        return std::nullopt;
    if (has("interval"))
        o.interval = quint32(n);
    // Relay control is offered unless --no-relay is given.
    o.relayFeature = !has("no-relay");
    o.posFeature = has("pos");
    o.audio = has("audio");
    if (has("relay-caption"))
        o.relayCaption = value("relay-caption");
    o.relayOn = has("relay-on");
    if (has("reply")) {
        const QString kind = value("reply");
        if (kind == u"feature")
            o.reply = ReplyKind::Feature;
        else if (kind == u"connect")
            o.reply = ReplyKind::Connect;
        else if (kind == u"generic")
            o.reply = ReplyKind::Generic;
        else
            return fail(QStringLiteral("--reply: feature, connect or generic expected"));
    }

    // --user entries come first, then --users-file entries are appended.
    for (const QString& u : parser.values(QStringLiteral("user"))) {
        QString why;
        const std::optional<UnitUser> user = ParseUser(u, &why);
        if (!user) // the value is not repeated: it may hold a password
            return fail(QStringLiteral("--user: %1").arg(why));
        o.users << *user;
    }
    if (has("users-file") && !ReadUsersFile(value("users-file"), &o.users, error))
        return std::nullopt;
    o.noLogin = has("no-login");
    // The names are not checked against the users.
    o.mustChangePassword = parser.values(QStringLiteral("must-change-password"));
    // The address is cut to 80 characters in the message.
    for (const QString& address : parser.values(QStringLiteral("email-to"))) {
        if (!IsEmailAddress(address))
            return fail(QStringLiteral("--email-to: not a plain e-mail address: \"%1\"").arg(address.left(80)));
        o.emailRecipients << address;
    }
    if (o.emailRecipients.size() > MaxEmailRecipients)
        return fail(QStringLiteral("--email-to: at most %1 recipients").arg(MaxEmailRecipients));
    // The length counts the ';' separators: "a@b" and "c@d" join to "a@b;c@d", 7 characters.
    if (o.emailRecipients.join(u';').size() > MaxEmailRecipientsText)
        return fail(QStringLiteral("--email-to: the recipients together are longer than %1 characters")
                        .arg(MaxEmailRecipientsText));
    if (!number("max-failed-logins", 0, 1000, &n))
        return std::nullopt;
    if (has("max-failed-logins"))
        o.maxFailedLogins = int(n);
    if (!number("lockout", 0, 86400, &n))
        return std::nullopt;
    if (has("lockout"))
        o.lockoutSeconds = int(n);

    // A fraction is allowed, such as 0.5 for one picture every two seconds.
    if (has("fps")) {
        bool ok = false;
        o.fps = value("fps").toDouble(&ok);
        if (!ok || o.fps < 0.1 || o.fps > 250)
            return fail(QStringLiteral("--fps: expected 0.1 to 250"));
    }
    if (has("export-pace")) {
        // Lower-cased, so "Fast" is accepted.
        const QString pace = value("export-pace").toLower();
        if (pace == QStringLiteral("auto"))
            o.exportPace = ExportPace::Auto;
        else if (pace == QStringLiteral("recording"))
            o.exportPace = ExportPace::Recording;
        else if (pace == QStringLiteral("fast"))
            o.exportPace = ExportPace::Fast;
        else
            return fail(QStringLiteral("--export-pace: expected auto, recording or fast"));
    }
    if (!number("pool-frames", 1, 100, &n))
        return std::nullopt;
    if (has("pool-frames"))
        o.poolFrames = int(n);
    if (!number("quality", 10, 100, &n))
        return std::nullopt;
    if (has("quality"))
        o.jpegQuality = int(n);
    if (has("scene")) {
        // Lower-cased like --export-pace.
        const QString scene = value("scene").toLower();
        if (scene == QStringLiteral("simple"))
            o.scene = PictureScene::Simple;
        else if (scene == QStringLiteral("detailed"))
            o.scene = PictureScene::Detailed;
        else
            return fail(QStringLiteral("--scene: expected simple or detailed"));
    }
    o.sendStamps = has("send-stamps");
    if (has("time-offset")) {
        bool ok = false;
        // Signed and decimal with no range, so -3600 shifts the clock back an hour.
        o.timeOffsetSeconds = value("time-offset").toLongLong(&ok);
        if (!ok)
            return fail(QStringLiteral("--time-offset: expected a number of seconds"));
    }
    // 0 is allowed here and means no unsolicited SystemStatus, as the help says.
    if (!number("status-period", 0, 3600, &n))
        return std::nullopt;
    if (has("status-period"))
        o.statusSeconds = int(n);
    if (!number("max-sessions", 1, 1024, &n))
        return std::nullopt;
    if (has("max-sessions"))
        o.maxSessions = int(n);
    // Kept in KB here; the range runs from 16 KB to 1 GB.
    if (!number("max-queued-kb", 16, 1024 * 1024, &n))
        return std::nullopt;
    if (has("max-queued-kb"))
        o.maxQueuedKb = qint64(n);
    if (!number("max-pre-login", 1, 1024, &n))
        return std::nullopt;
    if (has("max-pre-login"))
        o.maxPreLoginPerAddress = int(n);
    if (!number("login-timeout", 0, 86400, &n))
        return std::nullopt;
    if (has("login-timeout"))
        o.loginTimeoutSeconds = int(n);
    if (!number("request-timeout", 0, 86400, &n))
        return std::nullopt;
    if (has("request-timeout"))
        o.requestTimeoutSeconds = int(n);

    o.ignoreServiceCheck = has("ignore-service-check");
    o.noUdp = has("no-udp");
    // A year of seconds, 31536000, fits in an int; UnitContext::silent multiplies it by 1000 in 64
    // bits.
    if (!number("silent-after", 0, 86400 * 365, &n))
        return std::nullopt;
    if (has("silent-after"))
        o.silentAfterSeconds = int(n);
    // The upper bound follows the reject reasons table, so a reason outside it is refused here.
    if (has("reject")) {
        if (!number("reject", 0, RejectReasons::Count - 1, &n))
            return std::nullopt;
        o.rejectReason = quint32(n);
    }
    if (!number("min-viewer-version", 0, 0xFFFFFFFF, &n))
        return std::nullopt;
    if (has("min-viewer-version"))
        o.minViewerVersion = quint32(n);
    if (has("refuse-control")) {
        if (!number("refuse-control", 0, 6, &n))
            return std::nullopt;
        o.refuseControl = quint32(n);
    }
    // A failed parse gives one message covering both the kind and N.
    if (has("export-fault")) {
        const std::optional<std::pair<ExportFault, qint64>> fault = ParseExportFault(value("export-fault"));
        if (!fault)
            return fail(QStringLiteral("--export-fault: expected close, silent, corrupt, outside or endless, with "
                                       "an optional :N (0 to 1000000000)"));
        o.exportFault = fault->first;
        o.exportFaultAfter = fault->second;
    }
    // Set only when given, which leaves the field at its UnitOptions default otherwise.
    if (has("announce-interval")) {
        if (!number("announce-interval", 0, 0xFFFFFFFF, &n))
            return std::nullopt;
        o.announceInterval = quint32(n);
    }
    if (!number("events-seed", 0, 0xFFFFFFFF, &n))
        return std::nullopt;
    if (has("events-seed"))
        o.eventsSeed = quint32(n);
    if (!number("events", 0, 100000, &n))
        return std::nullopt;
    if (has("events"))
        o.generatedEvents = int(n);
    // Only the script strings are stored, as given.
    for (const QString& script : parser.values(QStringLiteral("event"))) {
        // Checked now so that a mistake stops the unit at once; the times are fixed when it starts.
        QString reason;
        if (!EventLog::ParseScript(script, 0x7FFFFFFF, &reason))
            return fail(reason);
        o.eventScripts << script;
    }
    if (!number("event-filter-delay", 0, 600000, &n))
        return std::nullopt;
    if (has("event-filter-delay"))
        o.eventFilterDelayMs = int(n);
    o.dropEventReplies = has("drop-event-replies");
    if (!number("pos-seed", 0, 0xFFFFFFFF, &n))
        return std::nullopt;
    if (has("pos-seed"))
        o.posSeed = quint32(n);
    // Checked now and kept as text, like --event.
    for (const QString& script : parser.values(QStringLiteral("pos-receipt"))) {
        QString reason;
        if (!PosTill::ParseScript(script, 0x7FFFFFFF, &reason))
            return fail(reason);
        o.posScripts << script;
    }
    if (!number("pos-search", 0, 600000, &n))
        return std::nullopt;
    if (has("pos-search"))
        o.posSearchMs = int(n);
    if (!number("pos-filter-delay", 0, 600000, &n))
        return std::nullopt;
    if (has("pos-filter-delay"))
        o.posFilterDelayMs = int(n);
    o.dropPosReplies = has("drop-pos-replies");
    // Empty when the option is absent.
    o.tracePath = value("trace");
    o.statePath = value("state");
    o.quiet = has("quiet");

    // No built-in account: a unit that asks for logins must be given its users.
    if (o.users.isEmpty() && !o.noLogin)
        return fail(
            QStringLiteral("no users: give --users-file FILE, --user NAME:PASSWORD (repeatable) or --no-login"));
    // Only reached when every given option passed its check.
    return o;
}

QHostAddress UnitOptions::addressOf(int index) const
{
    return QHostAddress(firstAddress.toIPv4Address() + quint32(index));
}

// No name gives UNIT-1, UNIT-2 and so on. With --name Yard and three units, index 1 gives
// "Yard-2", while a single unit is just "Yard".
QString UnitOptions::nameOf(int index) const
{
    if (name.isEmpty())
        return QStringLiteral("UNIT-%1").arg(index + 1);
    return units > 1 ? QStringLiteral("%1-%2").arg(name).arg(index + 1) : name;
}

// Index 0 uses --unit-id as given. Other indexes add to its value, kept to 48 bits and written as
// 12 upper-case digits: "00000000000F" with index 1 gives "000000000010", and "FFFFFFFFFFFF" wraps
// to "000000000000".
QString UnitOptions::unitIdOf(int index) const
{
    if (!unitId.isEmpty()) {
        if (index == 0)
            return unitId;
        const quint64 base = unitId.toULongLong(nullptr, 16);
        return QStringLiteral("%1").arg((base + quint64(index)) & 0xFFFFFFFFFFFFull, 12, 16, QChar(u'0')).toUpper();
    }
    // An address-derived default keeps IDs stable between runs and distinct between units.
    return QStringLiteral("00D0%1").arg(addressOf(index).toIPv4Address(), 8, 16, QChar(u'0')).toUpper();
}
