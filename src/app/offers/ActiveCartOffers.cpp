/*
 * Loads the cart-level offers valid at one moment and joins their related rows in memory. After
 * the offers themselves, the branch limits, the assigned products and the product names are each
 * fetched with one query for all ids, so the number of queries does not grow with the number of
 * offers. The last loop drops offers limited to other branches and fills in the rest.
 */
#include "app/offers/ActiveCartOffers.h"

#include "app/core/Clock.h"
#include "app/data/QueryBuilder.h"
#include "app/offers/OfferKinds.h"

#include <QHash>
#include <QSet>

namespace offers {

namespace {

QVariantList cartTypeNames()
{
    QVariantList names;
    for (const OfferTypeInfo &info : offerTypeInfos()) {
        if (info.level == OfferLevel::Cart)
            names << info.type;
    }
    return names;
}

} // namespace

QList<CartOffer> loadActiveCartOffers(const QString &now, const OfferBranch &branch)
{
    // Taken once, so the start and the end are compared with the same moment.
    const QString at = now.isEmpty() ? stamp::nowLocal() : now;
    const std::optional<qint64> branchId = branch.resolve();

    const SqlRows rows = QueryBuilder::table("offers")
                             .whereIn("offer_type", cartTypeNames())
                             .where("is_active", 1)
                             .group([&](QueryBuilder &q) {
                                 // A start that is null or empty sets no limit, and the bound
                                 // itself counts as valid. The group keeps these alternatives
                                 // together, apart from the conditions around them.
                                 q.where("starts_at", "IS", QVariant()).orWhere("starts_at", "").orWhere("starts_at", "<=", at);
                             })
                             .group([&](QueryBuilder &q) {
                                 q.where("ends_at", "IS", QVariant()).orWhere("ends_at", "").orWhere("ends_at", ">=", at);
                             })
                             .orderByAsc("id")
                             .get();
    // Past this point `ids` has at least one entry for the queries below.
    if (rows.isEmpty())
        return {};

    QVariantList ids;
    for (const SqlRow &row : rows)
        ids << row.toInt("id");

    QHash<qint64, QSet<qint64>> branchesOf;
    // An offer without rows here gets no entry, which later means that it holds in every branch.
    for (const SqlRow &row : QueryBuilder::table("offer_branches").select("offer_id", "branch_id").whereIn("offer_id", ids).get())
        branchesOf[row.toInt("offer_id")].insert(row.toInt("branch_id"));

    QHash<qint64, QList<qint64>> productsOf;
    QVariantList named;
    for (const SqlRow &row : QueryBuilder::table("product_offers")
                                 .select("offer_id", "product_id")
                                 .whereIn("offer_id", ids)
                                 .orderByAsc("id")
                                 .get()) {
        productsOf[row.toInt("offer_id")].append(row.toInt("product_id"));
        // Each product is asked for once, even when several offers share it.
        if (!named.contains(row.toInt("product_id")))
            named << row.toInt("product_id");
    }
    // A reward need not be among the assigned products, so its id is added for the name query.
    for (const SqlRow &row : rows) {
        const qint64 reward = row.toInt("get_product_id");
        if (reward > 0 && !named.contains(reward))
            named << reward;
    }
    QHash<qint64, QString> names;
    if (!named.isEmpty()) {
        for (const SqlRow &row : QueryBuilder::table("products").select("id", "name").whereIn("id", named).get())
            names.insert(row.toInt("id"), row.text("name"));
    }

    QList<CartOffer> offers;
    for (const SqlRow &row : rows) {
        CartOffer offer = CartOffer::fromRow(row);
        const QSet<qint64> limits = branchesOf.value(offer.id);
        // An offer limited to branches 2 and 3 is skipped in branch 1. Without a resolved branch
        // no offer is dropped.
        if (branchId && !limits.isEmpty() && !limits.contains(*branchId))
            continue;
        offer.productIds = productsOf.value(offer.id);
        // A product without a row in `products` stays in the list with an empty name.
        for (qint64 productId : offer.productIds)
            offer.products.append({productId, names.value(productId)});
        if (offer.getProductId > 0)
            offer.rewardProduct = OfferProduct{offer.getProductId, names.value(offer.getProductId)};
        offers.append(offer);
    }
    return offers;
}

} // namespace offers
