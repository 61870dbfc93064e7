/*
 * Lists, saves and deletes the accounts of the users table, working on one of two kinds at a time:
 * users or representatives. The current kind picks both the rows listed and the prefix of the
 * rights asked for. A write checks the right first, then changes rows inside a transaction that
 * re-reads the account through storedRow(). Picture files can't be rolled back with the rows, so
 * they are removed only once the outcome of the transaction is known. Saving and deleting an
 * account both end by reloading the list.
 */
#include "app/admin/UserStore.h"

#include "app/admin/UserFormRules.h"
#include "app/core/AppError.h"
#include "app/core/Clock.h"
#include "app/data/FileStore.h"
#include "app/data/SaleStatus.h"
#include "app/data/UniqueText.h"
#include "app/rules/StoredText.h"
#include "app/shell/PasswordHasher.h"
#include "app/shell/StoreRights.h"

#include <QFileInfo>
#include <QSet>

namespace {

const QStringList &listedColumns()
{
    // Everything the list, the form and the details show; never the hash or the token.
    static const QStringList columns{
        "u.id", "u.uuid", "u.role_id", "u.default_branch_id", "u.name", "u.email", "u.username", "u.mobile",
        "u.is_admin", "u.is_active", "u.avatar", "u.last_login_at", "u.created_at", "u.updated_at", "u.type",
        "u.commission_type", "u.commission_value", "u.latitude", "u.longitude", "u.location_source",
        "u.location_updated_at"};
    return columns;
}

// Turns a form or filter value into an id: "12" gives 12, while an empty text, "abc", 0 or a
// negative number gives null. Callers store that null as no link or read it as no filter.
QVariant idOrNull(const QVariant &value)
{
    bool ok = false;
    const qint64 id = value.toLongLong(&ok);
    return ok && id > 0 ? QVariant(id) : QVariant();
}

// Logs a failed removal instead of throwing. The callers run it after a commit, or while another
// error is on its way out, and neither result may be replaced by a file problem.
void removeQuietly(const QString &path)
{
    try {
        fileStore().remove(path);
    } catch (const std::exception &error) {
        qWarning("avatar %s kept: %s", qPrintable(path), error.what());
    }
}

} // namespace

UserStore::UserStore(PageSession &session, QObject *parent)
    : ListStore({.table = QStringLiteral("users as u"),
                 .searchColumns = {QStringLiteral("name"), QStringLiteral("username"), QStringLiteral("mobile")},
                 .listRight = QStringLiteral("users.list")},
                parent),
      m_session(session)
{
    setFilter(QStringLiteral("role_id"), QVariant());
    setListRight(right("list"));
}

void UserStore::setUserType(const QString &type)
{
    // Any text other than the representative type selects plain users. The list right is held as a
    // finished string, so it has to be set again whenever the type changes.
    m_type = type == QLatin1String(RepresentativeType) ? QLatin1String(RepresentativeType) : QLatin1String(UserType);
    setListRight(right("list"));
}

QString UserStore::right(const char *action) const
{
    return (isRepresentatives() ? QStringLiteral("representatives.") : QStringLiteral("users.")) + QLatin1String(action);
}

QueryBuilder UserStore::baseQuery() const
{
    QueryBuilder query = QueryBuilder::table(QStringLiteral("users as u"));
    query.select(listedColumns()).selectRaw(QStringLiteral("r.name AS role_name"));
    // Per completed sale, commission earned less commission paid, with nulls as 0. Sales of 50 (20
    // paid) and 30 (none paid) give 60; the outer COALESCE gives 0 for a representative without
    // sales.
    if (isRepresentatives())
        query.selectRaw(QStringLiteral("(SELECT COALESCE(SUM(COALESCE(s.representative_commission, 0) - "
                                       "COALESCE(s.paid_representative_commission, 0)), 0) FROM sales s "
                                       "WHERE s.representative_id = u.id AND s.status = ?) AS commission_balance"),
                        {QString(storedText(SaleStatus::Completed))});
    // A left join, so an account without a role stays in the list with a null role name.
    query.leftJoin(QStringLiteral("roles as r"), QStringLiteral("r.id"), QStringLiteral("="), QStringLiteral("u.role_id"));
    return query;
}

void UserStore::applyFilters(QueryBuilder &query) const
{
    // The type is a filter, not the scope: uniqueness holds across both kinds of account.
    query.where(QStringLiteral("u.type"), m_type);
    ListStore::applyFilters(query);
    if (const QVariant role = idOrNull(filter(QStringLiteral("role_id"))); !role.isNull())
        query.where(QStringLiteral("u.role_id"), role);
}

