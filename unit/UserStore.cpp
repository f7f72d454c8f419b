/*
 * Keeps the unit's users, each with only an encoded password and twelve rights words, and checks
 * login digest answers against them. Every lookup goes through find, which matches names without
 * regard to case; findMutable reuses it for the editing methods. The administration methods check
 * names and 32-hex-digit digests, keep only bit 0 of each rights word, tie the must-change mark to
 * the PW Once word and emit changed() after each successful edit. add and replaceAll emit nothing.
 */
#include "unit/UserStore.h"

#include "platform/SecretMemory.h"
#include "protocol/LoginDigest.h"
#include "unit/UnitOptions.h"

namespace {

// Indexes into a user's twelve rights words: setPassword sets the PWD word when it forces a
// change, and the PW Once word mirrors the must-change mark.
constexpr size_t PwdWord = 5;
constexpr size_t PwOnceWord = 6;
constexpr qsizetype MaxNameLength = 31; // the 32-byte name field keeps its NUL

// Compares two digest texts in time independent of where they differ.
bool SameDigest(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    // Letters are folded to lower case first, so "ABCDEF" matches "abcdef". The loop ORs every
    // byte difference and never stops early; only a length mismatch returns at once.
    unsigned diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) {
            return char(c >= 'A' && c <= 'Z' ? c + 32 : c);
        };
        diff |= unsigned(quint8(lower(a[i])) ^ quint8(lower(b[i])));
    }
    return diff == 0;
}

} // namespace

UserStore::UserStore(const QByteArray& keyText, quint32 unitVersion) : m_key(keyText), m_version(unitVersion) {}

void UserStore::add(const UnitUser& user, bool mustChangePassword)
{
    User u;
    // Names and passwords become Latin-1 bytes. The clear password copy is wiped right after
    // encoding, and a user whose name matches in any case is overwritten in place and takes the
    // new spelling.
    u.name = user.name.toLatin1();
    QByteArray password = user.password.toLatin1();
    u.encodedPassword = LoginDigest::EncodePassword(u.name, password, m_key, m_version);
    SecretMemory::Wipe(password);
    u.rights = user.rights;
    u.mustChangePassword = mustChangePassword;
    if (User* existing = findMutable(u.name))
        *existing = u;
    else
        m_users << u;
}

const UserStore::User* UserStore::find(QByteArrayView name) const
{
    for (const User& u : m_users) {
        if (u.name.compare(name, Qt::CaseInsensitive) == 0)
            return &u;
    }
    return nullptr;
}

UserStore::User* UserStore::findMutable(QByteArrayView name)
{
    // The store itself is non-const here, so casting away const from find's result is allowed.
    return const_cast<User*>(std::as_const(*this).find(name));
}

bool UserStore::checkResponse(QByteArrayView name, QByteArrayView response, quint32 challenge) const
{
    const User* user = find(name);
    if (!user || !IsDigestText(response))
        return false;
    // The digest input is the challenge as eight upper-case hex digits, zero-padded, followed by
    // the stored password in upper case. For example, challenge 0x1A2B gives "00001A2B" followed
    // by 32 digits. The keyed digest of that text must match the response in any case.
    const QByteArray second =
        QByteArray::number(challenge, 16).toUpper().rightJustified(8, '0') + user->encodedPassword.toUpper();
    return SameDigest(LoginDigest::KeyedDigest(second, m_key), response);
}

bool UserStore::setEncodedPassword(QByteArrayView name, QByteArrayView encoded)
{
    User* user = findMutable(name);
    if (!user || !IsDigestText(encoded))
        return false;
    // Stored in lower case, the same form addEncoded and setPassword keep. Clearing the PW Once
    // word keeps it in step with the cleared mark.
    user->encodedPassword = encoded.toByteArray().toLower();
    user->mustChangePassword = false;
    user->rights[PwOnceWord] = 0;
    Q_EMIT changed();
    return true;
}

bool UserStore::IsBuiltIn(QByteArrayView name)
{
    return name.compare("USER", Qt::CaseInsensitive) == 0 || name.compare("ADMIN", Qt::CaseInsensitive) == 0;
}

UserStore::Result UserStore::addEncoded(QByteArrayView name, QByteArrayView encoded,
                                        const std::array<quint32, 12>& rights)
{
    // Only names of 1 to 31 bytes are taken. A duplicate in any case is refused before anything
    // changes.
    if (name.isEmpty() || name.size() > MaxNameLength || !IsDigestText(encoded))
        return Result::BadInput;
    if (find(name))
        return Result::AlreadyExists;
    User u;
    u.name = name.toByteArray();
    u.encodedPassword = encoded.toByteArray().toLower();
    // Each rights word keeps only bit 0, so 2 becomes 0 and 3 becomes 1; the must-change mark then
    // follows word 6.
    for (size_t i = 0; i < rights.size(); ++i)
        u.rights[i] = rights[i] & 1u;
    u.mustChangePassword = u.rights[PwOnceWord] == 1;
    m_users << u;
    Q_EMIT changed();
    return Result::Done;
}

UserStore::Result UserStore::remove(QByteArrayView name)
{
    // The built-in names are refused before the search, so USER and ADMIN are never removed here,
    // whatever their case.
    if (IsBuiltIn(name))
        return Result::BuiltIn;
    for (qsizetype i = 0; i < m_users.size(); ++i) {
        if (m_users[i].name.compare(name, Qt::CaseInsensitive) == 0) {
            m_users.removeAt(i);
            Q_EMIT changed();
            return Result::Done;
        }
    }
    return Result::NoSuchUser;
}

UserStore::Result UserStore::setRights(QByteArrayView name, const std::array<quint32, 12>& rights)
{
    User* user = findMutable(name);
    if (!user)
        return Result::NoSuchUser;
    for (size_t i = 0; i < rights.size(); ++i)
        user->rights[i] = rights[i] & 1u;
    user->mustChangePassword = user->rights[PwOnceWord] == 1;
    Q_EMIT changed();
    return Result::Done;
}

UserStore::Result UserStore::setPassword(QByteArrayView name, QByteArrayView encoded, bool forceChange)
{
    User* user = findMutable(name);
    if (!user)
        return Result::NoSuchUser;
    if (!IsDigestText(encoded))
        return Result::BadInput;
    user->encodedPassword = encoded.toByteArray().toLower();
    user->mustChangePassword = forceChange;
    // Forcing a change sets both the PW Once and the PWD words. Without force, only PW Once is
    // cleared and PWD stays as it was.
    user->rights[PwOnceWord] = forceChange ? 1 : 0;
    if (forceChange)
        user->rights[PwdWord] = 1;
    Q_EMIT changed();
    return Result::Done;
}

void UserStore::replaceAll(const QList<User>& users)
{
    // Emits no changed(), unlike the administration edits.
    m_users = users;
}

bool UserStore::IsDigestText(QByteArrayView text)
{
    // Exactly 32 characters, each 0-9, a-f or A-F.
    if (text.size() != 32)
        return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}
