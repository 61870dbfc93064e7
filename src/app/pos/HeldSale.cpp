#include "app/pos/HeldSale.h"

#include "app/core/Numbers.h"

#include <QJsonArray>

QJsonObject HeldSale::toJson() const
{
    QJsonArray lines;
    for (const CartLine &line : cart)
        lines.append(line.toJson());
    return {{"id", id},
            {"label", QJsonValue::fromVariant(label)},
            {"created_at", createdAt},
            {"cart", lines},
            {"pos", pos.toJson()},
            {"summary", QJsonObject{{"count", count}, {"total", total}, {"customer_id", QJsonValue::fromVariant(customerId)}}}};
}

HeldSale HeldSale::fromJson(const QJsonObject &o)
{
    HeldSale held;
    held.id = o.value("id").toVariant().toString();
    held.label = o.value("label").isString() ? o.value("label").toVariant() : QVariant();
    held.createdAt = o.value("created_at").toString();
    for (const QJsonValue &line : o.value("cart").toArray())
        if (line.isObject())
            held.cart.append(CartLine::fromJson(line.toObject()));
    held.pos = PosHeader::fromJson(o.value("pos").toObject());
    const QJsonObject summary = o.value("summary").toObject();
    held.count = num::fromValue(summary.value("count").toVariant());
    held.total = num::fromValue(summary.value("total").toVariant());
    held.customerId = summary.value("customer_id").toVariant();
    return held;
}
