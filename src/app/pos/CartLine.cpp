/*
 * Writes a cart line to JSON and reads it back, including its offer snapshot, modifiers and
 * installment plan. The two directions must agree on key names and value forms, so a field added
 * to one has to be added to the other. Unset values are written as null, and reading replaces
 * missing keys with defaults instead of failing.
 */
#include "app/pos/CartLine.h"

#include "app/core/Numbers.h"

#include <QJsonArray>

namespace {

// Null keeps an unset price or cost apart from a real 0, a difference that repricing and the
// below-cost check depend on.
QJsonValue optionalNumber(const std::optional<double> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

std::optional<double> readOptionalNumber(const QJsonValue &value)
{
    // A key that is absent altogether reads as unset, just like a null.
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    return num::fromValue(value.toVariant(), 0.0);
}

QJsonObject planToJson(const installment::PlanSnapshot &plan)
{
    QJsonArray items;
    // The array keeps the order of the plan's items.
    for (const installment::PlanItem &item : plan.items)
        items.append(QJsonObject{{"label", item.label},
                                 {"share_percent", item.sharePercent},
                                 {"due_after_value", item.dueAfterValue},
                                 {"due_after_type", item.dueAfterType}});
    return {{"id", QJsonValue::fromVariant(plan.id)},
            {"name", plan.name},
            {"notes", plan.notes},
            {"down_payment_percent", plan.downPaymentPercent},
            {"interest_percent", plan.interestPercent},
            {"items", items}};
}

} // namespace

QJsonObject CartLine::toJson() const
{
    QJsonObject offer;
    if (offerCtx) {
        QVariantMap map = offerCtx->toMap();
        // The base price is put in under sale_price, on top of the keys from toMap, because
        // fromJson hands this object to PriceOffer::fromRow.
        map.insert("sale_price", offerCtx->basePrice);
        offer = QJsonObject::fromVariantMap(map);
    }
    // Unit and offer ids of 0 are written as null, and the offer name only goes out with an offer
    // id. allow_stock and unit_is_fraction are written as 1 or 0, but customer_price and
    // wholesale_price as JSON booleans; fromJson reads each in that same form.
    return {{"serial", serial},
            {"product_id", productId},
            {"parent_id", QJsonValue::fromVariant(parentId)},
            {"product_unit_id", productUnitId > 0 ? QJsonValue(productUnitId) : QJsonValue(QJsonValue::Null)},
            {"unit_factor", unitFactor},
            {"product_name", productName},
            {"product_type", productType},
            {"unit_short_name", unitShortName},
            {"image", QJsonValue::fromVariant(image)},
            {"allow_stock", allowStock ? 1 : 0},
            {"stock_quantity", stockQuantity},
            {"quantity", quantity},
            {"unit_is_fraction", unitIsFraction ? 1 : 0},
            {"unit_price", unitPrice},
            {"default_unit_price", optionalNumber(defaultUnitPrice)},
            {"customer_price", customerPrice},
            {"wholesale_unit_price", optionalNumber(wholesaleUnitPrice)},
            {"wholesale_price", wholesalePrice},
            {"offer_ctx", offerCtx ? QJsonValue(offer) : QJsonValue(QJsonValue::Null)},
            {"offer_id", offerId > 0 ? QJsonValue(offerId) : QJsonValue(QJsonValue::Null)},
            {"offer_name", offerId > 0 ? QJsonValue(offerName) : QJsonValue(QJsonValue::Null)},
            {"offer_discount", offerDiscount},
            {"tax_rate_id", QJsonValue::fromVariant(taxRateId)},
            {"tax_rate", taxRate},
            {"discount", discount},
            {"modifiers", CartModifier::toJson(modifiers)},
            {"installment_plan", installmentPlan ? QJsonValue(planToJson(*installmentPlan)) : QJsonValue(QJsonValue::Null)},
            {"stock_unit_cost", optionalNumber(stockUnitCost)}};
}

CartLine CartLine::fromJson(const QJsonObject &o)
{
    // Passing the value on as a variant with a fallback lets one reader serve every numeric field;
    // ids are then cast from double, which is exact up to 2^53.
    auto number = [&o](const char *key, double fallback = 0) { return num::fromValue(o.value(key).toVariant(), fallback); };
    CartLine line;
    // Cart::restore gives the line a new serial, so this one holds only until then.
    line.serial = qint64(number("serial"));
    line.productId = qint64(number("product_id"));
    line.parentId = o.value("parent_id").toVariant();
    line.productUnitId = qint64(number("product_unit_id"));
    line.unitFactor = number("unit_factor", 1);
    // A stored factor of 0 becomes 1, the same rule Cart applies when a unit is chosen.
    if (line.unitFactor == 0)
        line.unitFactor = 1;
    line.productName = o.value("product_name").toString();
    line.productType = o.value("product_type").toString(QStringLiteral("single"));
    line.unitShortName = o.value("unit_short_name").toString();
    line.image = o.value("image").toVariant();
    // Any number other than 1 counts as off.
    line.allowStock = number("allow_stock") == 1;
    line.stockQuantity = number("stock_quantity");
    line.quantity = number("quantity");
    line.unitIsFraction = number("unit_is_fraction") == 1;
    line.unitPrice = number("unit_price");
    line.defaultUnitPrice = readOptionalNumber(o.value("default_unit_price"));
    // toBool accepts only a JSON boolean, so a number 1 here would read as false.
    line.customerPrice = o.value("customer_price").toBool();
    line.wholesaleUnitPrice = readOptionalNumber(o.value("wholesale_unit_price"));
    line.wholesalePrice = o.value("wholesale_price").toBool();
    // A null or missing snapshot leaves offerCtx unset, and recomputeCartOffers then applies no
    // price offer to the line.
    if (o.value("offer_ctx").isObject())
        line.offerCtx = offers::PriceOffer::fromRow(o.value("offer_ctx").toObject().toVariantMap());
    line.offerId = qint64(number("offer_id"));
    line.offerName = o.value("offer_name").toString();
    // Taken as stored; the recompute in Cart::restore works it out afresh.
    line.offerDiscount = number("offer_discount");
    line.taxRateId = o.value("tax_rate_id").toVariant();
    line.taxRate = number("tax_rate");
    line.discount = number("discount");
    line.modifiers = CartModifier::fromJson(o.value("modifiers").toArray());
    // Only an object brings a plan back; with null the line is sold without installments.
    if (o.value("installment_plan").isObject())
        line.installmentPlan = installment::planSnapshot(o.value("installment_plan").toObject());
    line.stockUnitCost = readOptionalNumber(o.value("stock_unit_cost"));
    return line;
}
