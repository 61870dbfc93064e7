/*
 * Reads and writes installment plans, their payment items and their product assignments, and keeps
 * the loaded list page in step with the database. paginate fills m_list; saving, deleting and
 * assigning products write in a transaction first, then patch the rows shown and emit changed. The
 * rows come from one query that adds the counts, so a patched row has the same columns as a
 * paginated one. Rights are checked before the data is touched, through the session in some
 * methods and through StoreRights in the static ones that need a right.
 */
#include "app/operations/InstallmentPlanStore.h"

#include "app/core/AppError.h"
#include "app/core/Clock.h"
#include "app/core/Numbers.h"
#include "app/data/QueryBuilder.h"
#include "app/data/SqlNames.h"
#include "app/shell/AuthStore.h"
#include "app/rules/Formatting.h"
#include "app/shell/PageSession.h"
#include "app/shell/StoreRights.h"
#include "app/rules/StoredText.h"
#include "app/i18n/ErrorWithValues.h"
#include "app/i18n/Translator.h"
#include "app/operations/InstallmentPlanRules.h"

#include <QHash>
#include <QJsonObject>

#include <QSet>

// The counts are subqueries because joining both child tables would multiply their rows: 3
// products and 4 payments would give 12 rows, and 12 for either count. SUM over no items is NULL,
// hence the COALESCE to 0. Callers add their conditions with the "p." prefix.
QueryBuilder InstallmentPlanStore::plansWithCounts()
{
    return QueryBuilder::table(QStringLiteral("installment_plans as p"))
        .select(QStringLiteral("p.*"),
                QStringLiteral("(SELECT COUNT(*) FROM installment_plan_products pp WHERE pp.plan_id = p.id) AS products_count"),
                QStringLiteral("(SELECT COUNT(*) FROM installment_plan_items pi WHERE pi.plan_id = p.id) AS payments_count"),
                QStringLiteral("(SELECT COALESCE(SUM(pi.share_percent), 0) FROM installment_plan_items pi "
                               "WHERE pi.plan_id = p.id) AS shares_total"));
}

namespace {

// Optional text is stored trimmed, and text of spaces alone becomes NULL, so an empty note has one
// form in the database.
QVariant trimmedOrNull(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QVariant() : QVariant(trimmed);
}

// One plan as the plans page shows it, with the products it is assigned to. The till reads
// the plans it offers through listActive and loadPayments.
void requirePlanRecord()
{
    // One of these rights is enough. Create and edit belong here because createOrUpdate reads the
    // row back through findWithCounts after its transaction; without them a finished save would
    // end in a refusal.
    StoreRights::requireAny({QStringLiteral("installment_plans.list"), QStringLiteral("installment_plans.view"),
                             QStringLiteral("installment_plans.create"), QStringLiteral("installment_plans.edit")});
}

} // namespace

InstallmentPlanStore::InstallmentPlanStore(PageSession &session, QObject *parent) : QObject(parent), m_session(session)
{
}

void InstallmentPlanStore::requirePermission(const char *permission) const
{
    if (!m_session.auth().hasPermission(QLatin1String(permission)))
        throw AppError(QStringLiteral("You do not have permission to perform this action"), QStringLiteral("FORBIDDEN"));
}

// Changes the paging in memory only; the rows shown stay as they are until paginate runs.
void InstallmentPlanStore::resetTableData()
{
    m_list.resetTableData();
}

void InstallmentPlanStore::resetFilters()
{
    m_list.resetFilters();
}

void InstallmentPlanStore::paginate()
{
    requirePermission("installment_plans.list");
    QueryBuilder query = plansWithCounts();
    if (!m_list.search.trimmed().isEmpty())
        query.like("p.name", m_list.search.trimmed());
    // 0 asks for the inactive plans and -1 means no filter, so the test is for 0 and above, not
    // for a nonzero value.
    if (m_list.activeFilter() >= 0)
        query.where("p.is_active", m_list.activeFilter());
    if (const std::optional<DateRange> range = dateRangeFilter(m_list.dateRange)) {
        query.where("p.created_at", ">=", range->from);
        query.where("p.created_at", "<=", range->to);
    }
    // Newest first, which is also why createOrUpdate puts a new plan at the top of the rows shown.
    const SqlPage page = query.orderByDesc("p.id").paginate(m_list.perPage, m_list.page);
    m_list.data = page.rows;
    m_list.total = page.total;
    emit changed();
}

// Returns the rows directly and leaves m_list alone, so a page being shown keeps its filters and
// rows.
SqlRows InstallmentPlanStore::listActive() const
{
    return plansWithCounts().where("p.is_active", 1).orderByAsc("p.name").get();
}

