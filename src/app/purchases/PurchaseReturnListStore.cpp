/*
 * Builds the query behind the list of purchase returns, on top of ListStore. The base query, the
 * branch scope and the filters each add their part to the same QueryBuilder, so they share the
 * aliases r, c and p. The list only reads: both write methods it overrides refuse with FORBIDDEN.
 */
#include "app/purchases/PurchaseReturnListStore.h"

#include "app/core/AppError.h"
#include "app/i18n/Translator.h"
#include "app/shell/BranchStore.h"
#include "app/shell/PageSession.h"

#include <QRegularExpression>

namespace {

ListStore::Options returnOptions()
{
    ListStore::Options options;
    options.listRight = QStringLiteral("purchases_returns.list");
    options.table = QStringLiteral("purchase_returns as r");
    options.searchColumns = {}; // the keyword has its own rule below
    options.dateColumn = QStringLiteral("return_date");
    options.nameColumn = QStringLiteral("return_number");
    return options;
}

bool isSet(const QVariant &value)
{
    // An unset filter may be invalid, null or empty text; a 0 has the text "0" and counts as set.
    return value.isValid() && !value.isNull() && !value.toString().isEmpty();
}

} // namespace

PurchaseReturnListStore::PurchaseReturnListStore(PageSession &session, QObject *parent)
    : ListStore(returnOptions(), parent), m_session(session)
{
}

QueryBuilder PurchaseReturnListStore::baseQuery() const
{
    // Left joins keep a return in the list when it has no supplier.
    return QueryBuilder::table(options().table)
        .leftJoin(QStringLiteral("contacts as c"), "c.id", "=", "r.supplier_id")
        .leftJoin(QStringLiteral("purchases as p"), "p.id", "=", "r.purchase_id")
        .select(QStringLiteral("r.*"), QStringLiteral("c.name AS supplier_name"),
                QStringLiteral("c.business_name AS supplier_business_name"), QStringLiteral("c.balance AS supplier_balance"),
                QStringLiteral("p.invoice_number AS purchase_invoice_number"));
}

void PurchaseReturnListStore::applyScope(QueryBuilder &query) const
{
    // Without a scoped branch no condition is added, and returns of every branch are listed.
    if (const std::optional<qint64> branch = m_session.branches().scopedBranchId())
        query.where(QStringLiteral("r.branch_id"), *branch);
}

void PurchaseReturnListStore::applyFilters(QueryBuilder &query) const
{
    ListStore::applyFilters(query);
    const QString keyword = search().trimmed();
    if (!keyword.isEmpty()) {
        // At most 15 digits, so toLongLong() below cannot overflow.
        static const QRegularExpression plainNumber(QStringLiteral("^\\d{1,15}$"));
        // The group keeps the OR terms together; without it a match on the supplier's name would
        // get past the branch and supplier conditions.
        query.group([&](QueryBuilder &group) {
            group.like(QStringLiteral("p.invoice_number"), keyword)
                .orLike(QStringLiteral("c.name"), keyword)
                .orLike(QStringLiteral("c.business_name"), keyword);
            if (plainNumber.match(keyword).hasMatch())
                group.orWhere(QStringLiteral("r.return_number"), keyword.toLongLong());
        });
    }
    if (const QVariant supplier = filter(QStringLiteral("supplier_id")); isSet(supplier))
        query.where(QStringLiteral("r.supplier_id"), supplier);
}

qint64 PurchaseReturnListStore::createOrUpdate(const CheckedMap &, const std::optional<QVariant> &)
{
    throw AppError(tr_key("You do not have permission to perform this action"), QStringLiteral("FORBIDDEN"));
}

void PurchaseReturnListStore::destroy(const QVariant &)
{
    throw AppError(tr_key("You do not have permission to perform this action"), QStringLiteral("FORBIDDEN"));
}
