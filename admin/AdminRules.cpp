/*
 * Holds the administration rules that need no widgets. It turns a click position into a realm,
 * flips a realm in a user's twelve access words and applies the ties between realms, and builds a
 * new user's words. It also decides which Setup pages a unit shows and formats the
 * backslash-separated command lines for the unit. It converts e-mail recipients, server addresses
 * and texts to and from their fixed-size record fields. The functions take everything they need as
 * arguments and keep no state between calls, so callers may use them in any order.
 */
#include "admin/AdminRules.h"

#include <QCoreApplication>

namespace AdminRules {

QStringList RealmCaptions()
{
    // Column captions of the rights list, shown in the operator's language.
    static const char* const captions[] = {
        QT_TRANSLATE_NOOP("AdminRules", "Live"),    QT_TRANSLATE_NOOP("AdminRules", "Play"),
        QT_TRANSLATE_NOOP("AdminRules", "Telem"),   QT_TRANSLATE_NOOP("AdminRules", "Event"),
        QT_TRANSLATE_NOOP("AdminRules", "Admin"),   QT_TRANSLATE_NOOP("AdminRules", "PWD"),
        QT_TRANSLATE_NOOP("AdminRules", "PW Once"), QT_TRANSLATE_NOOP("AdminRules", "View All"),
        QT_TRANSLATE_NOOP("AdminRules", "MCI"),     QT_TRANSLATE_NOOP("AdminRules", "Export"),
        QT_TRANSLATE_NOOP("AdminRules", "Web"),     QT_TRANSLATE_NOOP("AdminRules", "Text")};
    // Captions follow the Realm enum order, so entry i names realm i, and the twelve entries match
    // RealmCount.
    QStringList out;
    for (const char* caption : captions)
        out.append(QCoreApplication::translate("AdminRules", caption));
    return out;
}

// A negative x, or any x up to and including ColumnWidth, falls in the name column and gives
// nothing.
std::optional<int> RealmAt(int x)
{
    if (x <= ColumnWidth)
        return std::nullopt;
    // For example x = 56 gives (56 − 55) / 55 = 0 (Live), x = 110 gives 1 (Play), and x = 715
    // gives 12, which equals RealmCount and so gives nothing.
    const int realm = (x - ColumnWidth) / ColumnWidth;
    if (realm >= RealmCount)
        return std::nullopt;
    return realm;
}

// Nothing changes unless realm is in range and available. The ties then write other realms without
// checking whether those are available. Live, Telem and Text have no ties.
Toggle ToggleRealm(Words& words, int realm, bool own, const std::array<bool, 12>& available)
{
    Toggle result;
    if (realm < 0 || realm >= RealmCount || !available[size_t(realm)])
        return result;
    result.applied = true;
    auto w = [&words](int r) -> quint32& {
        return words[size_t(r)];
    };
    // Any value other than 1 counts as clear, so the flip always leaves 0 or 1: a word holding 2
    // becomes 1.
    w(realm) = w(realm) == 1 ? 0 : 1;
    const bool set = w(realm) == 1;
    switch (realm) {
    // Event needs Play: clearing Play clears Event, and setting Event below sets Play.
    case Play:
        if (!set)
            w(Event) = 0;
        break;
    case Event:
        if (set)
            w(Play) = 1;
        break;
    // Setting Admin also grants Live and PWD and removes Web. Clearing one's own Admin still
    // clears the word in words; only the notice tells the two cases apart.
    case Admin:
        if (set) {
            w(Live) = 1;
            w(Pwd) = 1;
            w(Web) = 0;
        } else if (own) {
            result.notice = Notice::OwnAdminRemoved;
        }
        break;
    // PW Once depends on PWD, so clearing PWD also clears PW Once; setting PWD removes Web.
    case Pwd:
        if (set)
            w(Web) = 0;
        else
            w(PwOnce) = 0;
        break;
    // Setting PW Once sets PWD too, keeping the pair consistent, and removes Web.
    case PwOnce:
        if (set) {
            w(Pwd) = 1;
            w(Web) = 0;
        }
        break;
    // View All, MCI and Export exclude Web. The Export flag is raised for the own record whether
    // Export was set or cleared.
    case ViewAll:
    case Mci:
    case Export:
        if (set)
            w(Web) = 0;
        if (realm == Export && own)
            result.ownExportChanged = true;
        break;
    // For another user, setting Web clears the whole Admin to Export block: Admin, PWD, PW Once,
    // View All, MCI and Export. For the own record, Web stays set, those realms are left
    // untouched, and only the notice is raised.
    case Web:
        if (set) {
            if (own) {
                result.notice = Notice::OwnWebSet;
            } else {
                for (int r = Admin; r <= Export; ++r)
                    w(r) = 0;
            }
        }
        break;
    default:
        break;
    }
    return result;
}

Words NewUserWords(bool administrator)
{
    // All twelve words start at zero, so View All, Export, Web and Text are never set for a new
    // user.
    Words words{};
    for (int r : {Live, Play, Telem, Event})
        words[size_t(r)] = 1;
    if (administrator) {
        for (int r : {Admin, Pwd, PwOnce, Mci})
            words[size_t(r)] = 1;
    }
    return words;
}

bool IsBuiltInUser(const QString& name)
{
    return name.compare(QStringLiteral("USER"), Qt::CaseInsensitive) == 0 ||
           name.compare(QStringLiteral("ADMIN"), Qt::CaseInsensitive) == 0;
}

// Identity 4 and every identity from 8 up get the e-mail page, dial-up only 8, 10 and 11. The
// system page needs the e-mail condition plus the MCI right, so identity 9 with MCI gives e-mail
// and system but no dial-up.
Pages PagesFor(quint32 identity, bool mciRight)
{
    Pages pages;
    const bool bigUnit = identity == 4 || identity >= 8;
    pages.email = bigUnit;
    pages.dialUp = identity == 8 || identity == 10 || identity == 11;
    pages.system = bigUnit && mciRight;
    return pages;
}

QString SystemNameCommand(const QString& name)
{
    return QStringLiteral("M\\SET\\SYSTEM_NAME\\") + name;
}

QString PortCommand(const QString& portText)
{
    return QStringLiteral("M\\SET\\PORT\\") + portText + QStringLiteral("\\8234");
}

QString RelayCaptionCommand(const QString& caption)
{
    return QStringLiteral("M\\SET\\RELAY_NAME\\") + caption;
}

QString CameraTitleCommand(int camera, const QString& title)
{
    // Camera 3 with title Door gives M\SET\CAM_TITLE\3\Door.
    return QStringLiteral("M\\SET\\CAM_TITLE\\%1\\").arg(camera) + title;
}

// Splits on every ';', so "a;;b" gives three entries with an empty middle one. A trailing ';'
// gives an empty last entry. An empty text gives no entries rather than one empty string.
QStringList SplitRecipients(const QByteArray& text)
{
    if (text.isEmpty())
        return {};
    QStringList list;
    for (const QByteArray& part : text.split(';'))
        list << QString::fromLatin1(part);
    return list;
}

QByteArray JoinRecipients(const QStringList& addresses)
{
    // The joined text is cut to the 512-byte field, so at most 511 bytes remain and a long list
    // may lose the end of its last address; MaxRecipients is not applied here.
    return FieldText(addresses.join(u';'), 512);
}

std::optional<std::array<quint8, 4>> ParseServerAddress(const QString& text)
{
    std::array<quint8, 4> bytes{};
    if (!text.contains(u'.'))
        return bytes;
    const QStringList parts = text.split(u'.');
    // Only the first four parts are read: fewer leave the remaining bytes zero, and extra parts
    // are ignored.
    for (int i = 0; i < 4 && i < parts.size(); ++i) {
        bool ok = false;
        const int value = parts[i].toInt(&ok);
        if (!ok)
            return std::nullopt;
        // Each value keeps only its low byte: "300" gives 44 and "-1" gives 255, while an empty
        // part, as in "1..2", fails toInt and gives nothing.
        bytes[size_t(i)] = quint8(value & 0xFF);
    }
    return bytes;
}

QString ServerAddressText(const std::array<quint8, 4>& address)
{
    return QStringLiteral("%1.%2.%3.%4").arg(address[0]).arg(address[1]).arg(address[2]).arg(address[3]);
}

QByteArray FieldText(const QString& text, int field)
{
    // Keeps at most field − 1 bytes: field 512 allows 511, leaving the last byte for the
    // terminating NUL.
    return text.toLatin1().left(field - 1);
}

} // namespace AdminRules