// The length is tested on the trimmed name because that is the text createOrUpdate stores.
void InstallmentPlanStore::requireValid(const InstallmentPlanForm &form)
{
    // The plan form's own rules of a name and a schedule, so a plan the form would refuse
    // for them is never stored.
    storedtext::requireFits(t(QStringLiteral("Plan Name")), form.name.trimmed());
    const std::optional<planrules::Problem> problem =
        planrules::storedPlanProblem(form.name, form.downPaymentPercent, form.interestPercent, form.payments);
    if (!problem)
        return;
    static const QHash<QString, QString> titles{{QStringLiteral("name"), QStringLiteral("Plan Name")},
                                                {QStringLiteral("down_payment_percent"), QStringLiteral("Down Payment %")},
                                                {QStringLiteral("interest_percent"), QStringLiteral("Interest %")}};
    QVariantMap values = problem->params;
    // A payment problem brings its own label, such as "Share %"; the others are looked up by
    // field, so interest_percent becomes "Interest %". The two schedule messages find no title and
    // get an empty one, which does not show because their text has no {field}. The untranslated
    // field name travels in the error's details.
    values.insert(QStringLiteral("field"),
                  messageValue(values.contains(QStringLiteral("field")) ? values.value(QStringLiteral("field")).toString()
                                                                        : titles.value(problem->field)));
    throw errorWithValues(problem->key, values, QStringLiteral("VALIDATION"), QJsonObject{{"field", problem->field}});
}

// The right asked for depends on whether a row is being edited. Both the right and the form are
// checked before the transaction opens, so a refusal leaves the tables untouched.
qint64 InstallmentPlanStore::createOrUpdate(const InstallmentPlanForm &form, const std::optional<SqlRow> &existing)
{
    requirePermission(existing ? "installment_plans.edit" : "installment_plans.create");
    requireValid(form);
    const QString now = stamp::nowLocal();
    // These clamps complete storedPlanProblem, which lets such values pass: a down payment of 150
    // is stored as 100 and an interest of -3 as 0.
    SqlRecord record{
        {"name", form.name.trimmed()},
        {"down_payment_percent", std::clamp(num::fromValue(form.downPaymentPercent, 0.0), 0.0, 100.0)},
        {"interest_percent", std::max(0.0, num::fromValue(form.interestPercent, 0.0))},
        {"notes", trimmedOrNull(form.notes)},
        {"is_active", form.isActive ? 1 : 0},
        {"updated_at", now}};
    const qint64 id = QueryBuilder::transaction([&](QueuedConnection &) -> qint64 {
        qint64 planId = 0;
        if (existing) {
            planId = existing->toInt("id");
            QueryBuilder::table(QStringLiteral("installment_plans")).where("id", planId).update(record);
        } else {
            // Only a new plan gets created_at, so an edit keeps the first one.
            record.append({"created_at", now});
            planId = QueryBuilder::table(QStringLiteral("installment_plans")).insert(record).lastInsertId;
        }
        // Written inside the same transaction, so that a failing item also undoes the plan row.
        // The id has to exist by now, which is why the insert comes first.
        writePayments(planId, form.payments, now);
        return planId;
    });
    if (existing) {
        refreshRow(id);
    } else if (const std::optional<SqlRow> row = findWithCounts(id)) {
        m_list.prependRow(*row);
        emit changed();
    }
    return id;
}

void InstallmentPlanStore::syncPayments(const QVariant &planId, const QList<installment::PlanItem> &payments,
                                        const QString &now)
{
    // A plan's schedule is part of the plan: rewriting it is an edit of the plan.
    StoreRights::require(QStringLiteral("installment_plans.edit"));
    // The edit right is asked here and not in writePayments, because createOrUpdate calls that
    // directly and a user who may only create must be able to save a new plan's items.
    writePayments(planId, payments, now);
}

// Replaces the whole schedule by deleting and inserting, so items get new rows at each save. The
// transaction keeps the old schedule if an insert fails.
void InstallmentPlanStore::writePayments(const QVariant &planId, const QList<installment::PlanItem> &payments,
                                         const QString &now)
{
    QueryBuilder::transaction([&](QueuedConnection &) {
        QueryBuilder::table(QStringLiteral("installment_plan_items")).where("plan_id", planId).destroy();
        int sort = 0;
        for (const installment::PlanItem &payment : payments) {
            // Written as a negated comparison so that NaN is skipped as well as 0 and below. sort
            // advances only for stored items: shares of 50, 0 and 50 are numbered 0 and 1 without
            // a gap.
            if (!(payment.sharePercent > 0))
                continue;
            QueryBuilder::table(QStringLiteral("installment_plan_items"))
                .insert({{"plan_id", planId},
                         {"sort", sort++},
                         {"label", trimmedOrNull(payment.label)},
                         {"share_percent", std::clamp(payment.sharePercent, 0.0, 100.0)},
                         {"due_after_value", std::max(0, payment.dueAfterValue)},
                         {"due_after_type", installment::durationType(payment.dueAfterType)},
                         {"created_at", now}});
        }
    });
}

QList<installment::PlanItem> InstallmentPlanStore::loadPayments(const QVariant &planId)
{
    QList<installment::PlanItem> items;
    // The id settles the order of items with an equal sort, so the schedule reads the same each
    // time.
    const SqlRows rows = QueryBuilder::table(QStringLiteral("installment_plan_items"))
                             .where("plan_id", planId)
                             .orderByAsc("sort")
                             .orderByAsc("id")
                             .get();
    for (const SqlRow &row : rows)
        items.append(installment::normalizedItem(row.value("share_percent"), row.value("due_after_value"),
                                                 row.value("due_after_type"), row.value("label")));
    return items;
}

