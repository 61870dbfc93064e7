#pragma once

#include "host/sql/SqlRow.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace offers {

// A product named by an offer: {id, name}.
struct OfferProduct
{
    qint64 id = 0;
    QString name;
};

// A cart-level offer valid now in the active branch, as the engine applies it. `row` keeps
// every column of the `offers` row; the typed members are read from it. Numbers that are
// empty in the database are null here (QVariant), so "not set" stays apart from 0.
struct CartOffer
{
    QVariantMap row;
    qint64 id = 0;
    QString name;
    QString offerType;            // as stored
    QVariant buyQuantity;
    QVariant getQuantity;
    qint64 getProductId = 0;      // 0: none
    QString rewardType;           // "free" (or empty), "percentage", "fixed_price"
    QVariant rewardValue;
    QVariant bundlePrice;
    QVariant minAmount;
    QString discountKind;         // "percentage" or "fixed"
    QVariant value;
    QVariant maxDiscount;
    QString couponCode;
    QList<qint64> productIds;     // assigned products, in assignment order
    QList<OfferProduct> products; // the same products with their names
    std::optional<OfferProduct> rewardProduct;

    // Reads the typed members from an `offers` row (product lists are left empty).
    static CartOffer fromRow(const QVariantMap &row);
    // The same from the row itself, read checked.
    static CartOffer fromRow(const SqlRow &row);
    // The name of `productId` in the offer's product list or as its reward; empty when unknown.
    QString productName(qint64 productId) const;
};

} // namespace offers
