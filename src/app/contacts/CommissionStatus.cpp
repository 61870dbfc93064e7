/*
 * Classifies a commission as paid, pending or partially paid by comparing the paid figure with the
 * owed one.
 */
#include "app/contacts/CommissionStatus.h"

#include "app/core/Numbers.h"

CommissionStatus CommissionStatus::of(double owed, double paid)
{
    // Must come before the pending test: with 0 owed and 0 paid both would match, and paid has to
    // win. 50 owed with 20 paid falls through to partial.
    if (paid + 1e-9 >= owed)
        return {QStringLiteral("paid"), QStringLiteral("Paid"), QStringLiteral("success")};
    if (paid <= 0)
        return {QStringLiteral("pending"), QStringLiteral("Pending"), QStringLiteral("warn")};
    return {QStringLiteral("partial"), QStringLiteral("Partially Paid"), QStringLiteral("info")};
}

std::optional<CommissionStatus> CommissionStatus::ofSaleMarketer(const SqlRow &sale)
{
    if (sale.isNull("marketer_id"))
        return std::nullopt;
    return of(num::fromValue(sale.value("marketer_commission")), num::fromValue(sale.value("paid_marketer_commission")));
}

CommissionStatus CommissionStatus::ofPartnerShare(const SqlRow &share)
{
    return of(num::fromValue(share.value("commission")), num::fromValue(share.value("paid_commission")));
}