void InstallmentPlanStore::destroy(const QVariant &id)
{
    requirePermission("installment_plans.delete");
    // What refers to the plan goes or is detached before the plan row itself, and a failure at any
    // step undoes them all. Contracts are kept and only lose their plan_id.
    QueryBuilder::transaction([&](QueuedConnection &) {
        QueryBuilder::table(QStringLiteral("installment_plan_items")).where("plan_id", id).destroy();
        QueryBuilder::table(QStringLiteral("installment_plan_products")).where("plan_id", id).destroy();
        QueryBuilder::table(QStringLiteral("installment_contracts")).where("plan_id", id).update({{"plan_id", QVariant()}});
        QueryBuilder::table(QStringLiteral("installment_plans")).where("id", id).destroy();
    });
    m_list.removeRow(id);
    emit changed();
}

bool InstallmentPlanStore::isUnique(const QString &field, const QVariant &value, const QString &exceptField,
                                    const QVariant &exceptValue) const
{
    // A column name cannot be bound as a parameter the way a value can, so it has to be a plain
    // identifier before it reaches the query.
    sqlnames::requireIdentifier(field);
    QueryBuilder query = QueryBuilder::table(QStringLiteral("installment_plans")).where(field, value);
    // In SQL a comparison with NULL is never true, so a null exception would filter out every row
    // and make a taken name look unique. With "id" and 7, plan 7 may keep its own name.
    if (!exceptField.isEmpty() && exceptValue.isValid() && !exceptValue.isNull()) {
        sqlnames::requireIdentifier(exceptField);
        query.where(exceptField, "<>", exceptValue);
    }
    return !query.exists();
}

std::optional<SqlRow> InstallmentPlanStore::findWithCounts(const QVariant &id)
{
    requirePlanRecord();
    const SqlRows rows = plansWithCounts().where("p.id", id).first();
    return rows.isEmpty() ? std::nullopt : std::optional<SqlRow>(rows.first());
}

// Does nothing when the plan no longer exists. A plan outside the loaded page changes no row,
// though changed is still emitted.
void InstallmentPlanStore::refreshRow(const QVariant &id)
{
    const std::optional<SqlRow> row = findWithCounts(id);
    if (!row)
        return;
    m_list.replaceRow(*row);
    emit changed();
}

// The inner join leaves out assignments whose product row is gone, while loadAssignedProductIds
// reads the link table alone and still returns them.
SqlRows InstallmentPlanStore::loadAssignedProducts(const QVariant &planId)
{
    requirePlanRecord();
    return QueryBuilder::table(QStringLiteral("installment_plan_products as pp"))
        .select("p.id", "p.name", "p.sku", "p.barcode", "p.product_type")
        .join(QStringLiteral("products as p"), "p.id", "=", "pp.product_id")
        .where("pp.plan_id", planId)
        .orderByAsc("p.name")
        .get();
}

QList<qint64> InstallmentPlanStore::loadAssignedProductIds(const QVariant &planId)
{
    requirePlanRecord();
    QList<qint64> ids;
    const SqlRows rows = QueryBuilder::table(QStringLiteral("installment_plan_products"))
                             .select("product_id")
                             .where("plan_id", planId)
                             .get();
    for (const SqlRow &row : rows)
        ids.append(row.toInt("product_id"));
    return ids;
}

// Writes only the difference: with 1, 2, 3 assigned and 2, 3, 4 wanted, 1 is removed and 4 added,
// while 2 and 3 keep their created_at. An empty list removes all assignments.
void InstallmentPlanStore::syncPlanProducts(const QVariant &planId, const QVariantList &productIds)
{
    requirePermission("installment_plans.edit");
    QList<qint64> wanted;
    for (const QVariant &id : productIds) {
        // Text that is no number converts to 0 and is dropped by the test below. Duplicates are
        // dropped too, or the same product would be inserted twice.
        const qint64 value = id.toLongLong();
        if (value > 0 && !wanted.contains(value))
            wanted.append(value);
    }
    const QString now = stamp::nowLocal();
    QueryBuilder::transaction([&](QueuedConnection &) {
        const QList<qint64> assigned = loadAssignedProductIds(planId);
        QVariantList removed;
        for (qint64 id : assigned)
            if (!wanted.contains(id))
                removed.append(id);
        if (!removed.isEmpty())
            QueryBuilder::table(QStringLiteral("installment_plan_products"))
                .where("plan_id", planId)
                .whereIn("product_id", removed)
                .destroy();
        QList<SqlRecord> added;
        for (qint64 id : wanted)
            if (!assigned.contains(id))
                added.append({{"plan_id", planId}, {"product_id", id}, {"created_at", now}});
        if (!added.isEmpty())
            QueryBuilder::table(QStringLiteral("installment_plan_products")).pulckInsert(added);
    });
    // Reads the row again because its products_count may have changed.
    refreshRow(planId);
}