SqlRows UserStore::loadRoles() const
{
    // The role filter and field of the users and representatives pages.
    StoreRights::requireAny({QStringLiteral("users.list"), QStringLiteral("users.create"), QStringLiteral("users.edit"),
                             QStringLiteral("representatives.list"), QStringLiteral("representatives.create"),
                             QStringLiteral("representatives.edit")});
    return QueryBuilder::table(QStringLiteral("roles")).select("id", "name").orderByAsc(QStringLiteral("name")).get();
}

QList<qint64> UserStore::loadUserBranchIds(qint64 userId) const
{
    // A user's branches, for the user form.
    StoreRights::requireAny({QStringLiteral("users.view"), QStringLiteral("users.create"), QStringLiteral("users.edit"),
                             QStringLiteral("representatives.create"), QStringLiteral("representatives.edit")});
    QList<qint64> ids;
    for (const SqlRow &row : QueryBuilder::table(QStringLiteral("branch_user"))
                                 .select("branch_id")
                                 .where(QStringLiteral("user_id"), userId)
                                 .orderByAsc(QStringLiteral("branch_id"))
                                 .get())
        ids.append(row.toInt("branch_id"));
    return ids;
}

void UserStore::syncUserBranches(qint64 userId, const QVariantList &branchIds) const
{
    // An edit of the account: its right, and never an administrator's links.
    StoreRights::require(right("edit"));
    QueryBuilder::transaction([&](QueuedConnection &) {
        // Called for its checks alone: it throws for a missing or administrator account before any
        // link is touched.
        storedRow(userId);
        writeUserBranches(userId, branchIds);
    });
}

// Writes the difference between the stored and the wanted links. With 1, 2, 3 stored and 2, 4
// wanted, it deletes 1 and 3 and inserts 4, while 2 keeps its row and its created_at. An empty
// list removes all the links.
void UserStore::writeUserBranches(qint64 userId, const QVariantList &branchIds) const
{
    // Duplicates and values that are not positive ids are dropped: 3, "3" and 0 leave just 3.
    QList<qint64> wanted;
    for (const QVariant &value : branchIds) {
        const QVariant id = idOrNull(value);
        if (!id.isNull() && !wanted.contains(id.toLongLong()))
            wanted.append(id.toLongLong());
    }
    QueryBuilder::transaction([&](QueuedConnection &) {
        const QList<qint64> stored = loadUserBranchIds(userId);
        QVariantList gone;
        for (qint64 id : stored) {
            if (!wanted.contains(id))
                gone.append(id);
        }
        if (!gone.isEmpty())
            QueryBuilder::table(QStringLiteral("branch_user"))
                .where(QStringLiteral("user_id"), userId)
                .whereIn(QStringLiteral("branch_id"), gone)
                .destroy();
        const QString now = stamp::nowLocal();
        QList<SqlRecord> added;
        for (qint64 id : wanted) {
            if (!stored.contains(id))
                added.append({{"branch_id", id}, {"user_id", userId}, {"created_at", now}});
        }
        if (!added.isEmpty())
            QueryBuilder::table(QStringLiteral("branch_user")).pulckInsert(added);
    });
}

// Serves as a guard as well as a read: callers use it before changing an account, and its two
// exceptions stop them when the row is gone or belongs to an administrator.
SqlRow UserStore::storedRow(qint64 id) const
{
    const SqlRows rows = QueryBuilder::table(QStringLiteral("users"))
                             .select("id", "is_admin", "avatar")
                             .where(QStringLiteral("id"), id)
                             .get();
    if (rows.isEmpty())
        throw AppError(QStringLiteral("Record not found"), QStringLiteral("NOT_FOUND"));
    const SqlRow &row = rows.first();
    if (row.toInt("is_admin") == 1)
        throw AppError(QStringLiteral("Administrator accounts cannot be changed here"), QStringLiteral("ADMIN_PROTECTED"));
    return row;
}

