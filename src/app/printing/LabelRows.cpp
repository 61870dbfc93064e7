/*
 * Builds label rows from the product and product-unit tables. Two base queries fix the joins and
 * column names, and productRow and unitRow read their results by those names, so a renamed alias
 * must change in both places. The searches add filters, order and paging to the base queries.
 * forLines instead looks up the ids found on document lines, then merges lines of the same product
 * or unit into one row with a summed count.
 */
#include "app/printing/LabelRows.h"

#include "app/catalog/ProductTextSearch.h"
#include "app/catalog/StockQuantities.h"
#include "app/core/Numbers.h"
#include "app/data/QueryBuilder.h"

#include <QHash>
#include <QSet>

#include <cmath>

namespace labelrows {

namespace {

const QString kProductColumns[] = {
    QStringLiteral("p.id"), QStringLiteral("p.name"), QStringLiteral("p.barcode"), QStringLiteral("p.sale_price"),
    QStringLiteral("p.allow_expiry"), QStringLiteral("p.expire_after_value"), QStringLiteral("p.expire_after_type"),
    QStringLiteral("u.short_name AS unit_short_name"),
};

QueryBuilder productQuery()
{
    QueryBuilder query = QueryBuilder::table(QStringLiteral("products as p"));
    // A left join, so that a product without a unit is still found, with no short name.
    query.leftJoin(QStringLiteral("units as u"), QStringLiteral("u.id"), QStringLiteral("="), QStringLiteral("p.unit_id"))
        .select(QStringList(std::begin(kProductColumns), std::end(kProductColumns)));
    return query;
}

QueryBuilder unitQuery()
{
    QueryBuilder query = QueryBuilder::table(QStringLiteral("product_units as pu"));
    // The inner join drops units whose product is gone, because name and expiry settings come from
    // the product, while barcode and price are the unit's own.
    query.join(QStringLiteral("products as p"), QStringLiteral("p.id"), QStringLiteral("="), QStringLiteral("pu.product_id"))
        .leftJoin(QStringLiteral("units as u"), QStringLiteral("u.id"), QStringLiteral("="), QStringLiteral("pu.unit_id"))
        .select(QStringLiteral("pu.id"), QStringLiteral("p.name"), QStringLiteral("pu.barcode"), QStringLiteral("pu.sale_price"),
                QStringLiteral("p.allow_expiry"), QStringLiteral("p.expire_after_value"), QStringLiteral("p.expire_after_type"),
                QStringLiteral("u.name AS unit_name"), QStringLiteral("u.short_name AS unit_short_name"));
    return query;
}

void withExpiry(LabelRow &label, const SqlRow &row)
{
    label.allowExpiry = row.toBool(QStringLiteral("allow_expiry"));
    label.expireAfterValue = int(row.toInt(QStringLiteral("expire_after_value")));
    label.expireAfterType = row.text(QStringLiteral("expire_after_type"));
}

// The order of the values is arbitrary, which is fine for a whereIn list whose results are looked
// up by id.
QVariantList ids(const QSet<qint64> &set)
{
    QVariantList values;
    for (qint64 id : set)
        values.append(id);
    return values;
}

} // namespace

// Rounding before going up keeps tiny calculation remainders from adding a label: 3.00001 becomes
// 3 and gives 3 labels, while 3.0001 gives 4. Zero, negative and non-finite amounts give 1.
int labelCount(double amount)
{
    if (!std::isfinite(amount))
        return 1;
    return std::max(1, int(std::ceil(num::roundHalfUp(amount, 4))));
}

LabelRow productRow(const SqlRow &row)
{
    LabelRow label;
    label.key = QStringLiteral("p-%1").arg(row.toInt(QStringLiteral("id")));
    label.name = row.text(QStringLiteral("name"));
    label.barcode = row.text(QStringLiteral("barcode"));
    label.salePrice = row.toDouble(QStringLiteral("sale_price"));
    label.unit = row.text(QStringLiteral("unit_short_name"));
    withExpiry(label, row);
    return label;
}

LabelRow unitRow(const SqlRow &row)
{
    LabelRow label;
    label.key = QStringLiteral("u-%1").arg(row.toInt(QStringLiteral("id")));
    const QString unitName = row.text(QStringLiteral("unit_name")).trimmed();
    // The unit's name tells apart the labels of one product: "Cola" with the unit "Box" reads
    // "Cola (Box)". A blank unit name leaves the product's name alone.
    label.name = unitName.isEmpty() ? row.text(QStringLiteral("name"))
                                    : QStringLiteral("%1 (%2)").arg(row.text(QStringLiteral("name")), unitName);
    label.barcode = row.text(QStringLiteral("barcode"));
    label.salePrice = row.toDouble(QStringLiteral("sale_price"));
    label.unit = row.text(QStringLiteral("unit_short_name"));
    withExpiry(label, row);
    return label;
}

QList<LabelRow> searchProducts(const QString &term, qint64 offset, qint64 limit)
{
    QueryBuilder query = productQuery();
    StockQuantities::joinBranchProducts(query);
    // In SQL a missing barcode does not satisfy the comparison either, so both empty and NULL
    // barcodes are left out.
    query.where(QStringLiteral("p.barcode"), QStringLiteral("!="), QStringLiteral("")).where(QStringLiteral("p.is_active"), 1);
    if (!term.isEmpty()) {
        // The index only narrows the rows read: the same contains-match decides.
        ProductTextSearch::narrow(query, term);
        // The group keeps the alternatives together. Without it, a match on sku or barcode would
        // get past the barcode and active conditions.
        query.group([&term](QueryBuilder &q) {
            q.like(QStringLiteral("p.name"), term).orLike(QStringLiteral("p.sku"), term).orLike(QStringLiteral("p.barcode"), term);
        });
    }
    // The id settles the order of equal names, so that consecutive pages neither repeat nor skip a
    // row.
    query.orderByAsc(QStringLiteral("p.name")).orderByAsc(QStringLiteral("p.id")).limit(limit).offset(offset);
    QList<LabelRow> rows;
    for (const SqlRow &row : query.get())
        rows.append(productRow(row));
    return rows;
}

QList<LabelRow> searchUnits(const QString &term, qint64 offset, qint64 limit)
{
    QueryBuilder query = unitQuery();
    StockQuantities::joinBranchProducts(query);
    // Both the unit and its product must be active. The term below is matched against the
    // product's name but the unit's own sku and barcode.
    query.where(QStringLiteral("pu.barcode"), QStringLiteral("!="), QStringLiteral(""))
        .where(QStringLiteral("pu.is_active"), 1)
        .where(QStringLiteral("p.is_active"), 1);
    if (!term.isEmpty())
        query.group([&term](QueryBuilder &q) {
            q.like(QStringLiteral("p.name"), term).orLike(QStringLiteral("pu.sku"), term).orLike(QStringLiteral("pu.barcode"), term);
        });
    query.orderByAsc(QStringLiteral("p.name")).orderByAsc(QStringLiteral("pu.id")).limit(limit).offset(offset);
    QList<LabelRow> rows;
    for (const SqlRow &row : query.get())
        rows.append(unitRow(row));
    return rows;
}

// Works in two passes: the first collects the distinct ids so that products and units are each
// read with one query, the second walks the lines in order and builds the rows. Unlike the
// searches, it does not filter on active state or branch, so a line's product gets labels even
// when it is inactive.
QList<LabelRow> forLines(const QList<PurchaseLabelLine> &lines)
{
    QSet<qint64> productIds;
    QSet<qint64> unitIds;
    for (const PurchaseLabelLine &line : lines) {
        if (line.productId > 0)
            productIds.insert(line.productId);
        if (!line.productUnitId.isNull() && line.productUnitId.toLongLong() > 0)
            unitIds.insert(line.productUnitId.toLongLong());
    }
    // Lines without any product id above 0 give no rows, even when they name units.
    if (productIds.isEmpty())
        return {};

    QHash<qint64, LabelRow> products;
    for (const SqlRow &row : productQuery().whereIn(QStringLiteral("p.id"), ids(productIds)).get())
        products.insert(row.toInt(QStringLiteral("id")), productRow(row));
    QHash<qint64, LabelRow> units;
    if (!unitIds.isEmpty()) {
        for (const SqlRow &row : unitQuery().whereIn(QStringLiteral("pu.id"), ids(unitIds)).get())
            units.insert(row.toInt(QStringLiteral("id")), unitRow(row));
    }

    QList<LabelRow> rows;
    QHash<QString, qsizetype> indexOf;
    QHash<QString, int> counts;
    for (const PurchaseLabelLine &line : lines) {
        // Written as a negation so that a quantity that is not a number is skipped along with zero
        // and negative ones.
        if (!(line.quantity > 0))
            continue;
        std::optional<LabelRow> row;
        double amount = 0;
        const qint64 unitId = line.productUnitId.isNull() ? 0 : line.productUnitId.toLongLong();
        // A unit that was not found or has a blank barcode falls through to the product, and a
        // line where neither has a barcode gets no label.
        if (unitId > 0 && units.contains(unitId) && !units.value(unitId).barcode.trimmed().isEmpty()) {
            row = units.value(unitId);
            amount = line.quantity;
        } else if (products.contains(line.productId) && !products.value(line.productId).barcode.trimmed().isEmpty()) {
            row = products.value(line.productId);
            const double factor = num::fromValue(line.unitFactor, 1);
            // The product's label stands for one base piece, so the quantity is multiplied out:
            // 2.5 boxes of 12 give 30 labels. A missing or non-finite factor counts as 1.
            amount = line.quantity * (std::isfinite(factor) && !line.unitFactor.isNull() ? factor : 1);
        }
        if (!row)
            continue;
        // The key's "p-" or "u-" prefix keeps a product and a unit with the same id in separate
        // rows. Rows stay in the order in which their keys first appear.
        auto found = indexOf.constFind(row->key);
        if (found == indexOf.constEnd()) {
            row->packingDate = line.packingDate;
            row->expiryDate = line.expiryDate;
            indexOf.insert(row->key, rows.size());
            counts.insert(row->key, 0);
            rows.append(*row);
        }
        // Each line is rounded up before adding, so two lines of 0.5 give 2 labels, not 1.
        counts[row->key] += labelCount(amount);
    }
    for (LabelRow &row : rows)
        row.qty = counts.value(row.key);
    return rows;
}

} // namespace labelrows
