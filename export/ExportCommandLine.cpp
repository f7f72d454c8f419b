/*
 * Turns the export tool's two command lines into ExportOptions or ConvertOptions and holds their
 * help texts. Each Parse runs a QCommandLineParser. For --help (and, on the export line,
 * --version) it returns default options with helpText filled in. Otherwise it sets *error and
 * returns nullopt at the first bad value, checking them in a fixed order. ParseTime and
 * ParseCameras turn the time and camera arguments into unit time and a camera bit mask. Both
 * parsers share FormatOption, and IsConvert tells a caller which parser to run.
 */
#include "export/ExportCommandLine.h"

#include "export/ArchiveFiles.h"
#include "platform/ProgramVersion.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace {

QList<QCommandLineOption> Options()
{
    // These are the options the export line accepts; Parse adds help, version and the rejected
    // password option. HelpText does not read these descriptions, so a new option has to be added
    // in both places.
    return {
        {QStringLiteral("address"), QStringLiteral("The unit's address (required)."), QStringLiteral("ADDRESS")},
        {QStringLiteral("port"), QStringLiteral("The unit's TCP and UDP port (default 8234)."), QStringLiteral("PORT")},
        {QStringLiteral("user"), QStringLiteral("User name for the unit's login."), QStringLiteral("NAME")},
        {QStringLiteral("password-file"),
         QStringLiteral("Read the password from the first line of FILE. Without it the password comes from the "
                        "environment variable VIDORA_PASSWORD when it is not empty, else from a prompt. It is never "
                        "taken from the "
                        "command line."),
         QStringLiteral("FILE")},
        {QStringLiteral("cameras"),
         QStringLiteral("Cameras to export: \"all\" (every camera the unit has) or numbers and ranges, e.g. 1,3,5-8."),
         QStringLiteral("LIST")},
        {QStringLiteral("from"), QStringLiteral("First moment, \"YYYY-MM-DD HH:MM:SS\" on the unit's clock."),
         QStringLiteral("TIME")},
        {QStringLiteral("to"), QStringLiteral("Last moment, same form."), QStringLiteral("TIME")},
        {QStringLiteral("output"),
         QStringLiteral("Archive file; \".qxi\" is appended to a name without an extension. Split files follow as "
                        "NAME0001, NAME0002, ..."),
         QStringLiteral("FILE")},
        {QStringLiteral("split"),
         QStringLiteral("Start a new file after MB megabytes (1,000,000 bytes); default never."), QStringLiteral("MB")},
        {QStringLiteral("overwrite"), QStringLiteral("Replace existing archive files once the export is complete.")},
        {QStringLiteral("timeout"), QStringLiteral("Seconds allowed for the data login (default 30)."),
         QStringLiteral("S")},
        {QStringLiteral("no-progress"), QStringLiteral("No progress bar on the terminal.")},
        {QStringLiteral("format"), QStringLiteral("qxi (default), mkv or mp4."), QStringLiteral("FORMAT")},
        {QStringLiteral("per-camera"), QStringLiteral("One container file per camera.")},
        {QStringLiteral("accelerate"), QStringLiteral("Ask the unit for the fast pace.")},
    };
}

std::optional<ContainerFormat> FormatOption(const QCommandLineParser& parser, ContainerFormat fallback, QString* error)
{
    // Without --format the caller's fallback is used. An unknown name sets *error, so error must
    // not be null, and the nullopt is passed on by both Parse methods.
    if (!parser.isSet(QStringLiteral("format")))
        return fallback;
    const auto format = ContainerFormats::Parse(parser.value(QStringLiteral("format")));
    if (!format)
        *error = QStringLiteral("--format: expected qxi, mkv or mp4");
    return format;
}

} // namespace

