#pragma once

#include "app/data/QueryBuilder.h"
#include "app/offers/OfferBranch.h"
#include "app/offers/PriceOffer.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// SQL pieces that other queries embed to give products their current offers. Each piece is
// SQL text with "?" placeholders plus the values bound to them, in text order; a caller that
// embeds a piece appends its values at the position the text takes in its statement.
//
//   const SqlStatement ofr = offers::activeProductOffersSql();
//   "SELECT p.*, " + offers::OFFER_COLUMNS.join(", ") + " FROM products p LEFT JOIN " + ofr.sql +
//   " ON ofr.product_id = p.id"   // values: ofr.values first, then the caller's own
//
// An offer is valid at "now" (local "yyyy-MM-dd HH:mm:ss", compared as text) when it is
// active, its start is empty or not after now and its end is empty or not before now.
namespace offers {

// Select list over the derived table `ofr`: offer_id, offer_name, offer_type, offer_value,
// offer_max_discount, offer_min_quantity and has_offer (1 when the product has an ofr row).
inline const QStringList OFFER_COLUMNS = {
    QStringLiteral("ofr.offer_id AS offer_id"),
    QStringLiteral("ofr.offer_name AS offer_name"),
    QStringLiteral("ofr.offer_type AS offer_type"),
    QStringLiteral("ofr.offer_value AS offer_value"),
    QStringLiteral("ofr.offer_max_discount AS offer_max_discount"),
    QStringLiteral("ofr.offer_min_quantity AS offer_min_quantity"),
    QStringLiteral("CASE WHEN ofr.product_id IS NULL THEN 0 ELSE 1 END AS has_offer"),
};

// The derived table "(...) AS ofr" (product_id, offer_id, offer_name, offer_type, offer_value,
// offer_max_discount, offer_min_quantity): for each product its one valid price offer in the
// branch, the newest (greatest id) when several are valid. An empty `now` is the current
// local time. Join it on the product for top-level products and on
// COALESCE(parent_id, id) where variants are looked up, so a variant takes its parent's offer.
// The piece flattens into the caller's join and costs a few index look-ups per product; a
// paged caller cuts its page first ("FROM (SELECT ... LIMIT ? OFFSET ?) p LEFT JOIN ..."),
// since SQLite evaluates the join for the rows an OFFSET skips as well.
SqlStatement activeProductOffersSql(const QString &now = {}, const OfferBranch &branch = OfferBranch::active());

// The column "... AS has_any_offer": 1 when some valid offer of any kind in the branch lists
// the product or rewards it (get_product_id), else 0. `productExpression` is programmer-written
// SQL naming the product id column (identifiers, dots, commas, parentheses and blanks only).
SqlStatement hasAnyOfferSql(const QString &now = {}, const OfferBranch &branch = OfferBranch::active(),
                            const QString &productExpression = QStringLiteral("COALESCE(p.parent_id, p.id)"));

// The tiers of the given offers in one query, each list by minimum quantity, then id.
QHash<qint64, OfferTiers> loadOfferTiers(const QList<qint64> &offerIds);

// Sets `offer_tiers` (a list of {min_quantity, discount_type, discount_value}) on the rows whose
// offer is tiered (read by offer_id and offer_type); other rows are left as they are. One query
// for all rows; none when no row has a tiered offer.
void attachOfferTiers(QVariantMap &row);
void attachOfferTiers(QList<QVariantMap> &rows);
// The same for read offers: fills `offerTiers` of the tiered ones.
void attachOfferTiers(const QList<PriceOffer *> &offers);

} // namespace offers
