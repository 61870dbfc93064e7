#include "app/operations/InstallmentPlanRules.h"

#include <cmath>

namespace planrules {

namespace {

std::optional<double> percent(const QVariant &value)
{
    bool ok = false;
    const double number = value.toString().trimmed().isEmpty() ? 0.0 : value.toString().toDouble(&ok);
    if (!value.toString().trimmed().isEmpty() && !ok)
        return std::nullopt;
    return number;
}

} // namespace

bool sharesOff(double total, int count)
{
    return count > 0 && std::abs(total - 100.0) >= 0.01;
}

std::optional<QString> scheduleProblem(const QList<installment::PlanItem> &payments)
{
    bool anyShare = false;
    for (const installment::PlanItem &item : payments)
        anyShare = anyShare || item.sharePercent > 0;
    if (!anyShare)
        return QStringLiteral("Add at least one payment with a share.");
    if (sharesOff(installment::totalSharePercent(payments), int(payments.size())))
        return QStringLiteral("The shares should add up to 100%.");
    return std::nullopt;
}

std::optional<Problem> validate(const QString &name, bool nameTaken, const QVariant &downPaymentPercent,
                                const QVariant &interestPercent, const QList<installment::PlanItem> &payments)
{
    if (name.trimmed().isEmpty())
        return Problem{QStringLiteral("name"), QStringLiteral("validate.required"), {}};
    if (nameTaken)
        return Problem{QStringLiteral("name"), QStringLiteral("validate.unique"), {}};
    const std::optional<double> down = percent(downPaymentPercent);
    if (!down || *down < 0)
        return Problem{QStringLiteral("down_payment_percent"), QStringLiteral("validate.numeric"), {}};
    if (*down > 100)
        return Problem{QStringLiteral("down_payment_percent"), QStringLiteral("{field} cannot be more than {max}%"),
                       {{"max", 100}}};
    const std::optional<double> interest = percent(interestPercent);
    if (!interest || *interest < 0)
        return Problem{QStringLiteral("interest_percent"), QStringLiteral("validate.numeric"), {}};
    if (const std::optional<QString> schedule = scheduleProblem(payments))
        return Problem{QStringLiteral("payments"), *schedule, {}};
    return std::nullopt;
}

} // namespace planrules