QString ExportOptions::HelpText()
{
    return QStringLiteral(
        "Usage: vidora-export --address ADDRESS --cameras LIST --from TIME --to TIME --output FILE [options]\n"
        "       vidora-export convert ARCHIVE... -o OUT [--format mkv|mp4] [--per-camera] [--overwrite]\n"
        "\n"
        "Exports recorded pictures of a unit to image archive files (.qxi) over the unit's data channel, as the\n"
        "viewer's File Export does, without a window; or straight into a Matroska (.mkv) or MP4 (.mp4) file that\n"
        "every player opens. \"convert\" turns existing archives into such a file (vidora-export convert --help).\n"
        "\n"
        "Options:\n"
        "  --address ADDRESS    The unit's address (required).\n"
        "  --port PORT          The unit's TCP and UDP port (default 8234).\n"
        "  --user NAME          User name for the unit's login.\n"
        "  --password-file FILE Password from the first line of FILE; else from VIDORA_PASSWORD when it is\n"
        "                       not empty, else a prompt.\n"
        "                       The password is never accepted on the command line.\n"
        "  --cameras LIST       \"all\" (every camera the unit has) or camera numbers and ranges, e.g. 1,3,5-8.\n"
        "  --from TIME          First moment, \"YYYY-MM-DD HH:MM:SS\" on the unit's clock (sent as typed).\n"
        "  --to TIME            Last moment, same form.\n"
        "  --output FILE        Archive file; the format's extension is appended to a name without one.\n"
        "  --format FORMAT      qxi (default: the unit's image archive), mkv (Matroska) or mp4. A container holds\n"
        "                       the unit's JPEG pictures unchanged, one video track per camera named after it,\n"
        "                       each picture at the moment it was taken.\n"
        "  --per-camera         With mkv or mp4: one file per camera, FILE-cam01.mkv, FILE-cam02.mkv, ...\n"
        "  --accelerate         Ask the unit for the fast pace, as the viewer's \"Accelerate file export\" does.\n"
        "                       Without it a unit sends at the recording's pace while a viewer on this machine\n"
        "                       shows its pictures. The unit's answer is printed (\"fast\", or why not).\n"
        "  --split MB           Start a new file after MB megabytes (1,000,000 bytes): FILE0001, FILE0002, ...\n"
        "                       (.qxi only).\n"
        "  --overwrite          Replace an existing archive file (and split files of that name) once the export\n"
        "                       is complete; until then, and after a failure, they stay as they were.\n"
        "  --timeout S          Seconds allowed for the data login (default 30).\n"
        "  --no-progress        No progress bar on the terminal.\n"
        "  --help               This text.\n"
        "  --version            The program's version.\n"
        "\n"
        "Files are written under hidden temporary names (.FILE.PID.part) beside FILE and get their names only when\n"
        "the export is complete; a failed export leaves no file behind. Temporaries left by a killed export are\n"
        "removed by the next export into that folder.\n"
        "\n"
        "Exit codes: 0 the unit said the export is complete and every picture was checked and written; 1 bad\n"
        "command line; 2 login or export refused; 3 time-out (no login in time, or the unit fell silent); 4 a file\n"
        "could not be written (full disk, file too large, missing folder); 5 the unit is unreachable or stopped\n"
        "before the end of the export; 6 cancelled; 7 the unit sent a damaged picture or one not asked for.\n");
}

