/*
 * Converts a held sale to and from JSON and decides, on resuming, whether its paid amount was
 * typed. Lines and header are converted by their own types, while count, total and customer sit in
 * a nested "summary" object. The two conversions mirror each other, so a new field has to be added
 * to both.
 */
#include "app/pos/HeldSale.h"

#include "app/core/Numbers.h"

#include <QJsonArray>

#include <cmath>

QJsonObject HeldSale::toJson() const
{
    QJsonArray lines;
    for (const CartLine &line : cart)
        lines.append(line.toJson());
    QJsonObject object{{"id", id},
                       {"label", QJsonValue::fromVariant(label)},
                       {"created_at", createdAt},
                       {"cart", lines},
                       {"pos", pos.toJson()},
                       {"summary", QJsonObject{{"count", count}, {"total", total}, {"customer_id", QJsonValue::fromVariant(customerId)}}}};
    // The key is written only when the state is known, so an unknown state is still unknown after
    // a round trip instead of turning into false.
    if (paidTyped)
        object.insert("paid_typed", *paidTyped);
    return object;
}

HeldSale HeldSale::fromJson(const QJsonObject &o)
{
    HeldSale held;
    // Going through a variant also accepts an id stored as a number.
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
    if (const QJsonValue typed = o.value("paid_typed"); typed.isBool())
        held.paidTyped = typed.toBool();
    return held;
}

bool HeldSale::paidWasTyped(double heldDueRounded, double resumedDueRounded) const
{
    if (paidTyped)
        return *paidTyped;
    const double paid = num::fromValue(pos.paidAmount);
    const auto same = [paid](double due) { return std::abs(paid - due) < 0.005; };
    // With 50.00 due when held and 65.00 due now, a paid amount of 50.00 or 65.00 counts as
    // automatic and 60.00 as typed. The tolerance of 0.005 absorbs floating-point noise.
    return !same(heldDueRounded) && !same(resumedDueRounded);
}
