/*
 * Holds the rules of the payment form apart from its widgets: the methods on offer, the highest
 * amount allowed, the checks on input, and the names shown. The functions keep no state and report
 * the first failed check as a field with a message key.
 */
#include "app/payments/PaymentFormRules.h"

#include "app/core/Numbers.h"
#include "app/payments/ContactBalance.h"

namespace paymentform {

QStringList offeredMethods(bool cash, bool card, bool transfer)
{
    QStringList methods;
    if (cash)
        methods << QStringLiteral("cash");
    if (card)
        methods << QStringLiteral("card");
    if (transfer)
        methods << QStringLiteral("transfer");
    return methods;
}

// A method already set is kept even when it is no longer offered, so editing an old payment does
// not change it. Cash is the fallback when nothing is offered.
QString initialMethod(const QStringList &offered, const QString &current)
{
    if (!current.isEmpty())
        return current;
    return offered.isEmpty() ? QStringLiteral("cash") : offered.first();
}

// When editing, the payment's own amount is added back: 30 still due plus an edited payment of 30
// allows up to 60.
double ceiling(const SqlRow &document, const std::optional<SqlRow> &editing)
{
    return balance::amountDue(document) + (editing ? num::fromValue(editing->value("amount")) : 0.0);
}

std::optional<FieldError> validate(const QString &method, double amount, double ceiling,
                                   const std::function<double(double)> &round)
{
    if (method.isEmpty())
        return FieldError{QStringLiteral("payment_method"), QStringLiteral("validate.required"), {}};
    // Written as a negation so that NaN fails here as well as zero and negative amounts.
    if (!(amount > 0))
        return FieldError{QStringLiteral("amount"), QStringLiteral("validate.min.numeric"), {{"min", 0}}};
    // The amount is compared with the exact ceiling; rounding applies only to the figure in the
    // message.
    if (amount > ceiling)
        return FieldError{QStringLiteral("amount"), QStringLiteral("validate.max.numeric"), {{"max", round(ceiling)}}};
    return std::nullopt;
}

// Returns the first name that isn't empty, trying personal names before business names.
QString partyName(const SqlRow &document)
{
    // A sale names its customer, a purchase its supplier.
    for (const char *column : {"customer_name", "supplier_name", "customer_business_name", "supplier_business_name"}) {
        const QString name = document.optionalText(QLatin1String(column));
        if (!name.isEmpty())
            return name;
    }
    return {};
}

QString voucherTagKey(const SqlRow &payment)
{
    if (payment.isNull("voucher_id") || !payment.contains("voucher_id"))
        return {};
    // Any voucher type other than "payment" is labelled as a receipt.
    return payment.text("voucher_type") == QLatin1String("payment") ? QStringLiteral("Payment Voucher")
                                                                    : QStringLiteral("Receipt Voucher");
}

} // namespace paymentform
