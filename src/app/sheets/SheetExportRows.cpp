/*
 * Builds and runs the query whose rows an export writes, in one form for products and another for
 * contacts. Both start from fixed conditions that define the list, then narrow it by keyword,
 * active state and creation date, adding a condition only when its filter holds a usable value.
 * Rows come back ordered by descending id.
 */
#include "app/sheets/SheetExportRows.h"

#include "app/catalog/StockQuantities.h"
#include "app/data/QueryBuilder.h"
#include "app/rules/Formatting.h"

namespace {

// Both ends of the range are included. When dateRangeFilter gives no range, the query stays as it
// was.
void dateRange(QueryBuilder &query, const QString &column, const QVariant &filter)
{
    if (const std::optional<DateRange> range = dateRangeFilter(filter.toList())) {
        query.where(column, ">=", range->from);
        query.where(column, "<=", range->to);
    }
}

// "1"/1/true or "0"/0/false; anything else leaves the filter off.
void activeState(QueryBuilder &query, const QString &column, const QVariant &filter)
{
    // QVariant turns the number 1 into "1" and the boolean true into "true", so comparing text
    // covers the forms a filter may arrive in. An absent filter becomes an empty string and
    // matches neither branch.
    const QString text = filter.toString();
    if (text == QLatin1String("1") || text == QLatin1String("true"))
        query.where(column, 1);
    else if (text == QLatin1String("0") || text == QLatin1String("false"))
        query.where(column, 0);
}

// Only the product columns the sheet shows: a row never carries the image or other wide
// columns that no cell uses.
QStringList productColumns(const SheetEntity &entity)
{
    QStringList columns;
    // Columns with an exportFrom are left out because productRows() supplies them itself: link
    // names through its joins, and the stock figure through a raw select.
    for (const SheetColumn &column : entity.columns)
        if (column.exportFrom.isEmpty())
            columns.append(QStringLiteral("p.") + column.field);
    return columns;
}

SqlRows productRows(const SheetEntity &entity, const SheetListQuery &list)
{
    QueryBuilder query = QueryBuilder::table(QStringLiteral("products as p"));
    // The aliases must equal the exportFrom names of the link columns, as exportField() asks for
    // them by that name. The joins are left joins so that a product without, say, a brand still
    // gets its row.
    query.select(productColumns(entity) + QStringList{"c.name AS category_name", "u.name AS unit_name",
                                                      "tr.name AS tax_rate_name", "b.name AS brand_name",
                                                      "w.name AS warranty_name"})
        .selectRaw(StockQuantities::stockQuantityColumn(QVariant(), {QStringLiteral("p"), QStringLiteral("stock_quantity")}))
        .leftJoin("categories as c", "c.id", "=", "p.category_id")
        .leftJoin("units as u", "u.id", "=", "p.unit_id")
        .leftJoin("tax_rates as tr", "tr.id", "=", "p.tax_rate_id")
        .leftJoin("brands as b", "b.id", "=", "p.brand_id")
        .leftJoin("warranties as w", "w.id", "=", "p.warranty_id")
        .where("p.product_type", "single")
        .where("p.parent_id", QVariant());
    StockQuantities::joinBranchProducts(query);
    // The keyword alternatives are grouped so that the OR stays inside its own brackets.
    // Ungrouped, a match on sku or barcode would let in rows that fail the product type or parent
    // condition.
    const QString search = list.search.trimmed();
    if (!search.isEmpty())
        query.group([&](QueryBuilder &group) { group.like("p.name", search).orLike("p.sku", search).orLike("p.barcode", search); });
    activeState(query, "p.is_active", list.filters.value("is_active"));
    // The export lists single products only: a kind filter other than "single" leaves none.
    const QString kind = list.filters.value("product_type").toString();
    if (!kind.isEmpty())
        query.where("p.product_type", kind);
    for (const char *link : {"category_id", "unit_id", "tax_rate_id", "brand_id", "warranty_id"}) {
        const QVariant value = list.filters.value(QLatin1String(link));
        // A value of 0 still filters, since its text "0" is not empty; only an absent, null or
        // empty value is passed over.
        if (value.isValid() && !value.isNull() && !value.toString().isEmpty())
            query.where(QStringLiteral("p.") + QLatin1String(link), value);
    }
    dateRange(query, "p.created_at", list.filters.value("date_range"));
    query.orderByDesc("p.id");
    return query.get();
}

SqlRows contactRows(const QString &type, const SheetListQuery &list)
{
    QueryBuilder query = QueryBuilder::table(QStringLiteral("contacts as c"));
    query.select({"c.*"}).where("c.type", type);
    const QString search = list.search.trimmed();
    if (!search.isEmpty())
        query.group([&](QueryBuilder &group) {
            // The contact number is compared as a whole while the two names go through a LIKE:
            // searching "12" does not find number "123", but can find a name containing "12".
            group.where("c.contact_number", search).orLike("c.name", search).orLike("c.business_name", search);
        });
    activeState(query, "c.is_active", list.filters.value("is_active"));
    dateRange(query, "c.created_at", list.filters.value("date_range"));
    query.orderByDesc("c.id");
    return query.get();
}

} // namespace

SqlRows SheetExportRows::rows(const SheetEntity &entity, const SheetListQuery &query)
{
    return entity.isProducts() ? productRows(entity, query) : contactRows(entity.contactType, query);
}
