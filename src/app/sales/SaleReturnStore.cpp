/*
 * Serves the returns page: it lists returns, creates them and reads single ones with their lines.
 * returnsWithJoins is the query behind both the list and findWithJoins, so a return read back
 * after create() has the same columns as the rows it is put in front of. create() checks the
 * right, leaves the writing to SaleReturnWriter and then brings the list up to date. The static
 * queries check rights themselves, as they can be called without a store object. Edits and
 * deletions end in refuseChange.
 */
#include "app/sales/SaleReturnStore.h"

#include "app/catalog/ProductLookups.h"
#include "app/core/AppError.h"
#include "app/i18n/Translator.h"
#include "app/sales/SaleReturnWriter.h"
#include "app/shell/AuthStore.h"
#include "app/shell/PageSession.h"
#include "app/shell/StoreRights.h"

#include <algorithm>

namespace {

ListStore::Options returnOptions()
{
    ListStore::Options options;
    options.listRight = QStringLiteral("sales_returns.list");
    options.table = QStringLiteral("sale_returns as r");
    options.searchColumns = {}; // the search is the store's own (see applyFilters)
    options.nameColumn = QStringLiteral("return_number");
    options.dateColumn = QStringLiteral("return_date");
    return options;
}

// An empty string counts as unset, so a cleared customer or branch filter does not turn into a
// comparison with an empty id.
bool isSet(const QVariant &value)
{
    return value.isValid() && !value.isNull() && !value.toString().isEmpty();
}

// Marked noreturn because createOrUpdate has to give back a qint64 and ends with this call instead
// of a return statement.
[[noreturn]] void refuseChange()
{
    throw AppError(tr_key("A sales return is final"), QStringLiteral("RETURN_FINAL"));
}

QueryBuilder returnsWithJoins()
{
    // Both joins are left joins: a return without a customer or without a sale stays in the
    // result, with null in the joined columns. An inner join would drop it from the list.
    QueryBuilder query = QueryBuilder::table(QStringLiteral("sale_returns as r"));
    query.leftJoin(QStringLiteral("contacts as c"), QStringLiteral("c.id"), QStringLiteral("="), QStringLiteral("r.customer_id"))
        .leftJoin(QStringLiteral("sales as s"), QStringLiteral("s.id"), QStringLiteral("="), QStringLiteral("r.sale_id"))
        .select(QStringLiteral("r.*"), QStringLiteral("c.name AS customer_name"),
                QStringLiteral("c.business_name AS customer_business_name"), QStringLiteral("c.balance AS customer_balance"),
                QStringLiteral("s.invoice_number AS sale_invoice_number"));
    return query;
}

// A stored return and its lines: the returns list (its print), the details, or the
// refund that has just written it (the till's included).
void requireReturnReader()
{
    // One of the three rights is enough. The right to create is among them because create() reads
    // the new return back through findWithJoins, also for a user who may not open the list.
    StoreRights::requireAny({QStringLiteral("sales_returns.list"), QStringLiteral("sales_returns.view"),
                             QStringLiteral("sales_returns.create")});
}

} // namespace

SaleReturnStore::SaleReturnStore(PageSession &session, QObject *parent)
    : ListStore(returnOptions(), parent), m_session(session)
{
    // Both filters start as null, which isSet treats as "no restriction" in applyFilters.
    setFilter(QStringLiteral("customer_id"), QVariant());
    setFilter(QStringLiteral("branch_id"), QVariant());
}

QueryBuilder SaleReturnStore::baseQuery() const
{
    return returnsWithJoins();
}

void SaleReturnStore::applyFilters(QueryBuilder &query) const
{
    // The base class adds its own conditions first; the keyword, customer and branch below narrow
    // the result further.
    ListStore::applyFilters(query);
    const QString keyword = search().trimmed();
    if (!keyword.isEmpty())
        query.group([&keyword](QueryBuilder &group) {
            // The four conditions are joined by OR and need the group around them. Without it, a
            // match on a name would let a row past the customer, branch and other filters. The two
            // numbers are compared with the keyword itself, while the names go through orLike.
            group.where(QStringLiteral("r.return_number"), keyword)
                .orWhere(QStringLiteral("s.invoice_number"), keyword)
                .orLike(QStringLiteral("c.name"), keyword)
                .orLike(QStringLiteral("c.business_name"), keyword);
        });
    if (const QVariant customer = filter(QStringLiteral("customer_id")); isSet(customer))
        query.where(QStringLiteral("r.customer_id"), customer);
    if (const QVariant branch = filter(QStringLiteral("branch_id")); isSet(branch))
        query.where(QStringLiteral("r.branch_id"), branch);
}

SqlRow SaleReturnStore::create(const SaleReturnInput &input)
{
    return create(input, SaleReturnContext::fromSession(m_session));
}

SqlRow SaleReturnStore::create(const SaleReturnInput &input, const SaleReturnContext &context)
{
    // Checked before the writer runs, since SaleReturnWriter::create makes no check of rights
    // itself.
    if (!m_session.auth().hasPermission(QStringLiteral("sales_returns.create")))
        throw AppError(QStringLiteral("You do not have permission to perform this action"), QStringLiteral("FORBIDDEN"));
    const qint64 id = SaleReturnWriter::create(input, context);
    const std::optional<SqlRow> created = findWithJoins(id);
    // If the return cannot be read back, it has still been written; the caller gets an empty row
    // and the list is left as it was.
    if (!created)
        return {};
    rows().prepend(*created);
    // The total is raised only when one is known; an unset total stays unset rather than starting
    // at 1.
    if (total())
        setTotal(*total() + 1);
    bumpTableKey();
    emit dataChanged();
    return *created;
}

