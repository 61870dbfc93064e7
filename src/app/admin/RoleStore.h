#pragma once

#include "app/shell/ListStore.h"

class PageSession;

// The roles list with each role's permission names (`permissions`, a QStringList), the role
// writes, and the replacement of a role's permissions.
//
// Writes need roles.create / roles.edit / roles.delete, and permissions.edit for
// syncPermissions.
class RoleStore : public ListStore
{
    Q_OBJECT
public:
    explicit RoleStore(PageSession &session, QObject *parent = nullptr);

    // The permission names of a role, by name.
    QStringList permissionsOf(qint64 roleId) const;

    // Makes the role hold exactly `names` in one transaction: the names are added to
    // `permissions` when missing, then the role's links are replaced. A failure leaves the
    // role with its old permissions. Throws AppError EMPTY_PERMISSIONS for an empty list and
    // UNKNOWN_PERMISSION for a name outside the catalogue.
    void syncPermissions(qint64 roleId, const QStringList &names);

    qint64 createOrUpdate(const CheckedMap &form, const std::optional<QVariant> &id = std::nullopt) override;
    void destroy(const QVariant &id) override;

protected:
    SqlRecord toRecord(const CheckedMap &form, bool creating) const override;
};
