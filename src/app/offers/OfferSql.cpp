/*
 * Builds SQL fragments that tell which offers hold for a product at a given time and branch, and
 * loads the tiers of tiered offers. Both fragment builders fix the time and branch first, then let
 * validInBranch add the same conditions for each alias they use. Text and bound values grow side
 * by side, so a value must be appended in the order its placeholder appears. The attachOfferTiers
 * overloads run afterwards on rows or offers already read, gathering the tiered ones so that
 * loadOfferTiers needs a single query.
 */
#include "app/offers/OfferSql.h"

#include "app/core/AppError.h"
#include "app/core/Clock.h"
#include "app/core/Numbers.h"
#include "app/offers/OfferKinds.h"

#include <QRegularExpression>

namespace offers {

namespace {

QString effectiveNow(const QString &now)
{
    return now.isEmpty() ? stamp::nowLocal() : now;
}

// Conditions on the offers row `alias` for validity at now and the branch rule; the values
// are appended in text order.
QString validInBranch(const QString &alias, const QString &now, const std::optional<qint64> &branch,
                      SqlValues &values)
{
    // Dates are compared as text, which gives time order only because the format runs from year
    // down to second with fixed widths. Both ends are inclusive, and null or empty text leaves
    // that side open.
    QString sql = QStringLiteral("%1.is_active = 1"
                                 " AND (%1.starts_at IS NULL OR %1.starts_at = '' OR %1.starts_at <= ?)"
                                 " AND (%1.ends_at IS NULL OR %1.ends_at = '' OR %1.ends_at >= ?)")
                      .arg(alias);
    values << now << now;
    // An offer without offer_branches rows holds in every branch; with rows, the branch must be
    // among them. Without a branch value the rule is left out and no third value is bound.
    if (branch) {
        sql += QStringLiteral(" AND (NOT EXISTS (SELECT 1 FROM offer_branches %1b WHERE %1b.offer_id = %1.id)"
                              " OR EXISTS (SELECT 1 FROM offer_branches %1c WHERE %1c.offer_id = %1.id"
                              " AND %1c.branch_id = ?))")
                   .arg(alias);
        values << *branch;
    }
    return sql;
}

// The stored type names that count as price offers, current and old.
QString priceTypeList()
{
    QStringList names;
    for (const OfferTypeInfo &info : offerTypeInfos()) {
        if (info.level == OfferLevel::Price)
            names << info.type;
    }
    // SQL compares the stored text as it is, without normalizeOfferType, so the old names of the
    // price kinds must be listed too.
    names << QStringLiteral("percentage") << QStringLiteral("amount") << QStringLiteral("fixed");
    // The names come from constants, so they go in as quoted literals and add nothing to the bound
    // values.
    for (QString &name : names)
        name = QLatin1Char('\'') + name + QLatin1Char('\'');
    return names.join(QStringLiteral(", "));
}

void checkProductExpression(const QString &expression)
{
    // The expression is pasted into the SQL text, where it cannot be bound. COALESCE(p.parent_id,
    // p.id) passes, while a quote, semicolon or comparison sign throws.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.,() ]*$"));
    if (!pattern.match(expression).hasMatch())
        throw AppError(QStringLiteral("Invalid product expression: %1").arg(expression), QStringLiteral("INVALID_NAME"));
}

} // namespace

SqlStatement activeProductOffersSql(const QString &now, const OfferBranch &branch)
{
    // One table in the derived table's FROM lets SQLite flatten it into the caller's LEFT
    // JOIN, so only the caller's products are looked at (through idx_product_offers_product)
    // instead of every assignment of every offer.
    const QString at = effectiveNow(now);
    SqlStatement piece;
    QString sql = QStringLiteral("(SELECT po.product_id AS product_id, po.offer_id AS offer_id");
    const QList<QPair<const char *, const char *>> columns{{"name", "offer_name"},
                                                           {"offer_type", "offer_type"},
                                                           {"value", "offer_value"},
                                                           {"max_discount", "offer_max_discount"},
                                                           {"min_quantity", "offer_min_quantity"}};
    for (const auto &[column, name] : columns)
        sql += QStringLiteral(", (SELECT ox.%1 FROM offers ox WHERE ox.id = po.offer_id) AS %2")
                   .arg(QLatin1String(column), QLatin1String(name));
    const QString types = priceTypeList();
    // Resolved once, so the outer and the inner condition judge the same branch.
    const std::optional<qint64> branchId = branch.resolve();
    sql += QStringLiteral(" FROM product_offers po WHERE EXISTS (SELECT 1 FROM offers o WHERE o.id = po.offer_id"
                          " AND o.offer_type IN (%1) AND ")
               .arg(types);
    sql += validInBranch(QStringLiteral("o"), at, branchId, piece.values);
    // The newest valid price offer of the product wins.
    sql += QStringLiteral(") AND NOT EXISTS (SELECT 1 FROM product_offers pn JOIN offers n ON n.id = pn.offer_id"
                          " WHERE pn.product_id = po.product_id AND pn.offer_id > po.offer_id"
                          " AND n.offer_type IN (%1) AND ")
               .arg(types);
    // The rival must be valid too: with offers 5 and 8 on a product, an expired 8 does not
    // displace 5. These values follow the first set, making four in all, or six with a branch.
    sql += validInBranch(QStringLiteral("n"), at, branchId, piece.values);
    sql += QStringLiteral(")) AS ofr");
    piece.sql = sql;
    return piece;
}

SqlStatement hasAnyOfferSql(const QString &now, const OfferBranch &branch, const QString &productExpression)
{
    checkProductExpression(productExpression);
    const QString at = effectiveNow(now);
    const std::optional<qint64> branchId = branch.resolve();
    SqlStatement piece;
    QString sql = QStringLiteral("CASE WHEN EXISTS (SELECT 1 FROM product_offers hpo JOIN offers ho"
                                 " ON ho.id = hpo.offer_id WHERE hpo.product_id = %1 AND ")
                      .arg(productExpression);
    sql += validInBranch(QStringLiteral("ho"), at, branchId, piece.values);
    // A product given as a reward counts even when it has no product_offers row.
    sql += QStringLiteral(") OR EXISTS (SELECT 1 FROM offers hr WHERE hr.get_product_id = %1 AND ").arg(productExpression);
    sql += validInBranch(QStringLiteral("hr"), at, branchId, piece.values);
    sql += QStringLiteral(") THEN 1 ELSE 0 END AS has_any_offer");
    piece.sql = sql;
    return piece;
}

QHash<qint64, OfferTiers> loadOfferTiers(const QList<qint64> &offerIds)
{
    QHash<qint64, OfferTiers> tiers;
    if (offerIds.isEmpty())
        return tiers;
    QVariantList ids;
    for (qint64 id : offerIds) {
        if (!ids.contains(id))
            ids << id;
    }
    const SqlRows rows = QueryBuilder::table("offer_tiers")
                             .select("id", "offer_id", "min_quantity", "discount_type", "discount_value")
                             .whereIn("offer_id", ids)
                             .orderByAsc("min_quantity")
                             .orderByAsc("id")
                             .get();
    // Rows are sorted across all offers, and appending keeps that order within each one. An offer
    // without tiers gets no key, so callers read with value() and receive an empty list.
    for (const SqlRow &row : rows) {
        OfferTier tier;
        tier.minQuantity = num::fromValue(row.value("min_quantity"));
        const QString type = row.text("discount_type");
        tier.discountType = type.isEmpty() ? QStringLiteral("percentage") : type;
        tier.discountValue = num::fromValue(row.value("discount_value"));
        tiers[row.toInt("offer_id")].append(tier);
    }
    return tiers;
}

void attachOfferTiers(QVariantMap &row)
{
    QList<QVariantMap> rows{row};
    attachOfferTiers(rows);
    row = rows.first();
}

void attachOfferTiers(QList<QVariantMap> &rows)
{
    QList<qint64> ids;
    QList<int> tiered;
    for (int i = 0; i < rows.size(); ++i) {
        const QVariantMap &row = rows.at(i);
        const qint64 id = qint64(num::fromValue(row.value("offer_id")));
        if (id > 0 && isTieredOffer(row.value("offer_type").toString())) {
            ids << id;
            tiered << i;
        }
    }
    if (ids.isEmpty())
        return;
    const QHash<qint64, OfferTiers> tiers = loadOfferTiers(ids);
    for (int index : tiered) {
        QVariantList list;
        for (const OfferTier &tier : tiers.value(qint64(num::fromValue(rows[index].value("offer_id")))))
            list << tier.toMap();
        // Set even when no tiers were found, so a tiered row carries a list, possibly empty.
        rows[index].insert(QStringLiteral("offer_tiers"), list);
    }
}

// The pointers must not be null and stay owned by the caller; the offers are changed in place.
void attachOfferTiers(const QList<PriceOffer *> &offers)
{
    QList<qint64> ids;
    QList<PriceOffer *> tiered;
    for (PriceOffer *offer : offers) {
        if (offer->offerId > 0 && isTieredOffer(offer->offerType)) {
            ids << offer->offerId;
            tiered << offer;
        }
    }
    if (ids.isEmpty())
        return;
    const QHash<qint64, OfferTiers> tiers = loadOfferTiers(ids);
    for (PriceOffer *offer : tiered)
        offer->offerTiers = tiers.value(offer->offerId);
}

} // namespace offers