std::optional<UnitClock::UnitTime> ExportOptions::ParseTime(const QString& text)
{
    // Either a space or "T" may separate date and time, and surrounding blanks are allowed. Month,
    // day and hour take one or two digits.
    static const QRegularExpression form(
        QStringLiteral("^\\s*(\\d{4})-(\\d{1,2})-(\\d{1,2})[ T](\\d{1,2}):(\\d{2}):(\\d{2})\\s*$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    UnitClock::Tm tm;
    // Fields follow the struct tm convention: the year counts from 1900 and the month from 0, so
    // month 3 becomes 2. The check below therefore accepts years 1970 to 2099. Day 31 passes for
    // any month.
    tm.year = m.captured(1).toInt() - 1900;
    tm.mon = m.captured(2).toInt() - 1;
    tm.mday = m.captured(3).toInt();
    tm.hour = m.captured(4).toInt();
    tm.min = m.captured(5).toInt();
    tm.sec = m.captured(6).toInt();
    if (tm.year < 70 || tm.year > 199 || tm.mon < 0 || tm.mon > 11 || tm.mday < 1 || tm.mday > 31 || tm.hour > 23 ||
        tm.min > 59 || tm.sec > 59)
        return std::nullopt;
    // As every time an operator types: the day-light saving of the moment is not known.
    return UnitClock::UnitTime{UnitClock::TmToTimeT(tm), UnitClock::DstUnknownFlag};
}

std::optional<quint32> ExportOptions::ParseCameras(const QString& text)
{
    // Which cameras a unit has is known once it answers the login.
    if (text.trimmed().compare(QStringLiteral("all"), Qt::CaseInsensitive) == 0)
        return 0u;
    // Camera c sets bit c-1. Example: "1,3,5-8" sets bits 0, 2 and 4 to 7, giving 245. Repeated or
    // overlapping cameras merge, and a real list always sets a bit, so 0 is left to mean "all".
    quint32 mask = 0;
    const QStringList parts = text.split(u',', Qt::SkipEmptyParts);
    // Empty text, or text with only commas, is rejected. That is also how a missing --cameras
    // fails.
    if (parts.isEmpty())
        return std::nullopt;
    for (const QString& part : parts) {
        const QStringList range = part.trimmed().split(u'-');
        bool ok1 = false, ok2 = true;
        const int first = range.value(0).toInt(&ok1);
        const int last = range.size() == 2 ? range.value(1).toInt(&ok2) : first;
        // "0", "17", "3-1", "1-2-3" and "-3" (empty first number) are all rejected.
        if (range.size() > 2 || !ok1 || !ok2 || first < 1 || last > 16 || first > last)
            return std::nullopt;
        for (int c = first; c <= last; ++c)
            mask |= 1u << (c - 1);
    }
    return mask;
}

std::optional<ExportOptions> ExportOptions::Parse(const QStringList& arguments, QString* error, QString* helpText)
{
    QCommandLineParser parser;
    // A single dash also works, so "-address" is read as "--address".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(Options());
    const QCommandLineOption help(QStringLiteral("help"));
    const QCommandLineOption version(QStringLiteral("version"));
    // --password is registered only so that it can be refused with its own message instead of an
    // unknown-option error.
    const QCommandLineOption password(QStringLiteral("password"), QString(), QStringLiteral("PASSWORD"));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(password);
    const auto fail = [error](const QString& text) -> std::optional<ExportOptions> {
        *error = text;
        return std::nullopt;
    };
    // parse() rather than process(), so a bad line comes back as an error and the program does not
    // exit here.
    if (!parser.parse(arguments))
        return fail(parser.errorText());
    if (parser.isSet(help)) {
        if (helpText)
            *helpText = HelpText();
        // --help and --version both return default-constructed options; helpText is filled only
        // when the pointer is given.
        return ExportOptions{};
    }
    // Answered like --help: printed, and nothing else is done.
    if (parser.isSet(version)) {
        if (helpText)
            *helpText = ProgramVersion::Line(QStringLiteral("vidora-export"));
        return ExportOptions{};
    }
    if (parser.isSet(password))
        return fail(QStringLiteral("--password is not accepted: the command line is visible to every user of the "
                                   "machine. Use --password-file, VIDORA_PASSWORD or the prompt."));
    // Any positional word is refused, so "convert" has to be routed to ConvertOptions before this
    // parser runs.
    if (!parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().constFirst()));

    ExportOptions o;
    o.address = parser.value(QStringLiteral("address")).trimmed();
    if (o.address.isEmpty())
        return fail(QStringLiteral("--address is required"));
    // Without --port, the default in ExportOptions stays.
    if (parser.isSet(QStringLiteral("port"))) {
        bool ok = false;
        const uint port = parser.value(QStringLiteral("port")).toUInt(&ok);
        if (!ok || port == 0 || port > 65535)
            return fail(QStringLiteral("--port: expected 1 to 65535"));
        o.port = quint16(port);
    }
    o.user = parser.value(QStringLiteral("user"));
    o.passwordFile = parser.value(QStringLiteral("password-file"));
    const auto cameras = ParseCameras(parser.value(QStringLiteral("cameras")));
    if (!cameras)
        return fail(QStringLiteral("--cameras: expected \"all\" or camera numbers 1 to 16, e.g. 1,3,5-8"));
    o.cameras = *cameras;
    const auto from = ParseTime(parser.value(QStringLiteral("from")));
    const auto to = ParseTime(parser.value(QStringLiteral("to")));
    if (!from || !to)
        return fail(QStringLiteral("--from and --to: expected \"YYYY-MM-DD HH:MM:SS\""));
    // Only the seconds are compared, so --to equal to --from is accepted.
    if (to->seconds < from->seconds)
        return fail(QStringLiteral("--to lies before --from"));
    o.from = *from;
    o.to = *to;
    o.output = parser.value(QStringLiteral("output"));
    if (o.output.isEmpty())
        return fail(QStringLiteral("--output is required"));
    // FormatOption has already written the error text, so this path returns without calling fail.
    const auto format = FormatOption(parser, ContainerFormat::Qxi, error);
    if (!format)
        return std::nullopt;
    o.format = *format;
    // The extension is added before the per-camera and split checks below.
    o.output = o.format == ContainerFormat::Qxi ? ArchiveFiles::WithDefaultExtension(o.output)
                                                : ContainerFormats::WithExtension(o.output, o.format);
    o.perCamera = parser.isSet(QStringLiteral("per-camera"));
    if (o.perCamera && o.format == ContainerFormat::Qxi)
        return fail(QStringLiteral("--per-camera: only with --format mkv or mp4"));
    if (parser.isSet(QStringLiteral("split")) && o.format != ContainerFormat::Qxi)
        return fail(QStringLiteral("--split: only with --format qxi"));
    o.accelerate = parser.isSet(QStringLiteral("accelerate"));
    if (parser.isSet(QStringLiteral("split"))) {
        bool ok = false;
        const qulonglong mb = parser.value(QStringLiteral("split")).toULongLong(&ok);
        // 1 to 8000 MB; the top matches NeverSplitBytes. For example, 650 gives 650,000,000 bytes.
        if (!ok || mb == 0 || mb > 8000)
            return fail(QStringLiteral("--split: expected whole megabytes, 1 to 8000"));
        o.splitBytes = mb * ArchiveFiles::BytesPerMegabyte;
    }
    o.overwrite = parser.isSet(QStringLiteral("overwrite"));
    if (parser.isSet(QStringLiteral("timeout"))) {
        bool ok = false;
        // 1 to 3600 seconds; without --timeout the struct's default stays.
        o.timeoutSeconds = parser.value(QStringLiteral("timeout")).toInt(&ok);
        if (!ok || o.timeoutSeconds < 1 || o.timeoutSeconds > 3600)
            return fail(QStringLiteral("--timeout: expected 1 to 3600 seconds"));
    }
    // The progress bar is shown unless --no-progress is given.
    o.progress = !parser.isSet(QStringLiteral("no-progress"));
    return o;
}

bool ConvertOptions::IsConvert(const QStringList& arguments)
{
    // arguments[0] is the program name, so "convert" counts only as the first word after it.
    return arguments.size() > 1 && arguments.at(1) == QStringLiteral("convert");
}

QString ConvertOptions::HelpText()
{
    return QStringLiteral(
        "Usage: vidora-export convert ARCHIVE... -o OUT [--format mkv|mp4] [--per-camera] [--overwrite]\n"
        "\n"
        "Converts image archives (.qxi) into a Matroska or MP4 file without re-encoding: the unit's JPEG pictures\n"
        "go in unchanged as Motion JPEG, one video track per camera named after the camera's title, each picture at\n"
        "the moment it was taken (gaps stay gaps), shown at the unit's true picture shape, the sound as a track\n"
        "where the pictures carry it (16-bit PCM in Matroska, lossless ALAC in MP4). A split archive is given by\n"
        "any of its files and converted as one; several archives are joined in time order.\n"
        "\n"
        "Options:\n"
        "  -o, --output OUT     The file to write; the format's extension is appended to a name without one.\n"
        "  --format FORMAT      mkv (default, unless OUT ends in .mp4) or mp4.\n"
        "  --per-camera         One file per camera: OUT-cam01.mkv, OUT-cam02.mkv, ...\n"
        "  --unit-name NAME     The unit's name for the file's metadata.\n"
        "  --overwrite          Replace existing files once the conversion is complete.\n"
        "  --help               This text.\n"
        "\n"
        "The file is written under a hidden temporary name beside OUT and renamed when complete; a failed\n"
        "conversion leaves no file behind. Damaged pictures are passed over and counted.\n"
        "\n"
        "Exit codes: 0 converted; 1 bad command line; 4 the file could not be written; 8 an archive could not be\n"
        "read or holds no pictures.\n");
}

std::optional<ConvertOptions> ConvertOptions::Parse(const QStringList& arguments, QString* error, QString* helpText)
{
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions({
        {{QStringLiteral("o"), QStringLiteral("output")}, QString(), QStringLiteral("OUT")},
        {QStringLiteral("format"), QString(), QStringLiteral("FORMAT")},
        {QStringLiteral("per-camera"), QString()},
        {QStringLiteral("unit-name"), QString(), QStringLiteral("NAME")},
        {QStringLiteral("overwrite"), QString()},
        {QStringLiteral("help"), QString()},
    });
    const auto fail = [error](const QString& text) -> std::optional<ConvertOptions> {
        *error = text;
        return std::nullopt;
    };
    QStringList rest = arguments;
    if (IsConvert(rest))
        rest.removeAt(1);
    if (!parser.parse(rest))
        return fail(parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        if (helpText)
            *helpText = HelpText();
        return ConvertOptions{};
    }
    ConvertOptions o;
    o.archives = parser.positionalArguments();
    if (o.archives.isEmpty())
        return fail(QStringLiteral("convert: name at least one archive"));
    o.output = parser.value(QStringLiteral("output"));
    if (o.output.isEmpty())
        return fail(QStringLiteral("convert: -o OUT is required"));
    // A name ending in ".mp4" in any case, such as "out.MP4", picks MP4; every other name picks
    // Matroska unless --format says otherwise.
    const ContainerFormat byName = o.output.endsWith(QStringLiteral(".mp4"), Qt::CaseInsensitive)
                                       ? ContainerFormat::Mp4
                                       : ContainerFormat::Matroska;
    const auto format = FormatOption(parser, byName, error);
    if (!format)
        return std::nullopt;
    // Convert accepts an explicit --format only if it is mkv or mp4; qxi is refused.
    if (*format == ContainerFormat::Qxi)
        return fail(QStringLiteral("--format: convert writes mkv or mp4"));
    o.format = *format;
    o.output = ContainerFormats::WithExtension(o.output, o.format);
    o.perCamera = parser.isSet(QStringLiteral("per-camera"));
    o.overwrite = parser.isSet(QStringLiteral("overwrite"));
    // The unit name is cut to its first 64 characters.
    o.unitName = parser.value(QStringLiteral("unit-name")).left(64);
    return o;
}
