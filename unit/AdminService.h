#pragma once

#include "protocol/AdminMessages.h"
#include "unit/ControlService.h"

#include <QObject>

struct ControlRequest;
struct UnitContext;

// The unit's administration: its users and their access words, the passwords (encoded only), the e-mail
// and dial-up record, and what of these and of the command lines (machine name, relay caption, camera
// titles) survives a restart in the state file's "admin" section. Every request checks the sender's
// rights: AdminRequest answers status 2 without the Admin right (1, the own password change, with PWD
// alone), the user requests answer result 1.
class AdminService : public QObject
{
    Q_OBJECT

public:
    static constexpr int AdminRight = 4;
    // Dial-up exists on the units of these identity codes.
    static bool DialUpSupported(quint32 identity) { return identity == 8 || identity == 10 || identity == 11; }

    AdminService(UnitContext& unit, ControlService& control, QObject* parent = nullptr);

    Messages::EmailSettings email() const { return m_email; }

private:
    void handleAdmin(const ControlRequest& request);
    void handleUserInfo(const ControlRequest& request);
    void handleAddUser(const ControlRequest& request);
    void handleDeleteUser(const ControlRequest& request);
    void handleChangePassword(const ControlRequest& request);
    void handleUpdateRights(const ControlRequest& request);
    void handleChangeOwnPassword(const ControlRequest& request);
    void handleEmail(const ControlRequest& request);
    void handleChangeEmail(const ControlRequest& request);
    bool isAdmin(const ControlRequest& request) const;
    void log(const ControlRequest& request, const QString& what) const;

    void load();
    void save();

    UnitContext& m_unit;
    ControlService& m_control;
    ControlTable<AdminService> m_requests{*this, m_control};
    Messages::EmailSettings m_email;
    bool m_loading = false;
};
