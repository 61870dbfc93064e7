/*
 * Keeps the signed-in user's branches and the active one, and runs the branches page: listing,
 * saving and deleting. `loadForUser` first fills the assigned list and then picks the active
 * branch from it, so it needs the session user to be set. The choice is written to local storage
 * and passed to the settings before listeners hear of it. Page actions check a permission first,
 * write to the database, then patch the loaded list and emit `changed`. The free functions at the
 * end give other code the branch of the current page session.
 */
#include "app/shell/BranchStore.h"

#include "app/core/AppError.h"
#include "app/core/Clock.h"
#include "app/core/Numbers.h"
#include "app/data/QueryBuilder.h"
#include "app/data/SchemaReader.h"
#include "app/i18n/Translator.h"
#include "app/rules/Formatting.h"
#include "app/rules/StoredText.h"
#include "app/shell/AuthStore.h"
#include "app/shell/LocalStorage.h"
#include "app/shell/PageSession.h"
#include "app/shell/SettingStore.h"

#include <QJsonObject>
#include <QSet>

#include <cmath>

namespace {

// Tables whose rows keep a branch alive, in the order they are tested. The documents come
// first; the schema is asked for any further table that refers to branches.
const QStringList &knownHistoryTables()
{
    static const QStringList tables{
        QStringLiteral("sales"),          QStringLiteral("purchases"),        QStringLiteral("sale_returns"),
        QStringLiteral("purchase_returns"), QStringLiteral("expenses"),       QStringLiteral("shifts"),
        QStringLiteral("stock_movements"), QStringLiteral("payments"),        QStringLiteral("vouchers"),
        QStringLiteral("digital_scales"), QStringLiteral("category_printers"), QStringLiteral("whatsapp_messages"),
    };
    return tables;
}

// Rows that belong to the branch and go with it.
const QStringList &linkTables()
{
    // Used twice: `historyReferences` leaves these tables out, so their rows don't block a
    // deletion, and `destroy` deletes those rows itself.
    static const QStringList tables{QStringLiteral("branch_user"), QStringLiteral("branch_settings"),
                                    QStringLiteral("offer_branches"), QStringLiteral("product_branches")};
    return tables;
}

// One place where a branch id may be stored; `hasHistory` looks for the branch in each.
struct BranchReference
{
    QString table;
    QString column;
};

// Every (table, column) that refers to branches and would block the deletion: the known
// ones, then any other foreign key of the schema that neither cascades nor sets null. Tables
// the schema lacks are left out; a failing read of the schema reaches the caller.
QList<BranchReference> historyReferences(const SchemaReader &schema)
{
    const QStringList present = schema.tables();
    QList<BranchReference> references;
    QSet<QString> seen;
    for (const QString &table : knownHistoryTables()) {
        // Marked as seen even when the table is absent, so the foreign key loop adds no second
        // entry for the same column. A known table is tested whatever its delete rule is, because
        // this loop doesn't look at the rule.
        seen.insert(table + QLatin1Char('.') + QStringLiteral("branch_id"));
        if (present.contains(table))
            references.append({table, QStringLiteral("branch_id")});
    }
    for (const ForeignKeyColumn &key : schema.referencesTo(QStringLiteral("branches"))) {
        // The database clears CASCADE and SET NULL references by itself, so they are no reason to
        // refuse the deletion.
        if (key.onDelete == QLatin1String("CASCADE") || key.onDelete == QLatin1String("SET NULL") ||
            linkTables().contains(key.table))
            continue;
        // The key is table plus column: a second reference in a known table, say `sales.other_id`
        // beside `sales.branch_id`, still gets its own entry.
        const QString name = key.table + QLatin1Char('.') + key.column;
        if (!seen.contains(name)) {
            seen.insert(name);
            references.append({key.table, key.column});
        }
    }
    return references;
}

} // namespace

// The three stores are kept by reference and must outlive this object.
BranchStore::BranchStore(LocalStorage &storage, AuthStore &auth, SettingStore &settings, QObject *parent)
    : QObject(parent), m_storage(storage), m_auth(auth), m_settings(settings)
{
}

// Falls back to the main branch when none is chosen or the id isn't positive, so callers get a
// usable id even before `loadForUser`.
qint64 BranchStore::currentBranchId() const
{
    return m_activeId && *m_activeId > 0 ? *m_activeId : MainBranchId;
}

// No value means that branches are switched off in the settings, which differs from being on the
// main branch.
std::optional<qint64> BranchStore::scopedBranchId() const
{
    if (!m_settings.allowBranches())
        return std::nullopt;
    return currentBranchId();
}