SqlRows SaleReturnStore::loadSaleItems(const QVariant &saleId)
{
    // The refund dialog's lines (sales list or the till's latest invoices): the refund's right.
    StoreRights::require(QStringLiteral("sales_returns.create"));
    // The joins are left joins, so a sale line stays even if its product, unit or tax rate is
    // gone. Earlier returns are summed in a subquery, not joined, because a join would repeat the
    // sale line for each of them: returns of 1 and 2 give one row with returned_quantity 3. For
    // the unit's name, the one stored on the line comes first, then that of the product unit, then
    // that of the product's own unit.
    return QueryBuilder::table(QStringLiteral("sale_items as si"))
        .leftJoin(QStringLiteral("products as p"), QStringLiteral("p.id"), QStringLiteral("="), QStringLiteral("si.product_id"))
        .leftJoin(QStringLiteral("units as u"), QStringLiteral("u.id"), QStringLiteral("="), QStringLiteral("p.unit_id"))
        .leftJoin(QStringLiteral("product_units as pu"), QStringLiteral("pu.id"), QStringLiteral("="),
                  QStringLiteral("si.product_unit_id"))
        .leftJoin(QStringLiteral("units as puu"), QStringLiteral("puu.id"), QStringLiteral("="), QStringLiteral("pu.unit_id"))
        .leftJoin(QStringLiteral("tax_rates as tr"), QStringLiteral("tr.id"), QStringLiteral("="), QStringLiteral("si.tax_rate_id"))
        .select(QStringLiteral("si.*"), ProductLookups::productDisplayNameSql() + QStringLiteral(" AS product_name"),
                QStringLiteral("p.sku AS product_sku"), QStringLiteral("p.barcode AS product_barcode"),
                QStringLiteral("pu.barcode AS unit_barcode"), QStringLiteral("pu.sku AS unit_sku"),
                QStringLiteral("p.product_type"), QStringLiteral("tr.rate AS tax_rate"),
                QStringLiteral("COALESCE(si.unit_name, puu.short_name, puu.name, u.short_name, u.name) AS unit_short_name"),
                QStringLiteral("COALESCE(si.unit_name, puu.name, u.name) AS unit_name"),
                QStringLiteral("COALESCE(puu.is_fraction, u.is_fraction, 0) AS unit_is_fraction"))
        .selectRaw(QStringLiteral("(SELECT COALESCE(SUM(sri.quantity), 0) FROM sale_return_items sri "
                                  "WHERE sri.sale_item_id = si.id) AS returned_quantity"))
        .where(QStringLiteral("si.sale_id"), saleId)
        .orderByAsc(QStringLiteral("si.id"))
        .get();
}

// With 5 sold and 2 returned, 3 are left. This serves the screens; the writer reads the quantities
// again and applies the limit itself.
double SaleReturnStore::returnable(const SqlRow &saleItem)
{
    return std::max(0.0, saleItem.toDouble(QStringLiteral("quantity")) - saleItem.toDouble(QStringLiteral("returned_quantity")));
}

std::optional<SqlRow> SaleReturnStore::findWithJoins(const QVariant &id)
{
    requireReturnReader();
    const SqlRows rows = returnsWithJoins().where(QStringLiteral("r.id"), id).limit(1).get();
    // An unknown id gives nullopt rather than an empty row, which is what create() tests after
    // writing.
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

SqlRows SaleReturnStore::findItems(const QVariant &id)
{
    requireReturnReader();
    // The rows hold what was stored with the return, and the left joins add names and codes as the
    // product has them now. A line whose product is gone is still listed, with null in those
    // columns.
    return QueryBuilder::table(QStringLiteral("sale_return_items as ri"))
        .leftJoin(QStringLiteral("products as p"), QStringLiteral("p.id"), QStringLiteral("="), QStringLiteral("ri.product_id"))
        .leftJoin(QStringLiteral("units as u"), QStringLiteral("u.id"), QStringLiteral("="), QStringLiteral("p.unit_id"))
        .leftJoin(QStringLiteral("product_units as pu"), QStringLiteral("pu.id"), QStringLiteral("="),
                  QStringLiteral("ri.product_unit_id"))
        .leftJoin(QStringLiteral("units as puu"), QStringLiteral("puu.id"), QStringLiteral("="), QStringLiteral("pu.unit_id"))
        .leftJoin(QStringLiteral("tax_rates as tr"), QStringLiteral("tr.id"), QStringLiteral("="), QStringLiteral("ri.tax_rate_id"))
        .select(QStringLiteral("ri.*"), QStringLiteral("p.name AS product_name"), QStringLiteral("p.sku AS product_sku"),
                QStringLiteral("p.barcode AS product_barcode"), QStringLiteral("tr.rate AS tax_rate"),
                QStringLiteral("COALESCE(ri.unit_name, puu.short_name, puu.name, u.short_name, u.name) AS unit_short_name"),
                QStringLiteral("COALESCE(ri.unit_name, puu.name, u.name) AS unit_name"))
        .where(QStringLiteral("ri.sale_return_id"), id)
        .orderByAsc(QStringLiteral("ri.id"))
        .get();
}

qint64 SaleReturnStore::createOrUpdate(const CheckedMap &, const std::optional<QVariant> &)
{
    refuseChange();
}

void SaleReturnStore::destroy(const QVariant &)
{
    refuseChange();
}
