/*
 * Reads the lines of one document in the order of their ids, joined with product, tax rate and
 * unit, for whichever line table the caller names.
 */
#include "app/purchases/PurchaseLineReader.h"

#include "app/data/QueryBuilder.h"

SqlRows PurchaseLineReader::lines(const QString &table, const QString &documentColumn, const QVariant &documentId)
{
    // The product is an inner join, so a line whose product row is gone is not returned. The
    // others are left joins, which keep lines without a tax rate or unit.
    return QueryBuilder::table(table + QStringLiteral(" as li"))
        .join("products as p", "p.id", "=", "li.product_id")
        .leftJoin("tax_rates as tr", "tr.id", "=", "li.tax_rate_id")
        .leftJoin("product_units as pu", "pu.id", "=", "li.product_unit_id")
        .leftJoin("units as uu", "uu.id", "=", "pu.unit_id")
        .leftJoin("units as pu0", "pu0.id", "=", "p.unit_id")
        .select("li.*", "p.name AS product_name", "p.sku AS product_sku", "p.barcode AS product_barcode",
                "tr.rate AS tax_rate",
                "COALESCE(NULLIF(li.unit_name, ''), CASE WHEN li.product_unit_id IS NOT NULL"
                " THEN COALESCE(uu.short_name, uu.name) ELSE COALESCE(pu0.short_name, pu0.name) END) AS unit_short_name",
                "COALESCE(NULLIF(li.unit_name, ''), CASE WHEN li.product_unit_id IS NOT NULL"
                " THEN uu.name ELSE pu0.name END) AS unit_name")
        .where(QStringLiteral("li.") + documentColumn, documentId)
        .orderByAsc("li.id")
        .get();
}
