/*
 * Builds a sale header with its defaults and carries it to and from JSON. fromJson() starts from
 * defaults() and overwrites what it finds, so the key names there must match those in toJson(). A
 * mismatch raises no error: the field just comes back with its default.
 */
#include "app/pos/PosHeader.h"

#include "app/core/Clock.h"

PosHeader PosHeader::defaults()
{
    PosHeader header;
    header.invoiceDate = Clock::current().now().date().toString(QStringLiteral("yyyy-MM-dd"));
    return header;
}

QJsonObject PosHeader::toJson() const
{
    return {{"customer_id", QJsonValue::fromVariant(customerId)},
            {"delivery_id", QJsonValue::fromVariant(deliveryId)},
            {"marketer_id", QJsonValue::fromVariant(marketerId)},
            {"table_id", QJsonValue::fromVariant(tableId)},
            {"invoice_date", invoiceDate},
            {"discount", QJsonValue::fromVariant(discount)},
            {"discount_type", discountType},
            {"payment_method", QJsonValue::fromVariant(paymentMethod)},
            {"paid_amount", QJsonValue::fromVariant(paidAmount)},
            {"notes", QJsonValue::fromVariant(notes)}};
}

PosHeader PosHeader::fromJson(const QJsonObject &o)
{
    PosHeader header = defaults();
    // A key that is present replaces the default even when its value is null. A deferred payment
    // therefore stays null and does not turn back into "cash".
    auto take = [&o](const char *key, QVariant &field) {
        if (o.contains(key))
            field = o.value(key).toVariant();
    };
    take("customer_id", header.customerId);
    take("delivery_id", header.deliveryId);
    take("marketer_id", header.marketerId);
    take("table_id", header.tableId);
    take("discount", header.discount);
    take("payment_method", header.paymentMethod);
    take("paid_amount", header.paidAmount);
    take("notes", header.notes);
    // The two plain string fields accept only JSON strings; a null or a number keeps the default.
    if (o.value("invoice_date").isString())
        header.invoiceDate = o.value("invoice_date").toString();
    if (o.value("discount_type").isString())
        header.discountType = o.value("discount_type").toString();
    return header;
}