// Returns an empty row when the active id isn't in the assigned list, as happens when
// `ensureActive` falls back to the main branch for a user without branches. `activeName` then
// gives an empty text.
SqlRow BranchStore::active() const
{
    if (!m_activeId)
        return {};
    for (const SqlRow &row : m_assigned)
        if (row.toInt(QStringLiteral("id")) == *m_activeId)
            return row;
    return {};
}

QString BranchStore::activeName() const
{
    const SqlRow row = active();
    return row.size() ? row.text(QStringLiteral("name")) : QString("");
}

void BranchStore::loadForUser()
{
    reloadAssigned();
    ensureActive();
}

// Signed out gives an empty list, an administrator gets every active branch, and other users get
// the active branches linked to them in `branch_user`. The active id isn't touched; `ensureActive`
// does that.
void BranchStore::reloadAssigned()
{
    const std::optional<qint64> userId = m_auth.userId();
    if (!userId) {
        m_assigned.clear();
    } else if (m_auth.isAdmin()) {
        m_assigned = QueryBuilder::table(QStringLiteral("branches"))
                         .where(QStringLiteral("is_active"), 1)
                         .orderByAsc(QStringLiteral("name"))
                         .get();
    } else {
        m_assigned = QueryBuilder::table(QStringLiteral("branches as b"))
                         .select({"b.*"})
                         .join(QStringLiteral("branch_user as bu"), QStringLiteral("bu.branch_id"), QStringLiteral("="),
                               QStringLiteral("b.id"))
                         .where(QStringLiteral("bu.user_id"), *userId)
                         .where(QStringLiteral("b.is_active"), 1)
                         .orderByAsc(QStringLiteral("b.name"))
                         .get();
    }
    emit changed();
}

// Picks the first choice that holds: the id stored on this device, the user's default branch, the
// first assigned branch by name, then the main branch. The first two count only if still assigned,
// so a withdrawn or deactivated branch isn't restored.
void BranchStore::ensureActive()
{
    QList<qint64> candidates;
    for (const SqlRow &row : m_assigned)
        candidates.append(row.toInt(QStringLiteral("id")));
    qint64 choice = MainBranchId;
    const QString stored = m_storage.getItem(QLatin1String(ActiveBranchIdKey));
    const double storedId = num::fromText(stored, 0);
    const QJsonValue defaultBranch = m_auth.user().value(QLatin1String("default_branch_id"));
    // The id is compared as a whole number, so the floor test is needed: 3.5 would be cut to 3 and
    // match branch 3, but floor(3.5) is 3, not 3.5, and it is rejected.
    if (!stored.isEmpty() && candidates.contains(qint64(storedId)) && storedId == std::floor(storedId))
        choice = qint64(storedId);
    else if (defaultBranch.isDouble() && candidates.contains(qint64(defaultBranch.toDouble())))
        choice = qint64(defaultBranch.toDouble());
    else if (!candidates.isEmpty())
        choice = candidates.first();
    // Passing false keeps this automatic choice out of the `users` row; otherwise a fallback would
    // overwrite the user's own default.
    setActive(choice, false);
}

// Switches the branch in memory and on the device first. Failures in saving the default or in
// layering the settings are only logged, so the switch stands and both signals still go out.
void BranchStore::setActive(const QVariant &branchId, bool persistDefault)
{
    const double number = num::fromValue(branchId, 0);
    // Zero, a fraction such as 0.4 that is cut to 0, and non-finite numbers all lead to the main
    // branch.
    const qint64 id = std::isfinite(number) && qint64(number) != 0 ? qint64(number) : MainBranchId;
    m_activeId = id;
    m_storage.setItem(QLatin1String(ActiveBranchIdKey), QString::number(id));

    if (persistDefault) {
        if (const std::optional<qint64> userId = m_auth.userId()) {
            try {
                QueryBuilder::table(QStringLiteral("users"))
                    .where(QStringLiteral("id"), *userId)
                    .update({{"default_branch_id", id}});
                // The session user is changed after the database write, so a failed update leaves
                // the old default in both. `setUser` replaces the whole record, hence the copy
                // with one field changed.
                QJsonObject user = m_auth.user();
                user.insert("default_branch_id", id);
                m_auth.setUser(user);
            } catch (const std::exception &error) {
                qWarning("branch: cannot remember the default branch: %s", error.what());
            }
        }
    }
    try {
        // Runs before `activeChanged`, so that listeners reading settings find those of the new
        // branch.
        m_settings.applyBranch(id);
    } catch (const std::exception &error) {
        qWarning("branch: cannot layer the branch settings: %s", error.what());
    }
    // Listeners (the open shift) catch their own failures.
    emit activeChanged(id);
    emit changed();
}

