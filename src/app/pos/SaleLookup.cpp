/*
 * Finds the products the till can sell, by id, by scanned code or by variation parent, and turns
 * their rows into SaleProduct records. productQuery builds the one select that findById and
 * loadProductVariants narrow, and readProducts converts the rows and attaches the offer tiers to
 * the whole batch. findByCode first settles on an id, from a product's own code or from a pack
 * unit's, and then goes through findById, so a scan and a look-up by id obey the same conditions.
 * loadProductUnits starts from a record already read and queries only its pack units.
 */
#include "app/pos/SaleLookup.h"

#include "app/catalog/StockQuantities.h"
#include "app/data/QueryBuilder.h"
#include "app/offers/OfferSql.h"
#include "app/offers/PriceOffer.h"
#include "app/pos/RowText.h"

namespace {

QueryBuilder productQuery()
{
    QueryBuilder query = QueryBuilder::table(QStringLiteral("products as p"));
    // The joins are left joins, so a product without a unit, tax rate or parent still gives a row.
    // Offers are matched on the parent's id when there is one: a variant 12 whose parent is 5
    // takes the offer of product 5, while product 5, with a null parent_id, takes its own.
    query.leftJoin(QStringLiteral("units as u"), QStringLiteral("u.id"), QStringLiteral("="), QStringLiteral("p.unit_id"))
        .leftJoin(QStringLiteral("tax_rates as tr"), QStringLiteral("tr.id"), QStringLiteral("="), QStringLiteral("p.tax_rate_id"))
        .leftJoin(QStringLiteral("products as pp"), QStringLiteral("pp.id"), QStringLiteral("="), QStringLiteral("p.parent_id"))
        .leftJoinSub(offers::activeProductOffersSql(), QStringLiteral("ofr.product_id"), QStringLiteral("="),
                     QStringLiteral("COALESCE(p.parent_id, p.id)"));
    StockSqlOptions stock;
    stock.as = QStringLiteral("stock_quantity");
    // SaleProduct::fromRow reads these columns by their aliases, so an alias can change only
    // together with it. The COALESCE calls turn a missing unit or tax rate into 0, which reads as
    // whole units and no tax.
    QStringList columns{QStringLiteral("p.*"),
                        QStringLiteral("u.short_name AS unit_short_name"),
                        QStringLiteral("u.name AS unit_name"),
                        QStringLiteral("COALESCE(u.is_fraction, 0) AS unit_is_fraction"),
                        QStringLiteral("COALESCE(tr.rate, 0) AS tax_rate"),
                        QStringLiteral("pp.image AS parent_image"),
                        StockQuantities::stockQuantitySql({}, stock)};
    columns.append(offers::OFFER_COLUMNS);
    query.select(columns);
    StockQuantities::joinBranchProducts(query);
    // This condition sits in the shared query, so an inactive product is left out of look-ups by
    // id and of variant lists as well as of scans.
    query.where(QStringLiteral("p.is_active"), 1);
    return query;
}

// Each product of the rows, with its offer's tiers read in one query.
QList<SaleProduct> readProducts(const SqlRows &rows)
{
    QList<SaleProduct> products;
    products.reserve(rows.size());
    for (const SqlRow &row : rows)
        products.append(SaleProduct::fromRow(row));
    // The pointers lead into the elements of `products`, so they are collected only once the list
    // is full. The list must not grow or be copied over until attachOfferTiers has filled in the
    // tiers.
    QList<offers::PriceOffer *> productOffers;
    for (SaleProduct &product : products)
        productOffers.append(&product.offer);
    offers::attachOfferTiers(productOffers);
    return products;
}

// Takes the builder by value and limits it to one row, so the tiers are read for one product at
// most.
std::optional<SaleProduct> firstProduct(QueryBuilder query)
{
    const QList<SaleProduct> products = readProducts(query.limit(1).get());
    if (products.isEmpty())
        return std::nullopt;
    return products.first();
}

// A pack unit row: id, factor, sale_price, wholesale_price and unit_is_fraction.
SaleUnitOption packOption(const SqlRow &row, const QString &unitName)
{
    // Used for a scanned pack and for the unit picker. originalPrice is not set here;
    // loadProductUnits fills it in for its list.
    SaleUnitOption option;
    option.productUnitId = row.toInt("id");
    // A null factor and a stored 0 both become 1, so a pack counts for at least something in base
    // units: 12 stays 12, null gives 1 and 0 gives 1.
    const double factor = row.isNull("factor") ? 1.0 : row.toDouble("factor", 1);
    option.unitFactor = factor == 0 ? 1.0 : factor;
    option.unitName = unitName;
    option.unitPrice = row.toDouble("sale_price");
    option.wholesalePrice = SaleProduct::positivePrice(row, "wholesale_price");
    option.unitIsFraction = row.toInt("unit_is_fraction") == 1;
    return option;
}

} // namespace