qint64 UserStore::createOrUpdate(const CheckedMap &form, const std::optional<QVariant> &id)
{
    // An id that holds a null value counts as creating, the same as no id.
    const bool editing = id && !id->isNull();
    StoreRights::require(right(editing ? "edit" : "create"));
    StoreRights::refuse(UserFormRules::check(form, !editing));

    const QString now = stamp::nowLocal();
    const bool representative = form.value(QStringLiteral("type")).toString() == QLatin1String(RepresentativeType);
    SqlRecord record{{"role_id", idOrNull(form.value("role_id"))},
                     {"default_branch_id", idOrNull(form.valueOr("default_branch_id"))},
                     {"name", form.value("name").toString().trimmed()},
                     {"email", uniqueText(form.value("email").toString().trimmed())},
                     {"username", uniqueText(form.value("username").toString().trimmed())},
                     {"mobile", uniqueText(form.value("mobile").toString().trimmed())},
                     {"is_active", form.valueOr("is_active", 1).toInt() != 0 ? 1 : 0},
                     {"type", representative ? RepresentativeType : UserType},
                     {"updated_at", now}};
    // For a plain user the commission columns stay out of the record, so an update leaves them as
    // stored. Type "none" writes 0, whatever value was typed.
    if (representative) {
        const QString commission = UserFormRules::commissionType(form.value("commission_type"));
        record.append({"commission_type", commission});
        record.append({"commission_value", commission == QLatin1String("none") ? 0.0 : form.value("commission_value").toDouble()});
    }
    // The server keeps 191 characters of these; the mobile's shape is shorter already.
    for (const auto &[column, value] : record) {
        if (column == QLatin1String("name") || column == QLatin1String("email") || column == QLatin1String("username"))
            storedtext::requireFits(storedtext::columnTitle(column), value);
    }
    const QString password = form.valueOr(QStringLiteral("password")).toString();
    // An empty password leaves the column out and so keeps the stored hash. When creating, the
    // form check has already refused it.
    if (!password.isEmpty())
        record.append({"password", PasswordHasher::standard().hash(password)});

    const qint64 userId = editing ? id->toLongLong() : 0;
    // Read before the picture is copied, so a missing or administrator account fails with no file
    // left behind.
    const QString oldAvatar = editing ? storedRow(userId).text("avatar") : QString();
    const QString chosen = form.valueOr(QStringLiteral("avatar")).toString();
    QString newAvatar;
    // An empty, unchanged or relative path leaves the avatar column out of the record. The copy
    // comes before the transaction because the row needs the new path, which is why a failure
    // below has to remove it.
    if (!chosen.isEmpty() && chosen != oldAvatar && QFileInfo(chosen).isAbsolute()) {
        newAvatar = fileStore().saveBrowserFile(BrowserFile::fromPath(chosen), QLatin1String(datafolders::UserAvatars));
        record.append({"avatar", newAvatar});
    }

    qint64 savedId = 0;
    try {
        savedId = storedtext::translatingDuplicates([&] {
            return QueryBuilder::transaction([&](QueuedConnection &) {
                qint64 written = userId;
                if (editing) {
                    storedRow(userId);   // still there, still not an administrator
                    QueryBuilder::table(QStringLiteral("users")).where(QStringLiteral("id"), userId).update(record);
                } else {
                    // Set on insert alone: an account made here starts without administrator
                    // status, and an update keeps its first created_at.
                    record.append({"created_at", now});
                    record.append({"is_admin", 0});
                    written = QueryBuilder::table(QStringLiteral("users")).insert(record).lastInsertId;
                }
                // A form without branch_ids leaves the links alone, whereas one with an empty list
                // clears them.
                if (form.has(QStringLiteral("branch_ids")))
                    writeUserBranches(written, form.value(QStringLiteral("branch_ids")).toList());
                return written;
            });
        });
    } catch (...) {
        // The new picture is kept only once a row points at it; the old one stays.
        if (!newAvatar.isEmpty())
            removeQuietly(newAvatar);
        throw;
    }
    // The old picture goes after the commit; removed earlier, a rollback would leave the row
    // pointing at a deleted file.
    if (!newAvatar.isEmpty() && !oldAvatar.isEmpty())
        removeQuietly(oldAvatar);
    reloadQuietly();
    return savedId;
}

void UserStore::destroy(const QVariant &id)
{
    StoreRights::require(right("delete"));
    const qint64 userId = id.toLongLong();
    // The path is handed out of the transaction because the row that held it is gone afterwards,
    // and the file is removed once the deletion has held.
    const QString avatar = QueryBuilder::transaction([&](QueuedConnection &) {
        const QString stored = storedRow(userId).text("avatar");
        // branch_user rows go with the account (ON DELETE CASCADE).
        QueryBuilder::table(QStringLiteral("users")).where(QStringLiteral("id"), userId).destroy();
        return stored;
    });
    if (!avatar.isEmpty())
        removeQuietly(avatar);
    reloadQuietly();
}

// The write is already committed here, so a failed reload is logged rather than reported as a
// failed save. The signal goes out in both cases.
void UserStore::reloadQuietly()
{
    try {
        paginate();
    } catch (const std::exception &error) {
        qWarning("users list not reloaded: %s", error.what());
    }
    emit tableKeyChanged(tableKey());
}

void UserStore::resetFilters()
{
    resetFiltersExcept({QStringLiteral("role_id")});
}