// Clears memory only. The id in local storage is left here, and `ensureActive` may pick it again
// at the next load if that branch is assigned.
void BranchStore::reset()
{
    m_assigned.clear();
    m_activeId.reset();
    emit changed();
}

// --- the branches page -------------------------------------------------------------------

void BranchStore::resetTableData()
{
    m_list.page = 1;
    m_list.first = 0;
    m_list.perPage = 10;
}

// Changes the filter values without querying; the rows stay as they are until `paginate` runs.
void BranchStore::resetFilters()
{
    m_list.search = QString();
    m_list.isActive = QVariant();
    m_list.dateRange.clear();
}

void BranchStore::paginate()
{
    requirePermission("branches.list");
    QueryBuilder query = QueryBuilder::table(QStringLiteral("branches"));
    if (!m_list.search.isEmpty()) {
        const QString search = m_list.search;
        // The group keeps the two alternatives together. Without it, a match on `code` would get
        // past the status and date conditions added below.
        query.group([&](QueryBuilder &group) { group.like(QStringLiteral("name"), search).orLike(QStringLiteral("code"), search); });
    }
    const QVariant active = m_list.isActive;
    // Only "1" and "0" filter by status; any other value lists active and inactive branches alike.
    if (active.isValid() && !active.isNull() && (active.toString() == QLatin1String("1") || active.toString() == QLatin1String("0")))
        query.where(QStringLiteral("is_active"), active.toInt());
    // Both ends of the range are included.
    if (const std::optional<DateRange> range = dateRangeFilter(m_list.dateRange)) {
        query.where(QStringLiteral("created_at"), QStringLiteral(">="), range->from);
        query.where(QStringLiteral("created_at"), QStringLiteral("<="), range->to);
    }
    query.orderByDesc(QStringLiteral("id"));
    const SqlPage page = query.paginate(m_list.perPage, m_list.page);
    m_list.data = page.rows;
    m_list.total = page.total;
    emit changed();
}

SqlRows BranchStore::listActive() const
{
    return QueryBuilder::table(QStringLiteral("branches"))
        .where(QStringLiteral("is_active"), 1)
        .orderByAsc(QStringLiteral("name"))
        .get();
}

// Pass the id field and value when editing, so that the row doesn't clash with itself; without
// them every row counts. `field` is used as a column name, so it must name a column of `branches`.
bool BranchStore::isUnique(const QString &field, const QVariant &value, const QString &idField,
                           const QVariant &idValue) const
{
    QueryBuilder query = QueryBuilder::table(QStringLiteral("branches"));
    query.where(field, value);
    if (!idField.isEmpty() && idValue.isValid() && !idValue.isNull())
        query.where(idField, QStringLiteral("!="), idValue);
    return !query.exists();
}

void BranchStore::requirePermission(const char *permission) const
{
    if (!m_auth.hasPermission(QLatin1String(permission)))
        throw AppError(QStringLiteral("You do not have permission to perform this action"), QStringLiteral("FORBIDDEN"));
}

// An administrator's list is built from all active branches, so a saved or deleted branch can
// change it at once.
void BranchStore::reloadAssignedForAdmin()
{
    if (m_auth.isAdmin())
        reloadAssigned();
}