std::optional<SaleProduct> SaleLookup::findById(qint64 productId)
{
    return firstProduct(productQuery().where(QStringLiteral("p.id"), productId));
}

std::optional<SaleProduct> SaleLookup::findByCode(const QString &rawCode)
{
    // Spaces around a scanned or typed code are dropped, and a blank code ends the search before
    // any query runs.
    const QString code = rawCode.trimmed();
    if (code.isEmpty())
        return std::nullopt;
    // The code finds an id through the unique barcode and SKU indexes first; the full row,
    // with stock and offers, is read for that one product only.
    for (const char *column : {"barcode", "sku"}) {
        // Barcode is tried before SKU, so when a code is one product's barcode and another's SKU,
        // the barcode wins.
        const SqlRows ids = QueryBuilder::table(QStringLiteral("products"))
                                .select(QStringLiteral("id"))
                                .where(QString::fromLatin1(column), code)
                                .where(QStringLiteral("is_active"), 1)
                                .limit(1)
                                .get();
        // An id found here can still give no product, because findById applies the further
        // conditions of productQuery. The search then goes on to the next column and after that to
        // the pack units.
        if (!ids.isEmpty())
            if (std::optional<SaleProduct> product = findById(ids.first().toInt(QStringLiteral("id"))))
                return product;
    }

    // Pack units are tried last, so a product's own code takes precedence over the same code on a
    // pack. Both the pack and its product have to be active, and the lowest pack id wins when
    // several match.
    const SqlRows packs = QueryBuilder::table(QStringLiteral("product_units as pu"))
                              .join(QStringLiteral("products as p"), QStringLiteral("p.id"), QStringLiteral("="),
                                    QStringLiteral("pu.product_id"))
                              .leftJoin(QStringLiteral("units as un"), QStringLiteral("un.id"), QStringLiteral("="),
                                        QStringLiteral("pu.unit_id"))
                              .select(QStringLiteral("pu.id"), QStringLiteral("pu.product_id"), QStringLiteral("pu.factor"),
                                      QStringLiteral("pu.sale_price"), QStringLiteral("pu.wholesale_price"),
                                      QStringLiteral("un.name AS unit_name"), QStringLiteral("un.short_name AS unit_short_name"),
                                      QStringLiteral("COALESCE(un.is_fraction, 0) AS unit_is_fraction"))
                              .where(QStringLiteral("pu.is_active"), 1)
                              .where(QStringLiteral("p.is_active"), 1)
                              .group([&code](QueryBuilder &group) {
                                  // The group keeps the OR in brackets; without it a SKU match
                                  // would get past the two is_active conditions.
                                  group.where(QStringLiteral("pu.barcode"), code).orWhere(QStringLiteral("pu.sku"), code);
                              })
                              .orderByAsc(QStringLiteral("pu.id"))
                              .limit(1)
                              .get();
    if (packs.isEmpty())
        return std::nullopt;
    const SqlRow &pack = packs.first();
    std::optional<SaleProduct> product = findById(pack.toInt("product_id"));
    if (!product)
        return std::nullopt;
    // With matchedUnit set, unitFactor() and sellsFractions() answer for the pack instead of the
    // product. The short unit name is preferred here, the full name being the fallback.
    product->matchedUnit = packOption(pack, RowText::first({pack.value("unit_short_name"), pack.value("unit_name")}));
    return product;
}

