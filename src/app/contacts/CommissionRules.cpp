/*
 * Computes commissions from a net profit and a person's basis and rate, builds the share rows for
 * a sale's partners and formats a rate for display. It touches no database: callers supply the
 * rows and store the results.
 */
#include "app/contacts/CommissionRules.h"

#include "app/core/Numbers.h"

namespace commission {

double marketerCommission(const std::optional<SqlRow> &person, double netProfit)
{
    const double rate = person ? num::fromValue(person->value("commission_value")) : 0.0;
    if (person && person->text("commission_type") == QLatin1String("amount"))
        return num::roundCents(rate);
    // A rate of 5 on a profit of 200 gives 10; on a loss of 80 the profit counts as 0. The fixed
    // amount above is due even on a loss.
    return num::roundCents(std::max(0.0, netProfit) * rate / 100.0);
}

double representativeCommission(const std::optional<SqlRow> &user, double netProfit)
{
    if (!user)
        return 0.0;
    const QString basis = user->text("commission_type");
    const double rate = num::fromValue(user->value("commission_value"));
    if (basis == QLatin1String("amount"))
        return num::roundCents(rate);
    if (basis == QLatin1String("percent"))
        return num::roundCents(std::max(0.0, netProfit) * rate / 100.0);
    // Unlike marketerCommission, an unrecognised basis earns nothing here instead of counting as a
    // percentage.
    return 0.0;
}

QList<SqlRecord> salePartnerRows(const SqlRows &partners, const QVariant &saleId, double netProfit, const QString &now)
{
    QList<SqlRecord> rows;
    for (const SqlRow &partner : partners) {
        // Any basis other than "amount" is stored as "percent", matching how marketerCommission
        // calculates it.
        const bool amount = partner.text("commission_type") == QLatin1String("amount");
        rows.append({{"sale_id", saleId},
                     {"partner_id", partner.value("id")},
                     {"commission_type", amount ? QStringLiteral("amount") : QStringLiteral("percent")},
                     {"commission_value", num::fromValue(partner.value("commission_value"))},
                     {"commission", marketerCommission(partner, netProfit)},
                     {"paid_commission", 0.0},
                     {"created_at", now},
                     {"updated_at", now}});
    }
    return rows;
}

QString commissionLabel(const SqlRow &person, const std::function<QString(double)> &money)
{
    const QString basis = person.text("commission_type");
    const double rate = num::fromValue(person.value("commission_value"));
    if (basis == QLatin1String("amount"))
        return money ? money(rate) : num::shortest(rate);
    if (basis == QLatin1String("percent"))
        return num::shortest(rate) + QLatin1Char('%');
    return QStringLiteral("-");
}

} // namespace commission