// Updates the given row, or inserts a new branch when `existing` is empty, and returns the id. The
// permission and the text lengths are checked before anything is written.
qint64 BranchStore::createOrUpdate(const BranchForm &form, const std::optional<SqlRow> &existing)
{
    requirePermission(existing ? "branches.edit" : "branches.create");
    storedtext::requireFits(t("Branch Name"), form.name);
    storedtext::requireFits(storedtext::columnTitle(QStringLiteral("code")), form.code);
    storedtext::requireFits(storedtext::columnTitle(QStringLiteral("phone")), form.phone);
    const QString now = stamp::nowLocal();
    // Empty optional fields are stored as NULL, not as empty text.
    auto orNull = [](const QString &text) { return text.isEmpty() ? QVariant() : QVariant(text); };
    SqlRecord record{{"name", form.name},
                     {"code", orNull(form.code)},
                     {"address", orNull(form.address)},
                     {"phone", orNull(form.phone)},
                     {"is_active", form.isActive ? 1 : 0},
                     {"updated_at", now}};
    qint64 id = 0;
    if (existing) {
        id = existing->toInt(QStringLiteral("id"));
        QueryBuilder::table(QStringLiteral("branches")).where(QStringLiteral("id"), id).update(record);
        // The row is read again so that the list shows what the database holds. If it is gone by
        // now, the old list row stays.
        const SqlRows fresh = QueryBuilder::table(QStringLiteral("branches")).findById(id);
        for (SqlRow &row : m_list.data)
            if (row.toInt(QStringLiteral("id")) == id && !fresh.isEmpty())
                row = fresh.first();
    } else {
        record.append({"created_at", now});
        // The branch and its product offer appear together or not at all.
        id = QueryBuilder::transaction([&](QueuedConnection &) {
            const qint64 newId = QueryBuilder::table(QStringLiteral("branches")).insert(record).lastInsertId;
            stockExistingProducts(newId, now);
            return newId;
        });
        // New rows go to the front, which matches the descending id order of `paginate`.
        const SqlRows fresh = QueryBuilder::table(QStringLiteral("branches")).findById(id);
        if (!fresh.isEmpty())
            m_list.data.prepend(fresh.first());
        ++m_list.tableKey;
    }
    reloadAssignedForAdmin();
    emit changed();
    return id;
}

// Offers in the new branch each product that already has a row in `product_branches`; a product
// without one is not added. Must run in the transaction that inserts the branch.
void BranchStore::stockExistingProducts(qint64 branchId, const QString &createdAt)
{
    const SqlRows rows = QueryBuilder::table(QStringLiteral("product_branches")).select({"product_id"}).get();
    QSet<qint64> seen;
    QList<SqlRecord> records;
    for (const SqlRow &row : rows) {
        const qint64 productId = row.toInt(QStringLiteral("product_id"));
        // A product has a row per branch, so one offered in three branches appears three times but
        // yields a single record.
        if (seen.contains(productId))
            continue;
        seen.insert(productId);
        records.append({{"product_id", productId}, {"branch_id", branchId}, {"created_at", createdAt}});
    }
    // Written in batches to bound the size of one statement. `mid` cuts the last batch to what is
    // left, and with no products the loop doesn't run.
    for (qsizetype start = 0; start < records.size(); start += StockBatchSize)
        QueryBuilder::table(QStringLiteral("product_branches"))
            .pulckUpsert(records.mid(start, StockBatchSize), {QStringLiteral("product_id"), QStringLiteral("branch_id")});
}

// Stops at the first reference found. An error while reading the schema or a table is thrown on,
// so it can't be mistaken for "no history".
bool BranchStore::hasHistory(qint64 branchId) const
{
    for (const BranchReference &reference : historyReferences(SchemaReader::shared())) {
        if (QueryBuilder::table(reference.table).where(reference.column, branchId).exists())
            return true;
    }
    return false;
}

void BranchStore::destroy(qint64 branchId)
{
    requirePermission("branches.delete");
    if (branchId == MainBranchId)
        throw AppError(QStringLiteral("The main branch cannot be deleted"), QStringLiteral("BRANCH_DEFAULT"));
    // The test and the deletion form one turn, so no document can land in between.
    QueryBuilder::transaction([&](QueuedConnection &) {
        if (hasHistory(branchId))
            throw AppError(QStringLiteral("This branch has transactions and cannot be deleted"),
                           QStringLiteral("BRANCH_IN_USE"));
        // Link rows go before the branch itself, so that their foreign keys can't refuse its
        // deletion.
        for (const QString &table : linkTables())
            QueryBuilder::table(table).where(QStringLiteral("branch_id"), branchId).destroy();
        QueryBuilder::table(QStringLiteral("branches")).where(QStringLiteral("id"), branchId).destroy();
    });
    // Runs backwards because `removeAt` shifts the later rows down; going forwards would skip the
    // row after a removed one.
    for (qsizetype i = m_list.data.size() - 1; i >= 0; --i)
        if (m_list.data.at(i).toInt(QStringLiteral("id")) == branchId)
            m_list.data.removeAt(i);
    ++m_list.tableKey;
    reloadAssignedForAdmin();
    emit changed();
}

// Without a page session the main branch is used.
qint64 currentBranchId()
{
    PageSession *session = PageSession::current();
    return session ? session->branches().currentBranchId() : BranchStore::MainBranchId;
}

// No session and branches switched off give the same empty result, so callers can't tell them
// apart.
std::optional<qint64> scopedBranchId()
{
    PageSession *session = PageSession::current();
    return session ? session->branches().scopedBranchId() : std::nullopt;
}
