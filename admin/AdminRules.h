#pragma once

#include "protocol/AdminMessages.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// The administration rules without widgets: what a click on a realm sets or clears with it, the rights of a
// new user, which pages of the Setup window a session shows, the unit's command lines and the conversion
// between the e-mail record and what its page shows.
namespace AdminRules {

using Words = std::array<quint32, 12>;

enum Realm : int
{
    Live,
    Play,
    Telem,
    Event,
    Admin,
    Pwd,
    PwOnce,
    ViewAll,
    Mci,
    Export,
    Web,
    Text,
    RealmCount
};

// The user list's column captions, realm order.
QStringList RealmCaptions();

// Every column of the user list is this wide, the name column included.
inline constexpr int ColumnWidth = 55;
// The realm under a click at x pixels from the list's left edge; none in the name column or beyond the last.
std::optional<int> RealmAt(int x);

// What the window must do after a toggle besides repainting.
enum class Notice
{
    None,
    OwnAdminRemoved, // explain, then reload the list from the unit
    OwnWebSet,       // explain, then reload the list from the unit
};

struct Toggle
{
    bool applied = false; // false: the realm is not available, nothing changed
    Notice notice = Notice::None;
    bool ownExportChanged = false; // the main window's own Export word takes words[Export]
};

// Inverts realm `realm` of `words` and applies the rules that tie realms together. `own` is the logged-in
// user's record; `available` the unit's realms.
Toggle ToggleRealm(Words& words, int realm, bool own, const std::array<bool, 12>& available);

// A new user's words: Live, Play, Telem and Event; an administrator also Admin, PWD, PW Once and MCI.
Words NewUserWords(bool administrator);

// "USER" and "ADMIN", in any case.
bool IsBuiltInUser(const QString& name);

// The Setup window's pages for a unit's identity code and the operator's MCI right.
struct Pages
{
    bool email = false;
    bool dialUp = false;
    bool system = false;
};
Pages PagesFor(quint32 identity, bool mciRight);

// The unit's command lines.
QString SystemNameCommand(const QString& name);
QString PortCommand(const QString& portText);
QString RelayCaptionCommand(const QString& caption);
QString CameraTitleCommand(int camera, const QString& title);

// Recipients: at most five, joined by ";" in the record.
inline constexpr int MaxRecipients = 5;
QStringList SplitRecipients(const QByteArray& text);
QByteArray JoinRecipients(const QStringList& addresses);

// "192.168.1.20" -> its four bytes; a text without "." gives 0.0.0.0; a part that is not a whole number
// gives nothing (the save is abandoned).
std::optional<std::array<quint8, 4>> ParseServerAddress(const QString& text);
QString ServerAddressText(const std::array<quint8, 4>& address);

// A text cut to fit a record field of `field` bytes, keeping its NUL.
QByteArray FieldText(const QString& text, int field);

} // namespace AdminRules
