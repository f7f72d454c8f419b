#include "unit/UserStore.h"

#include "protocol/LoginDigest.h"
#include "unit/UnitOptions.h"

namespace {

// Compares two digest texts in time independent of where they differ.
bool SameDigest(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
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
    u.name = user.name.toLatin1();
    u.encodedPassword = LoginDigest::EncodePassword(u.name, user.password.toLatin1(), m_key, m_version);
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
    return const_cast<User*>(std::as_const(*this).find(name));
}

bool UserStore::checkResponse(QByteArrayView name, QByteArrayView response, quint32 challenge) const
{
    const User* user = find(name);
    if (!user || !IsDigestText(response))
        return false;
    const QByteArray second =
        QByteArray::number(challenge, 16).toUpper().rightJustified(8, '0') + user->encodedPassword.toUpper();
    return SameDigest(LoginDigest::KeyedDigest(second, m_key), response);
}

bool UserStore::setEncodedPassword(QByteArrayView name, QByteArrayView encoded)
{
    User* user = findMutable(name);
    if (!user || !IsDigestText(encoded))
        return false;
    user->encodedPassword = encoded.toByteArray().toLower();
    user->mustChangePassword = false;
    return true;
}

bool UserStore::IsDigestText(QByteArrayView text)
{
    if (text.size() != 32)
        return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}
