/*
 * Guards and carries out the writes to roles and to the permissions linked to them. Each public
 * operation first asks StoreRights for its right, then checks its input, and only then touches the
 * tables. Creating, editing and deleting are handed on to ListStore, while syncPermissions runs
 * its own transaction over permissions, role_has_permissions and roles.
 */
#include "app/admin/RoleStore.h"

#include "app/core/AppError.h"
#include "app/core/Clock.h"
#include "app/shell/Permissions.h"
#include "app/shell/StoreRights.h"

#include <QHash>

RoleStore::RoleStore(PageSession &, QObject *parent) : ListStore({.table = QStringLiteral("roles"), .listRight = QStringLiteral("roles.list")}, parent) {}

SqlRecord RoleStore::toRecord(const CheckedMap &form, bool creating) const
{
    Q_UNUSED(creating);
    // Trimmed as in the check of createOrUpdate, so a name that passes there is not stored with
    // outer spaces.
    return {{"name", form.value(QStringLiteral("name")).toString().trimmed()}};
}

QStringList RoleStore::permissionsOf(qint64 roleId) const
{
    // A role's rights as the roles page and its rights dialog show them.
    StoreRights::requireAny({QStringLiteral("roles.list"), QStringLiteral("roles.view"), QStringLiteral("roles.create"),
                             QStringLiteral("roles.edit")});
    QStringList names;
    for (const SqlRow &row : QueryBuilder::table(QStringLiteral("role_has_permissions as rp"))
                                 .select("p.name")
                                 .join(QStringLiteral("permissions as p"), QStringLiteral("p.id"), QStringLiteral("="),
                                       QStringLiteral("rp.permission_id"))
                                 .where(QStringLiteral("rp.role_id"), roleId)
                                 .orderByAsc(QStringLiteral("p.name"))
                                 .get())
        names.append(row.text("name"));
    return names;
}

qint64 RoleStore::createOrUpdate(const CheckedMap &form, const std::optional<QVariant> &id)
{
    // An id that holds a null value counts as creating, the same as no id, and so asks for
    // roles.create.
    const bool editing = id && !id->isNull();
    StoreRights::require(editing ? QStringLiteral("roles.edit") : QStringLiteral("roles.create"));
    // A name of spaces only is refused like a missing one.
    if (form.value(QStringLiteral("name")).toString().trimmed().isEmpty())
        StoreRights::refuse({{QStringLiteral("name"), QStringLiteral("validate.required"), {}}});
    return ListStore::createOrUpdate(form, id);
}

void RoleStore::destroy(const QVariant &id)
{
    StoreRights::require(QStringLiteral("roles.delete"));
    // The role's links go by cascade; its accounts keep a null role.
    ListStore::destroy(id);
}

// Works in two stages: the list is cleaned and checked without touching the database, then one
// transaction adds missing names and swaps the links. An exception thrown inside the transaction
// undoes its earlier steps.
void RoleStore::syncPermissions(qint64 roleId, const QStringList &names)
{
    StoreRights::require(QStringLiteral("permissions.edit"));
    QStringList wanted;
    for (const QString &name : names) {
        // Empty names and repeats are dropped without an error, so ["users.list", "",
        // "users.list"] becomes one name. A repeat kept here would put the same name twice into
        // the insert below.
        if (!name.isEmpty() && !wanted.contains(name))
            wanted.append(name);
    }
    // Tested after the cleaning, so a list of nothing but empty names is refused too.
    if (wanted.isEmpty())
        throw AppError(QStringLiteral("empty permissions"), QStringLiteral("EMPTY_PERMISSIONS"));
    for (const QString &name : std::as_const(wanted)) {
        if (!Permissions::isKnown(name))
            throw AppError(QStringLiteral("Unknown permission: %1").arg(name), QStringLiteral("UNKNOWN_PERMISSION"));
    }
    QueryBuilder::transaction([&](QueuedConnection &) {
        // Without this test the links would be written for a role id that has no row.
        if (QueryBuilder::table(QStringLiteral("roles")).where(QStringLiteral("id"), roleId).count() == 0)
            throw AppError(QStringLiteral("Record not found"), QStringLiteral("NOT_FOUND"));
        const QString now = stamp::nowLocal();
        QVariantList wantedValues;
        QList<SqlRecord> upserts;
        for (const QString &name : std::as_const(wanted)) {
            wantedValues.append(name);
            // Built in step with wanted: upserts.at(i) is the record for wanted.at(i), which the
            // search for missing names relies on.
            upserts.append({{"name", name}, {"created_at", now}, {"updated_at", now}});
        }
        // Insert the missing names; a present one keeps its row (and its id).
        const QStringList present = [&] {
            QStringList known;
            for (const SqlRow &row :
                 QueryBuilder::table(QStringLiteral("permissions")).select("name").whereIn(QStringLiteral("name"), wantedValues).get())
                known.append(row.text("name"));
            return known;
        }();
        QList<SqlRecord> missing;
        for (int i = 0; i < wanted.size(); ++i) {
            if (!present.contains(wanted.at(i)))
                missing.append(upserts.at(i));
        }
        // When every name already has a row there is nothing to insert.
        if (!missing.isEmpty())
            QueryBuilder::table(QStringLiteral("permissions")).pulckInsert(missing);
        QList<SqlRecord> links;
        // The ids are read after the insert, so this one query finds both the old rows and the new
        // ones.
        for (const SqlRow &row :
             QueryBuilder::table(QStringLiteral("permissions")).select("id").whereIn(QStringLiteral("name"), wantedValues).get())
            links.append({{"role_id", roleId}, {"permission_id", row.toInt("id")}});
        // The old links go first, so a permission the role keeps is not linked twice. wanted is
        // not empty at this point, so the insert that follows has rows to write.
        QueryBuilder::table(QStringLiteral("role_has_permissions")).where(QStringLiteral("role_id"), roleId).destroy();
        QueryBuilder::table(QStringLiteral("role_has_permissions")).pulckInsert(links);
        QueryBuilder::table(QStringLiteral("roles")).where(QStringLiteral("id"), roleId).update({{"updated_at", now}});
    });
}
