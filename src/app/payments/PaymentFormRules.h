#pragma once

#include "host/sql/SqlRow.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

// What the payments dialog offers and checks, kept apart from its widgets.
namespace paymentform {

// A field's message key and its parameters ("validate.max.numeric", {max: 50}).
struct FieldError
{
    QString field;
    QString key;
    QVariantMap params;
};

// The method a new payment starts with, or an edited one keeps when still offered.
QString initialMethod(const QStringList &offered, const QString &current = {});
// The most a payment may be: what is due plus the amount of the payment being edited.
double ceiling(const SqlRow &document, const std::optional<SqlRow> &editing);
// The first failing rule, or nullopt.
std::optional<FieldError> validate(const QString &method, double amount, double ceiling,
                                   const std::function<double(double)> &round);
// The party shown in the head: customer, supplier, or either's business name; empty for a
// walk-in customer.
QString partyName(const SqlRow &document);
// "Receipt Voucher" / "Payment Voucher" for a payment made by a voucher, else empty.
QString voucherTagKey(const SqlRow &payment);

} // namespace paymentform
