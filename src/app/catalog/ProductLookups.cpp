/*
 * Builds the product queries behind search boxes and code scans and shapes their rows for the
 * caller. Shared builders fix the columns and filters of purchasable, returnable and stock
 * movement products, and small helpers add the text or code condition. Purchasable and returnable
 * rows then pass through withUnits, which adds the pack units with a second query. Code look-ups
 * for returns and price checks try the product's own codes first and a pack unit's code after
 * that. Ids go through idOf, where 0 means there is no usable id.
 */
#include "app/catalog/ProductLookups.h"

#include "app/catalog/FifoCosting.h"
#include "app/catalog/StockQuantities.h"
#include "app/data/DbDriver.h"
#include "app/data/QueryBuilder.h"
#include "app/data/SqlNames.h"
#include "app/offers/OfferSql.h"

#include <QSet>

namespace {

// The column names in the queries below are written with the alias p, so it cannot be changed here
// alone.
const QString kProducts = QStringLiteral("products as p");

// name, sku or barcode contains the text (one group); nothing for an empty text.
void matchNameOrCode(QueryBuilder &query, const QString &text)
{
    if (text.isEmpty())
        return;
    // The group keeps the three OR conditions together; without it, a match on sku or barcode
    // would get round the other filters, such as p.is_active.
    query.group([&](QueryBuilder &group) {
        group.like(QStringLiteral("p.name"), text).orLike(QStringLiteral("p.sku"), text).orLike(QStringLiteral("p.barcode"), text);
    });
}

// barcode = code OR sku = code on the given alias, as the flags allow (NOCASE columns).
void matchCode(QueryBuilder &query, const QString &alias, const QString &code, LookupCodeColumns columns)
{
    // The group joins the query by its first condition's type: that one is always AND.
    query.group([&](QueryBuilder &group) {
        // With both flags set this gives (barcode = code OR sku = code), with one flag only that
        // column. findProductByCode returns early when neither is set, so it does not end up with
        // an empty group.
        if (columns.barcode)
            group.where(alias + QStringLiteral(".barcode"), code);
        if (columns.sku && columns.barcode)
            group.orWhere(alias + QStringLiteral(".sku"), code);
        else if (columns.sku)
            group.where(alias + QStringLiteral(".sku"), code);
    });
}

// The full name wins and the short one is used only when it is empty. findProductByCode names its
// matched unit the other way round.
QString unitNameOf(const SqlRow &row, const QString &name, const QString &shortName)
{
    const QString full = row.text(name);
    if (!full.isEmpty())
        return full;
    return row.text(shortName);
}

std::optional<SqlRow> firstRow(const SqlRows &rows)
{
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

// Anything below 1 becomes 0, which callers take as no id, and a fraction is cut off: 7.9 gives 7
// and 0.5 gives 0.
qint64 idOf(const QVariant &id)
{
    const double value = FifoCosting::finiteOr(id, 0);
    return value >= 1 ? qint64(value) : 0;
}

// Active, stock-kept, not a combo, available in the active branch.
QueryBuilder purchasableQuery(bool scoped)
{
    // The filters named above apply only when `scoped` is true. Without it the same columns come
    // back for products that are switched off, not stock-kept, combos or outside the active
    // branch, which findPurchasableProductsByIds relies on.
    QueryBuilder query = QueryBuilder::table(kProducts);
    // A left join, so a product without a unit is still listed. withUnits reads the unit_* aliases
    // and cost_price by these names.
    query.leftJoin(QStringLiteral("units as u"), QStringLiteral("u.id"), QStringLiteral("="), QStringLiteral("p.unit_id"))
        .select(QStringLiteral("p.id"), ProductLookups::productDisplayNameSql() + QStringLiteral(" AS name"),
                QStringLiteral("p.sku"), QStringLiteral("p.barcode"), QStringLiteral("p.cost_price"),
                QStringLiteral("p.sale_price"), QStringLiteral("p.tax_rate_id"), QStringLiteral("p.allow_expiry"),
                QStringLiteral("p.expire_after_value"), QStringLiteral("p.expire_after_type"),
                QStringLiteral("u.name AS unit_name"), QStringLiteral("u.short_name AS unit_short_name"),
                QStringLiteral("u.is_fraction AS unit_is_fraction"));
    if (scoped) {
        StockQuantities::joinBranchProducts(query);
        query.where(QStringLiteral("p.is_active"), 1)
            .where(QStringLiteral("p.allow_stock"), 1)
            .where(QStringLiteral("p.product_type"), QStringLiteral("!="), QStringLiteral("combo"));
    }
    return query;
}

// Active, any kind but a variation, available in the active branch.
QueryBuilder returnableQuery()
{
    // Unlike the purchasable query this lets combos and products without stock keeping through. It
    // selects sale_price but not cost_price, so its rows must go to withUnits with `purchase`
    // false.
    QueryBuilder query = QueryBuilder::table(kProducts);
    query.leftJoin(QStringLiteral("units as u"), QStringLiteral("u.id"), QStringLiteral("="), QStringLiteral("p.unit_id"))
        .leftJoin(QStringLiteral("tax_rates as tr"), QStringLiteral("tr.id"), QStringLiteral("="), QStringLiteral("p.tax_rate_id"))
        .select(QStringLiteral("p.id"), ProductLookups::productDisplayNameSql() + QStringLiteral(" AS name"),
                QStringLiteral("p.sku"), QStringLiteral("p.barcode"), QStringLiteral("p.sale_price"),
                QStringLiteral("p.tax_rate_id"), QStringLiteral("p.product_type"), QStringLiteral("p.allow_stock"),
                QStringLiteral("tr.rate AS tax_rate"), QStringLiteral("u.name AS unit_name"),
                QStringLiteral("u.short_name AS unit_short_name"), QStringLiteral("u.is_fraction AS unit_is_fraction"));
    StockQuantities::joinBranchProducts(query);
    query.where(QStringLiteral("p.is_active"), 1)
        .where(QStringLiteral("p.product_type"), QStringLiteral("!="), QStringLiteral("variation"));
    return query;
}

} // namespace

QString ProductLookups::trimSearch(const QVariant &text)
{
    return text.isNull() || !text.isValid() ? QString() : text.toString().trimmed();
}

QString ProductLookups::productDisplayNameSql(const QString &alias)
{
    // The alias is pasted into the SQL text and cannot be bound as a value, so it has to pass this
    // check before it is used.
    sqlnames::requireIdentifier(alias);
    // NULLIF turns an empty code into NULL so that COALESCE moves on to the next one. With name
    // Tea, an empty barcode and SKU T1 the result is "Tea - T1"; with both codes empty it is NULL,
    // and the CASE below falls back to the bare name.
    const QString code = QStringLiteral("COALESCE(NULLIF(%1.barcode, ''), NULLIF(%1.sku, ''))").arg(alias);
    // MySQL by default reads || as a logical OR, so the text is joined with CONCAT there.
    if (dbDialect() == SqlDialect::Mysql)
        return QStringLiteral("(CASE WHEN %2 IS NULL THEN %1.name ELSE CONCAT(%1.name, ' - ', %2) END)").arg(alias, code);
    return QStringLiteral("(CASE WHEN %2 IS NULL THEN %1.name ELSE %1.name || ' - ' || %2 END)").arg(alias, code);
}

SqlRows ProductLookups::searchProductNames(const QVariant &text)
{
    const QString search = trimSearch(text);
    QueryBuilder query = QueryBuilder::table(kProducts);
    query.select(QStringLiteral("p.id"), QStringLiteral("p.name"));
    StockQuantities::joinBranchProducts(query);
    query.where(QStringLiteral("p.is_active"), 1);
    // An empty search adds no condition and lists the first LOOKUP_LIMIT products by name.
    if (!search.isEmpty())
        query.like(QStringLiteral("p.name"), search);
    return query.orderByAsc(QStringLiteral("p.name")).limit(LOOKUP_LIMIT).get();
}

SqlRows ProductLookups::searchParentProducts(const QVariant &text)
{
    // There is no branch join here, so products of other branches are listed too. The null value
    // for p.parent_id asks for rows without a parent, which keeps variants out.
    QueryBuilder query = QueryBuilder::table(kProducts);
    query.select(QStringLiteral("p.id"), QStringLiteral("p.name"), QStringLiteral("p.sku"), QStringLiteral("p.barcode"),
                 QStringLiteral("p.product_type"))
        .where(QStringLiteral("p.is_active"), 1)
        .where(QStringLiteral("p.parent_id"), QVariant());
    matchNameOrCode(query, trimSearch(text));
    return query.orderByAsc(QStringLiteral("p.name")).limit(LOOKUP_LIMIT).get();
}

std::optional<SqlRow> ProductLookups::findProductSummary(const QVariant &id)
{
    // An unusable id returns before any query is run. The look-up itself filters by id alone, so a
    // product that is switched off or belongs to another branch is still found.
    if (!idOf(id))
        return std::nullopt;
    return firstRow(QueryBuilder::table(kProducts)
                        .select(QStringLiteral("p.id"), QStringLiteral("p.name"), QStringLiteral("p.sku"),
                                QStringLiteral("p.barcode"), QStringLiteral("p.product_type"))
                        .where(QStringLiteral("p.id"), idOf(id))
                        .first());
}

std::optional<SqlRow> ProductLookups::findPackUnitHolder(const QVariant &code)
{
    const QString trimmed = trimSearch(code);
    if (trimmed.isEmpty())
        return std::nullopt;
    // Neither the pack unit nor its product is filtered by is_active or branch, so a code held by
    // a switched-off unit is reported as well.
    QueryBuilder query = QueryBuilder::table(QStringLiteral("product_units as pu"));
    query.join(kProducts, QStringLiteral("p.id"), QStringLiteral("="), QStringLiteral("pu.product_id"))
        .leftJoin(QStringLiteral("units as un"), QStringLiteral("un.id"), QStringLiteral("="), QStringLiteral("pu.unit_id"))
        .select(QStringLiteral("pu.product_id"), QStringLiteral("p.name AS product_name"), QStringLiteral("pu.factor"),
                QStringLiteral("COALESCE(NULLIF(un.name, ''), NULLIF(un.short_name, ''), '') AS unit_name"));
    matchCode(query, QStringLiteral("pu"), trimmed, {});
    // Ordering by id makes the answer stable when several pack units carry the code: the lowest id
    // wins.
    return firstRow(query.orderByAsc(QStringLiteral("pu.id")).first());
}

namespace {

// Shared by the search and the look-up by id, so both return the same columns. Filters are left to
// the caller: the search adds the branch and is_active, the look-up by id only the id.
QueryBuilder movementProductQuery()
{
    QueryBuilder query = QueryBuilder::table(kProducts);
    query.select(QStringLiteral("p.id"), QStringLiteral("p.name"), QStringLiteral("p.allow_expiry"),
                 QStringLiteral("p.expire_after_value"), QStringLiteral("p.expire_after_type"));
    return query;
}

} // namespace

SqlRows ProductLookups::searchMovementProducts(const QVariant &text)
{
    const QString search = trimSearch(text);
    QueryBuilder query = movementProductQuery();
    StockQuantities::joinBranchProducts(query);
    query.where(QStringLiteral("p.is_active"), 1);
    if (!search.isEmpty())
        query.like(QStringLiteral("p.name"), search);
    return query.orderByAsc(QStringLiteral("p.name")).limit(LOOKUP_LIMIT).get();
}

std::optional<SqlRow> ProductLookups::findMovementProduct(const QVariant &id)
{
    if (!idOf(id))
        return std::nullopt;
    return firstRow(movementProductQuery().where(QStringLiteral("p.id"), idOf(id)).first());
}

// Turns product rows into LookupProducts with their units. One query fetches the pack units of all
// the rows together, and they are then sorted to their products in memory, so the number of
// queries does not grow with the number of rows. The order of the incoming rows is kept.
QList<LookupProduct> ProductLookups::withUnits(const SqlRows &rows, bool purchase)
{
    QList<LookupProduct> products;
    // Returning here also keeps an empty id list from reaching whereIn.
    if (rows.isEmpty())
        return products;
    QVariantList ids;
    for (const SqlRow &row : rows)
        ids.append(row.value(QStringLiteral("id")));
    // The same column name is read from the product row and from product_units, so the rows passed
    // in must have selected it.
    const QString price = purchase ? QStringLiteral("cost_price") : QStringLiteral("sale_price");
    // Only active pack units are taken. The id as second sort key keeps their order fixed where
    // `sort` is equal.
    const SqlRows packs = QueryBuilder::table(QStringLiteral("product_units as pu"))
                              .leftJoin(QStringLiteral("units as un"), QStringLiteral("un.id"), QStringLiteral("="),
                                        QStringLiteral("pu.unit_id"))
                              .select(QStringLiteral("pu.id"), QStringLiteral("pu.product_id"), QStringLiteral("pu.factor"),
                                      QStringLiteral("pu.") + price + QStringLiteral(" AS price"),
                                      QStringLiteral("un.name AS unit_name"), QStringLiteral("un.short_name AS unit_short_name"),
                                      QStringLiteral("un.is_fraction AS unit_is_fraction"))
                              .whereIn(QStringLiteral("pu.product_id"), ids)
                              .where(QStringLiteral("pu.is_active"), 1)
                              .orderByAsc(QStringLiteral("pu.sort"))
                              .orderByAsc(QStringLiteral("pu.id"))
                              .get();
    QMap<qint64, QList<LookupUnit>> packsOf;
    for (const SqlRow &pack : packs) {
        // A factor that is not a finite number counts as 1, and such a price as 0; a missing pack
        // price is not worked out from the product's price.
        double factor = FifoCosting::finiteOr(pack.value(QStringLiteral("factor")), 1);
        packsOf[pack.toInt(QStringLiteral("product_id"))].append(
            {pack.toInt(QStringLiteral("id")), factor, FifoCosting::finiteOr(pack.value(QStringLiteral("price")), 0),
             unitNameOf(pack, QStringLiteral("unit_name"), QStringLiteral("unit_short_name")),
             pack.toInt(QStringLiteral("unit_is_fraction")) == 1 ? 1 : 0});
    }
    for (const SqlRow &row : rows) {
        LookupProduct product;
        product.row = row;
        // The product's own unit always comes first, with id 0 and factor 1, and the pack units
        // follow. A product at 2.5 with a pack of 12 at 28 and id 7 gets the units (0, 1, 2.5) and
        // (7, 12, 28).
        product.units.append({0, 1, FifoCosting::finiteOr(row.value(price), 0),
                              unitNameOf(row, QStringLiteral("unit_name"), QStringLiteral("unit_short_name")),
                              row.toInt(QStringLiteral("unit_is_fraction")) == 1 ? 1 : 0});
        // For a product without pack units value() gives an empty list, so its own unit stays the
        // only one.
        product.units.append(packsOf.value(row.toInt(QStringLiteral("id"))));
        products.append(std::move(product));
    }
    return products;
}

QList<LookupProduct> ProductLookups::searchPurchasableProducts(const QVariant &text)
{
    // The scoped query limits the choice to what can be bought now, while the look-up by ids below
    // deliberately leaves those filters out.
    QueryBuilder query = purchasableQuery(true);
    matchNameOrCode(query, trimSearch(text));
    return withUnits(query.orderByAsc(QStringLiteral("p.name")).limit(LOOKUP_LIMIT).get(), true);
}

QMap<qint64, LookupProduct> ProductLookups::findPurchasableProductsByIds(const QVariantList &ids)
{
    QVariantList distinct;
    QSet<qint64> seen;
    // Unusable ids are dropped and repeated ones asked for once: 5, 0, 5, 8 becomes 5, 8.
    for (const QVariant &id : ids) {
        const qint64 value = idOf(id);
        if (value && !seen.contains(value)) {
            seen.insert(value);
            distinct.append(value);
        }
    }
    // An id without a product row has no entry in the map, so callers must allow for a missing
    // key.
    QMap<qint64, LookupProduct> byId;
    if (distinct.isEmpty())
        return byId;
    for (LookupProduct &product :
         withUnits(purchasableQuery(false).whereIn(QStringLiteral("p.id"), distinct).get(), true))
        byId.insert(product.row.toInt(QStringLiteral("id")), std::move(product));
    return byId;
}

std::optional<LookupProduct> ProductLookups::findPurchasableProductByCode(const QVariant &code)
{
    const QString trimmed = trimSearch(code);
    if (trimmed.isEmpty())
        return std::nullopt;
    QueryBuilder query = purchasableQuery(true);
    // Only the product's own codes are compared. There is no second try through a pack unit as in
    // findReturnableProductByCode; findPackUnitHolder can tell which product such a code belongs
    // to.
    matchCode(query, QStringLiteral("p"), trimmed, {});
    const QList<LookupProduct> found = withUnits(query.first(), true);
    return found.isEmpty() ? std::nullopt : std::optional(found.first());
}

std::optional<LookupProduct> ProductLookups::findPurchasableProduct(const QVariant &id)
{
    if (!idOf(id))
        return std::nullopt;
    // Scoped, so unlike findPurchasableProductsByIds this finds nothing for a product that is
    // switched off, a combo or not stock-kept.
    const QList<LookupProduct> found =
        withUnits(purchasableQuery(true).where(QStringLiteral("p.id"), idOf(id)).first(), true);
    return found.isEmpty() ? std::nullopt : std::optional(found.first());
}

QList<LookupProduct> ProductLookups::searchReturnableProducts(const QVariant &text)
{
    QueryBuilder query = returnableQuery();
    matchNameOrCode(query, trimSearch(text));
    // `purchase` is false, so the units carry sale prices.
    return withUnits(query.orderByAsc(QStringLiteral("p.name")).limit(LOOKUP_LIMIT).get(), false);
}

namespace {

// The first active pack unit of an active product whose barcode or SKU is the code.
std::optional<SqlRow> packByCode(const QString &code, LookupCodeColumns columns)
{
    // The branch is not checked here. Both callers load the product again through their own query,
    // which applies the branch and their other filters.
    QueryBuilder query = QueryBuilder::table(QStringLiteral("product_units as pu"));
    query.join(QStringLiteral("products as p"), QStringLiteral("p.id"), QStringLiteral("="), QStringLiteral("pu.product_id"))
        .leftJoin(QStringLiteral("units as un"), QStringLiteral("un.id"), QStringLiteral("="), QStringLiteral("pu.unit_id"))
        .select(QStringLiteral("pu.id"), QStringLiteral("pu.product_id"), QStringLiteral("pu.factor"),
                QStringLiteral("pu.sale_price"), QStringLiteral("un.name AS unit_name"),
                QStringLiteral("un.short_name AS unit_short_name"))
        .where(QStringLiteral("pu.is_active"), 1)
        .where(QStringLiteral("p.is_active"), 1);
    matchCode(query, QStringLiteral("pu"), code, columns);
    return firstRow(query.orderByAsc(QStringLiteral("pu.id")).first());
}

} // namespace

std::optional<LookupProduct> ProductLookups::findReturnableProductByCode(const QVariant &code)
{
    const QString trimmed = trimSearch(code);
    if (trimmed.isEmpty())
        return std::nullopt;
    // The product's own code is tried first, so it wins when a pack unit of another product
    // carries the same code.
    QueryBuilder byOwnCode = returnableQuery();
    matchCode(byOwnCode, QStringLiteral("p"), trimmed, {});
    QList<LookupProduct> found = withUnits(byOwnCode.first(), false);
    if (!found.isEmpty())
        return found.first();
    const std::optional<SqlRow> pack = packByCode(trimmed, {});
    if (!pack)
        return std::nullopt;
    // Goes through returnableQuery again so that a pack unit's product meets the same rules as one
    // found directly. If it does not, the result is empty and no other pack unit is tried.
    found = withUnits(returnableQuery().where(QStringLiteral("p.id"), pack->value(QStringLiteral("product_id"))).first(),
                      false);
    if (found.isEmpty())
        return std::nullopt;
    // Names the pack unit that was scanned. Its id is also among the product's units, since
    // packByCode and withUnits both take active pack units only. When the product's own code
    // matched, the field is left as it was.
    found.first().matchedUnitValue = pack->toInt(QStringLiteral("id"));
    return found.first();
}

std::optional<CheckedMap> ProductLookups::findProductByCode(const QVariant &code, LookupCodeColumns columns)
{
    const QString trimmed = trimSearch(code);
    if (trimmed.isEmpty() || (!columns.barcode && !columns.sku))
        return std::nullopt;

    // Builds a fresh query per call, because the look-up by own code and the one through a pack
    // unit each add their own condition to the same columns and filters.
    auto priceCheckQuery = [] {
        QueryBuilder query = QueryBuilder::table(kProducts);
        // The left joins keep a product that has no category, brand, unit, tax rate, parent or
        // offer. Offers are joined on the parent where there is one: a variant 12 of product 5
        // gets the offer of product 5, and a product without a parent gets its own.
        query.leftJoin(QStringLiteral("categories as c"), QStringLiteral("c.id"), QStringLiteral("="), QStringLiteral("p.category_id"))
            .leftJoin(QStringLiteral("brands as b"), QStringLiteral("b.id"), QStringLiteral("="), QStringLiteral("p.brand_id"))
            .leftJoin(QStringLiteral("units as u"), QStringLiteral("u.id"), QStringLiteral("="), QStringLiteral("p.unit_id"))
            .leftJoin(QStringLiteral("tax_rates as tr"), QStringLiteral("tr.id"), QStringLiteral("="), QStringLiteral("p.tax_rate_id"))
            .leftJoin(QStringLiteral("products as pp"), QStringLiteral("pp.id"), QStringLiteral("="), QStringLiteral("p.parent_id"))
            .leftJoinSub(offers::activeProductOffersSql(), QStringLiteral("ofr.product_id"), QStringLiteral("="),
                         QStringLiteral("COALESCE(p.parent_id, p.id)"));
        // p.* brings in the product's own name and image, so the joined names and the parent's
        // image need aliases of their own to stay apart from them.
        QStringList selectList{QStringLiteral("p.*"),
                            QStringLiteral("c.name AS category_name"),
                            QStringLiteral("b.name AS brand_name"),
                            QStringLiteral("u.short_name AS unit_short_name"),
                            QStringLiteral("u.name AS unit_name"),
                            QStringLiteral("tr.name AS tax_rate_name"),
                            QStringLiteral("tr.rate AS tax_rate_value"),
                            QStringLiteral("pp.image AS parent_image"),
                            StockQuantities::stockQuantityColumn({})};
        selectList.append(offers::OFFER_COLUMNS);
        query.select(selectList);
        StockQuantities::joinBranchProducts(query);
        query.where(QStringLiteral("p.is_active"), 1);
        return query;
    };

    QueryBuilder byOwnCode = priceCheckQuery();
    matchCode(byOwnCode, QStringLiteral("p"), trimmed, columns);
    if (const std::optional<SqlRow> row = firstRow(byOwnCode.first())) {
        // The row is copied to a plain map so that the offer tiers can be added, then wrapped as a
        // CheckedMap again together with its statement. `matched_unit` is not set on this path.
        QVariantMap product = row->toMap();
        offers::attachOfferTiers(product);
        return CheckedMap(std::move(product), row->statement());
    }
    const std::optional<SqlRow> pack = packByCode(trimmed, columns);
    if (!pack)
        return std::nullopt;
    // The same query again, now by id: a pack unit whose product is not available in the active
    // branch gives no result.
    const std::optional<SqlRow> row =
        firstRow(priceCheckQuery().where(QStringLiteral("p.id"), pack->value(QStringLiteral("product_id"))).first());
    if (!row)
        return std::nullopt;
    QVariantMap product = row->toMap();
    offers::attachOfferTiers(product);
    const double factor = FifoCosting::finiteOr(pack->value(QStringLiteral("factor")), 1);
    // The short name is preferred here, the full one used only when it is empty.
    QString unitName = pack->text(QStringLiteral("unit_short_name"));
    if (unitName.isEmpty())
        unitName = pack->text(QStringLiteral("unit_name"));
    // Added beside the product's own columns, which keep their values: sale_price is still that of
    // the single unit, while unit_price is the pack's own, such as 28 for a unit_factor of 12. A
    // pack price that is not a finite number is given as 0.
    product.insert(QStringLiteral("matched_unit"),
                   QVariantMap{{QStringLiteral("product_unit_id"), pack->toInt(QStringLiteral("id"))},
                               {QStringLiteral("unit_factor"), factor},
                               {QStringLiteral("unit_price"), FifoCosting::finiteOr(pack->value(QStringLiteral("sale_price")), 0)},
                               {QStringLiteral("unit_name"), unitName}});
    return CheckedMap(std::move(product), row->statement());
}