QList<SaleUnitOption> SaleLookup::loadProductUnits(const SaleProduct &product)
{
    // The offer lowers the price of the base unit only. If it brings a sale price of 50 down to
    // 40, the base option has unitPrice 40 and originalPrice 50, and without an offer both are 50.
    const std::optional<offers::PriceOffer> offer = product.offerSnapshot();
    SaleUnitOption base;
    base.unitName = RowText::first({product.unitName, product.unitShortName});
    base.unitPrice = offer ? offers::offerUnitPrice(product.salePrice, *offer) : product.salePrice;
    base.originalPrice = product.salePrice;
    base.wholesalePrice = product.wholesalePrice;
    base.hasOffer = offer.has_value();
    base.unitIsFraction = product.unitIsFraction;
    QList<SaleUnitOption> units{base};
    const SqlRows rows = QueryBuilder::table(QStringLiteral("product_units as pu"))
                             .leftJoin(QStringLiteral("units as un"), QStringLiteral("un.id"), QStringLiteral("="),
                                       QStringLiteral("pu.unit_id"))
                             .select(QStringLiteral("pu.*"), QStringLiteral("un.name AS unit_name"),
                                     QStringLiteral("COALESCE(un.is_fraction, 0) AS unit_is_fraction"))
                             .where(QStringLiteral("pu.product_id"), product.id)
                             .where(QStringLiteral("pu.is_active"), 1)
                             .orderByAsc(QStringLiteral("pu.sort"))
                             .orderByAsc(QStringLiteral("pu.id"))
                             .get();
    for (const SqlRow &row : rows) {
        SaleUnitOption pack = packOption(row, row.text("unit_name"));
        // Packs are listed at their own sale price with no offer applied, so the price before and
        // after is the same.
        pack.originalPrice = pack.unitPrice;
        units.append(pack);
    }
    return units;
}

QList<SaleProduct> SaleLookup::loadProductVariants(qint64 parentId)
{
    QList<SaleProduct> variants =
        readProducts(productQuery().where(QStringLiteral("p.parent_id"), parentId).orderByAsc(QStringLiteral("p.id")).get());
    // Without variants there are no ids to look attributes up for, so the second query is skipped.
    if (variants.isEmpty())
        return variants;

    QVariantList ids;
    for (const SaleProduct &variant : variants)
        ids.append(variant.id);
    // One query reads the attributes of all the variants. The left joins keep a row whose
    // attribute or value record is gone, and the ordering by attribute_id gives every variant its
    // attributes in the same sequence.
    const SqlRows attributes =
        QueryBuilder::table(QStringLiteral("product_variant_attributes as pva"))
            .leftJoin(QStringLiteral("variation_attributes as va"), QStringLiteral("va.id"), QStringLiteral("="),
                      QStringLiteral("pva.attribute_id"))
            .leftJoin(QStringLiteral("variation_attribute_values as vv"), QStringLiteral("vv.id"), QStringLiteral("="),
                      QStringLiteral("pva.attribute_value_id"))
            .select(QStringLiteral("pva.product_id"), QStringLiteral("pva.attribute_id"), QStringLiteral("pva.attribute_value_id"),
                    QStringLiteral("va.name AS attribute_name"), QStringLiteral("vv.value AS value_name"))
            .whereIn(QStringLiteral("pva.product_id"), ids)
            .orderByAsc(QStringLiteral("pva.attribute_id"))
            .orderByAsc(QStringLiteral("pva.id"))
            .get();
    QHash<qint64, QList<VariantAttribute>> byProduct;
    for (const SqlRow &row : attributes)
        byProduct[row.toInt("product_id")].append({row.toInt("attribute_id"), row.toInt("attribute_value_id"),
                                                   row.text("attribute_name"), row.text("value_name")});
    for (SaleProduct &variant : variants) {
        // offerPrice stays empty when no offer applies, which tells such a variant apart from one
        // whose offer leaves the price unchanged.
        if (const std::optional<offers::PriceOffer> offer = variant.offerSnapshot())
            variant.offerPrice = offers::offerUnitPrice(variant.salePrice, *offer);
        // value() gives an empty list for a variant without attribute rows and adds no entry to
        // the hash.
        variant.attributes = byProduct.value(variant.id);
    }
    return variants;
}
