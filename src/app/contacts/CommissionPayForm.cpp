/*
 * Loads the commission figures for one sale or one person, checks an entered amount against them
 * and passes the payment to the commission functions. The mode set by load also decides which
 * payment function pay calls, so the same kind of record must be given to both.
 */
#include "app/contacts/CommissionPayForm.h"

#include "app/core/Numbers.h"

CommissionPayForm CommissionPayForm::load(Mode mode, const SqlRow &record, const std::function<double(double)> &round)
{
    CommissionPayForm form;
    form.mode = mode;
    CommissionTotals totals;
    switch (mode) {
    case Mode::Sale:
        totals.commission = num::fromValue(record.value("marketer_commission"));
        totals.paid = num::fromValue(record.value("paid_marketer_commission"));
        break;
    case Mode::Marketer:
        totals = commission::marketerCommissionTotals(record.value("id"));
        break;
    case Mode::Partner:
        totals = commission::partnerCommissionTotals(record.value("id"));
        break;
    case Mode::Representative:
        totals = commission::representativeCommissionTotals(record.value("id"));
        break;
    }
    form.commission = totals.commission;
    form.paid = totals.paid;
    // Overpayment shows as nothing left to pay: 50 owed and 60 paid gives 0, not -10, and validate
    // then accepts no amount.
    form.unpaid = std::max(0.0, round(totals.commission - totals.paid));
    return form;
}

std::optional<CommissionPayForm::Problem> CommissionPayForm::validate(double amount) const
{
    // Written as a negation so that NaN, which fails every comparison, is refused too.
    if (!(amount > 0))
        return Problem{QStringLiteral("validate.min.numeric"), {{"min", 0}}};
    if (amount > unpaid)
        return Problem{QStringLiteral("validate.max.numeric"), {{"max", unpaid}}};
    return std::nullopt;
}

double CommissionPayForm::pay(const SqlRow &record, double amount) const
{
    switch (mode) {
    case Mode::Sale:
        return commission::payMarketerCommission(record, amount);
    case Mode::Marketer:
        return commission::payMarketerCommissions(record.value("id"), amount).amount;
    case Mode::Partner:
        return commission::payPartnerCommissions(record.value("id"), amount).amount;
    case Mode::Representative:
        return commission::payRepresentativeCommissions(record.value("id"), amount).amount;
    }
    // Reached only if mode holds a value outside the enum.
    return 0;
}
