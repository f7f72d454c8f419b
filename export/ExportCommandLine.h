#pragma once

#include "export/container/ContainerFormat.h"
#include "protocol/UnitClock.h"

#include <QString>
#include <QStringList>
#include <optional>

// vidora-export's command line.
struct ExportOptions
{
    QString address;
    quint16 port = 8234;
    QString user;
    QString passwordFile; // empty: VIDORA_PASSWORD, else a prompt
    quint32 cameras = 0;  // 0: every camera the unit has ("all"), learnt from its connect reply
    UnitClock::UnitTime from;
    UnitClock::UnitTime to;
    QString output;
    quint64 splitBytes = 0; // 0: never split
    bool overwrite = false;
    int timeoutSeconds = 30; // for the data login
    bool progress = true;
    ContainerFormat format = ContainerFormat::Qxi;
    bool perCamera = false;  // one container file per camera
    bool accelerate = false; // ask the unit for the fast pace

    // Exit codes.
    enum Exit : int
    {
        Complete = 0,
        Usage = 1,
        Refused = 2,  // login or export refused by the unit, or ended by it with a failure status
        TimedOut = 3, // no login in time, or the unit fell silent
        WriteFailed = 4,
        ConnectionLost = 5,
        Cancelled = 6,
        BadData = 7,    // the unit sent a damaged picture, or one not asked for
        Unreadable = 8, // convert: an archive could not be read or holds no pictures
    };

    // Nothing (and error set) on bad input; helpText is set for --help, and to the version line for --version.
    static std::optional<ExportOptions> Parse(const QStringList& arguments, QString* error, QString* helpText);
    static QString HelpText();
    // "YYYY-MM-DD HH:MM:SS" (or "YYYY-MM-DDTHH:MM:SS") on the unit's clock, taken as typed.
    static std::optional<UnitClock::UnitTime> ParseTime(const QString& text);
    // "all" (0: the unit's cameras) or a list of camera numbers and ranges: "1,3,5-8".
    static std::optional<quint32> ParseCameras(const QString& text);
};

// "vidora-export convert ARCHIVE... -o OUT": existing image archives into a container.
struct ConvertOptions
{
    QStringList archives; // each the first file (or any part) of an archive
    QString output;
    ContainerFormat format = ContainerFormat::Matroska;
    bool perCamera = false;
    bool overwrite = false;
    QString unitName; // for the file's metadata; archives do not carry it

    // True when the command line starts with the word "convert".
    static bool IsConvert(const QStringList& arguments);
    // As ExportOptions::Parse.
    static std::optional<ConvertOptions> Parse(const QStringList& arguments, QString* error, QString* helpText);
    static QString HelpText();
};
