#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <array>

struct UnitUser;

// The unit's users. Only the encoded form of each password (EncodePassword with the unit's key) is kept;
// login answers are checked against it, never against a password in clear.
class UserStore : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    // After every change, to keep the state file current.
    void changed();

public:
    struct User
    {
        QByteArray name;
        QByteArray encodedPassword; // 32 lower-case hexadecimal digits
        std::array<quint32, 12> rights{};
        bool mustChangePassword = false;
    };

    UserStore(const QByteArray& keyText, quint32 unitVersion);

    void add(const UnitUser& user, bool mustChangePassword);
    // Names compare without regard to case, as the digest does from version 1.4 on.
    const User* find(QByteArrayView name) const;
    // The digest response a viewer must send for this user and challenge.
    bool checkResponse(QByteArrayView name, QByteArrayView response, quint32 challenge) const;
    // Takes a new encoded password (32 hexadecimal digits) and clears the must-change mark.
    bool setEncodedPassword(QByteArrayView name, QByteArrayView encoded);
    int size() const { return int(m_users.size()); }
    const QList<User>& users() const { return m_users; }

    // Administration over the wire. The must-change mark follows the PW Once word (index 6).
    enum class Result : quint32
    {
        Done = 0,
        Refused = 1,
        NoSuchUser = 2,
        AlreadyExists = 3,
        BadInput = 4,
        BuiltIn = 5,
    };
    Result addEncoded(QByteArrayView name, QByteArrayView encoded, const std::array<quint32, 12>& rights);
    Result remove(QByteArrayView name);
    Result setRights(QByteArrayView name, const std::array<quint32, 12>& rights);
    Result setPassword(QByteArrayView name, QByteArrayView encoded, bool forceChange);
    // "USER" and "ADMIN" in any case.
    static bool IsBuiltIn(QByteArrayView name);
    // Replaces every user (a state file read back at start).
    void replaceAll(const QList<User>& users);
    static bool IsDigestText(QByteArrayView text);

private:
    User* findMutable(QByteArrayView name);

    QByteArray m_key;
    quint32 m_version = 0;
    QList<User> m_users;
};
