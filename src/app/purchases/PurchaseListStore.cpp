/*
 * Supplies the purchases list with its query and keeps it read-only. purchaseOptions() names the
 * table, search and date columns for the ListStore base, and the three overrides add the
 * supplier's columns, the branch condition and the page's own filters. The aliases p and c tie
 * these parts together: the search columns use c, which exists in the outer query only when
 * applyFilters() joins it.
 */
#include "app/purchases/PurchaseListStore.h"

#include "app/core/AppError.h"
#include "app/data/PurchaseStatus.h"
#include "app/i18n/Translator.h"
#include "app/shell/BranchStore.h"
#include "app/shell/PageSession.h"

namespace {

ListStore::Options purchaseOptions()
{
    ListStore::Options options;
    options.listRight = QStringLiteral("purchases.list");
    options.table = QStringLiteral("purchases as p");
    options.searchColumns = {QStringLiteral("p.invoice_number"), QStringLiteral("c.name"), QStringLiteral("c.business_name")};
    options.dateColumn = QStringLiteral("purchase_date");
    options.nameColumn = QStringLiteral("invoice_number");
    return options;
}

// An empty string counts as unset, so a cleared filter adds no condition.
bool isSet(const QVariant &value)
{
    return value.isValid() && !value.isNull() && !value.toString().isEmpty();
}

} // namespace

PurchaseListStore::PurchaseListStore(PageSession &session, QObject *parent)
    : ListStore(purchaseOptions(), parent), m_session(session)
{
}

QueryBuilder PurchaseListStore::baseQuery() const
{
    // The supplier's columns by key rather than a join, so that counting a large table
    // reads purchases alone; the join is added only for a keyword (applyFilters).
    return QueryBuilder::table(options().table)
        .select(QStringLiteral("p.*"))
        .selectRaw(QStringLiteral("(SELECT c.name FROM contacts c WHERE c.id = p.supplier_id) AS supplier_name"))
        .selectRaw(QStringLiteral("(SELECT c.business_name FROM contacts c WHERE c.id = p.supplier_id) AS supplier_business_name"))
        .selectRaw(QStringLiteral("(SELECT c.balance FROM contacts c WHERE c.id = p.supplier_id) AS supplier_balance"));
}

void PurchaseListStore::applyScope(QueryBuilder &query) const
{
    // Without a scoped branch no condition is added and the purchases of all branches are listed.
    if (const std::optional<qint64> branch = m_session.branches().scopedBranchId())
        query.where(QStringLiteral("p.branch_id"), *branch);
}

void PurchaseListStore::applyFilters(QueryBuilder &query) const
{
    // The join is added before the base class applies its filters, because the search columns
    // c.name and c.business_name need it. A keyword of blanks alone does not bring it in.
    if (!search().trimmed().isEmpty())
        query.leftJoin(QStringLiteral("contacts as c"), "c.id", "=", "p.supplier_id");
    ListStore::applyFilters(query);
    const QString status = filter(QStringLiteral("status")).toString();
    // A status that purchaseStatusOf() does not recognise, such as an empty one, leaves the list
    // unfiltered instead of emptying it.
    if (purchaseStatusOf(status))
        query.where(QStringLiteral("p.status"), status);
    if (const QVariant supplier = filter(QStringLiteral("supplier_id")); isSet(supplier))
        query.where(QStringLiteral("p.supplier_id"), supplier);
}

// Overrides the base class's writing so that it always fails with FORBIDDEN, whatever rights the
// user has; destroy() does the same.
qint64 PurchaseListStore::createOrUpdate(const CheckedMap &, const std::optional<QVariant> &)
{
    throw AppError(tr_key("You do not have permission to perform this action"), QStringLiteral("FORBIDDEN"));
}

void PurchaseListStore::destroy(const QVariant &)
{
    throw AppError(tr_key("You do not have permission to perform this action"), QStringLiteral("FORBIDDEN"));
}
