#include "app/pos/SaleLookup.h"

#include "app/catalog/StockQuantities.h"
#include "app/core/Numbers.h"
#include "app/data/QueryBuilder.h"
#include "app/offers/OfferSql.h"
#include "app/offers/PriceOffer.h"
#include "app/pos/RowText.h"

namespace {

QueryBuilder productQuery()
{
    QueryBuilder query = QueryBuilder::table(QStringLiteral("products as p"));
    query.leftJoin(QStringLiteral("units as u"), QStringLiteral("u.id"), QStringLiteral("="), QStringLiteral("p.unit_id"))
        .leftJoin(QStringLiteral("tax_rates as tr"), QStringLiteral("tr.id"), QStringLiteral("="), QStringLiteral("p.tax_rate_id"))
        .leftJoin(QStringLiteral("products as pp"), QStringLiteral("pp.id"), QStringLiteral("="), QStringLiteral("p.parent_id"))
        .leftJoinSub(offers::activeProductOffersSql(), QStringLiteral("ofr.product_id"), QStringLiteral("="),
                     QStringLiteral("COALESCE(p.parent_id, p.id)"));
    StockSqlOptions stock;
    stock.as = QStringLiteral("stock_quantity");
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
    query.where(QStringLiteral("p.is_active"), 1);
    return query;
}

std::optional<QVariantMap> firstProduct(QueryBuilder query)
{
    const SqlRows rows = query.limit(1).get();
    if (rows.isEmpty())
        return std::nullopt;
    QVariantMap product = rows.first().toMap();
    offers::attachOfferTiers(product);
    return product;
}

} // namespace

std::optional<QVariantMap> SaleLookup::findById(qint64 productId)
{
    return firstProduct(productQuery().where(QStringLiteral("p.id"), productId));
}

std::optional<QVariantMap> SaleLookup::findByCode(const QString &rawCode)
{
    const QString code = rawCode.trimmed();
    if (code.isEmpty())
        return std::nullopt;
    // The code finds an id through the unique barcode and SKU indexes first; the full row,
    // with stock and offers, is read for that one product only.
    for (const char *column : {"barcode", "sku"}) {
        const SqlRows ids = QueryBuilder::table(QStringLiteral("products"))
                                .select(QStringLiteral("id"))
                                .where(QString::fromLatin1(column), code)
                                .where(QStringLiteral("is_active"), 1)
                                .limit(1)
                                .get();
        if (!ids.isEmpty())
            if (std::optional<QVariantMap> product = findById(ids.first().toInt(QStringLiteral("id"))))
                return product;
    }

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
                                  group.where(QStringLiteral("pu.barcode"), code).orWhere(QStringLiteral("pu.sku"), code);
                              })
                              .orderByAsc(QStringLiteral("pu.id"))
                              .limit(1)
                              .get();
    if (packs.isEmpty())
        return std::nullopt;
    const SqlRow &pack = packs.first();
    std::optional<QVariantMap> product = findById(pack.toInt("product_id"));
    if (!product)
        return std::nullopt;
    const double factor = pack.isNull("factor") ? 1.0 : pack.toDouble("factor", 1);
    product->insert(QStringLiteral("matched_unit"),
                    QVariantMap{{"product_unit_id", pack.toInt("id")},
                                {"unit_factor", factor == 0 ? 1.0 : factor},
                                {"unit_price", pack.toDouble("sale_price")},
                                {"wholesale_price", pack.value("wholesale_price")},
                                {"unit_name", RowText::first({pack.value("unit_short_name"), pack.value("unit_name")})},
                                {"unit_is_fraction", pack.toInt("unit_is_fraction") == 1 ? 1 : 0}});
    return product;
}

QList<QVariantMap> SaleLookup::loadProductUnits(const QVariantMap &product)
{
    const double salePrice = num::fromValue(product.value("sale_price"));
    const std::optional<offers::PriceOffer> offer = offers::offerSnapshot(product);
    QList<QVariantMap> units;
    units.append({{"product_unit_id", QVariant()},
                  {"unit_factor", 1.0},
                  {"unit_name", RowText::first({product.value("unit_name"), product.value("unit_short_name")})},
                  {"unit_price", offer ? offers::offerUnitPrice(salePrice, *offer) : salePrice},
                  {"original_price", salePrice},
                  {"wholesale_price", product.value("wholesale_price")},
                  {"has_offer", offer ? 1 : 0},
                  {"unit_is_fraction", num::fromValue(product.value("unit_is_fraction")) == 1 ? 1 : 0}});
    const SqlRows rows = QueryBuilder::table(QStringLiteral("product_units as pu"))
                             .leftJoin(QStringLiteral("units as un"), QStringLiteral("un.id"), QStringLiteral("="),
                                       QStringLiteral("pu.unit_id"))
                             .select(QStringLiteral("pu.*"), QStringLiteral("un.name AS unit_name"),
                                     QStringLiteral("COALESCE(un.is_fraction, 0) AS unit_is_fraction"))
                             .where(QStringLiteral("pu.product_id"), product.value("id"))
                             .where(QStringLiteral("pu.is_active"), 1)
                             .orderByAsc(QStringLiteral("pu.sort"))
                             .orderByAsc(QStringLiteral("pu.id"))
                             .get();
    for (const SqlRow &row : rows) {
        const double factor = row.isNull("factor") ? 1.0 : row.toDouble("factor", 1);
        units.append({{"product_unit_id", row.toInt("id")},
                      {"unit_factor", factor == 0 ? 1.0 : factor},
                      {"unit_name", row.text("unit_name")},
                      {"unit_price", row.toDouble("sale_price")},
                      {"original_price", row.toDouble("sale_price")},
                      {"wholesale_price", row.value("wholesale_price")},
                      {"has_offer", 0},
                      {"unit_is_fraction", row.toInt("unit_is_fraction") == 1 ? 1 : 0}});
    }
    return units;
}

QList<QVariantMap> SaleLookup::loadProductVariants(qint64 parentId)
{
    QList<QVariantMap> variants;
    for (const SqlRow &row : productQuery().where(QStringLiteral("p.parent_id"), parentId).orderByAsc(QStringLiteral("p.id")).get())
        variants.append(row.toMap());
    offers::attachOfferTiers(variants);
    if (variants.isEmpty())
        return variants;

    QVariantList ids;
    for (const QVariantMap &variant : variants)
        ids.append(variant.value("id"));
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
    QHash<qint64, QVariantList> byProduct;
    for (const SqlRow &row : attributes)
        byProduct[row.toInt("product_id")].append(QVariantMap{{"attribute_id", row.value("attribute_id")},
                                                               {"attribute_value_id", row.value("attribute_value_id")},
                                                               {"attribute_name", row.value("attribute_name")},
                                                               {"value_name", row.value("value_name")}});
    for (QVariantMap &variant : variants) {
        if (const std::optional<offers::PriceOffer> offer = offers::offerSnapshot(variant))
            variant.insert("offer_price", offers::offerUnitPrice(num::fromValue(variant.value("sale_price")), *offer));
        variant.insert("attributes", byProduct.value(variant.value("id").toLongLong()));
    }
    return variants;
}
