/*
 * Checks an installment plan's fields and answers with the first failure, or with nothing when the
 * plan passes. Two entry points share the interest and schedule checks: validate holds the form's
 * input to its ranges, while storedPlanProblem lets some percentages outside their range through
 * for its caller to clamp. Both read a blank percentage as 0. The functions keep no state and
 * query nothing, so the answer on a taken name has to be passed in.
 */
#include "app/operations/InstallmentPlanRules.h"

#include "app/rules/FigureRule.h"
#include "app/rules/StoredText.h"

#include <algorithm>
#include <cmath>

namespace planrules {

namespace {

// Blank is 0; text that is no number, and NaN, are none.
std::optional<double> percent(const QVariant &value)
{
    return FigureRule::isBlank(value) ? std::optional<double>(0.0) : FigureRule::read(value);
}

// A payment the schedule cannot hold: a share below 0 or past 100, a due time before the invoice.
std::optional<Problem> paymentProblem(const installment::PlanItem &item)
{
    const QVariantMap share{{QStringLiteral("field"), QStringLiteral("Share %")}};
    // NaN compares false with everything, so without its own test it would pass this bound and the
    // upper one. A share of exactly 0 passes here.
    if (std::isnan(item.sharePercent) || item.sharePercent < 0)
        return Problem{QStringLiteral("payments"), QStringLiteral("validate.numeric"), share};
    if (item.sharePercent > FigureRule::PercentLimit)
        return Problem{QStringLiteral("payments"), QStringLiteral("{field} cannot be more than {max}%"),
                       {{QStringLiteral("field"), QStringLiteral("Share %")}, {QStringLiteral("max"), 100}}};
    if (item.dueAfterValue < 0)
        return Problem{QStringLiteral("payments"), QStringLiteral("validate.numeric"),
                       {{QStringLiteral("field"), QStringLiteral("Due After")}}};
    if (storedtext::tooLong(QString(), item.label, storedtext::LABEL_LENGTH))
        return Problem{QStringLiteral("payments"), QStringLiteral("validate.max.string"),
                       {{QStringLiteral("field"), QStringLiteral("Description")}, {QStringLiteral("max"), storedtext::LABEL_LENGTH}}};
    return std::nullopt;
}

} // namespace

// A total of 99.995 is accepted and 99.9 is not. An empty schedule is not off, and neither is a
// NaN total, which is why the single payments are checked before the sum.
bool sharesOff(double total, int count)
{
    return count > 0 && std::abs(total - 100.0) >= 0.01;
}

std::optional<QString> scheduleProblem(const QList<installment::PlanItem> &payments)
{
    bool anyShare = false;
    for (const installment::PlanItem &item : payments)
        anyShare = anyShare || item.sharePercent > 0;
    // An empty list and a list of zero shares both end here; tested after the sum, the zero shares
    // would get the message about 100% instead.
    if (!anyShare)
        return QStringLiteral("Add at least one payment with a share.");
    if (sharesOff(installment::totalSharePercent(payments), int(payments.size())))
        return QStringLiteral("The shares should add up to 100%.");
    return std::nullopt;
}

namespace {

// What the form and the store refuse alike of an interest and a schedule.
std::optional<Problem> interestProblem(const std::optional<double> &interest)
{
    // The missing value is tested before it is dereferenced; it stands for text that was no
    // number. The upper bound is the quantity limit, not the percentage limit used for shares.
    if (!interest || *interest < 0)
        return Problem{QStringLiteral("interest_percent"), QStringLiteral("validate.numeric"), {}};
    if (*interest > FigureRule::QuantityLimit)
        return Problem{QStringLiteral("interest_percent"), QStringLiteral("validate.max.numeric"),
                       {{QStringLiteral("max"), FigureRule(FigureRule::Kind::Quantity, FigureRule::Sign::NonNegative).limitText()}}};
    return std::nullopt;
}

std::optional<Problem> scheduleOf(const QList<installment::PlanItem> &payments)
{
    // Single payments come before the sum because shares of -20 and 120 add up to 100 and would
    // satisfy scheduleProblem.
    for (const installment::PlanItem &item : payments)
        if (const std::optional<Problem> problem = paymentProblem(item))
            return problem;
    if (const std::optional<QString> schedule = scheduleProblem(payments))
        return Problem{QStringLiteral("payments"), *schedule, {}};
    return std::nullopt;
}

} // namespace

// A later check runs only when the earlier ones passed, so a blank name with a down payment of 120
// reports the name alone.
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
    if (const std::optional<Problem> problem = interestProblem(interest))
        return problem;
    return scheduleOf(payments);
}

// Takes no nameTaken, so uniqueness is not judged here. A down payment of 150 or -5 passes, and
// the caller has to clamp it before writing.
std::optional<Problem> storedPlanProblem(const QString &name, const QVariant &downPaymentPercent,
                                         const QVariant &interestPercent, const QList<installment::PlanItem> &payments)
{
    if (name.trimmed().isEmpty())
        return Problem{QStringLiteral("name"), QStringLiteral("validate.required"), {}};
    // A number outside 0 to 100 is brought into it, as the store always has; one that is no
    // number at all is refused rather than read as 0.
    const std::optional<double> down = percent(downPaymentPercent);
    if (!down)
        return Problem{QStringLiteral("down_payment_percent"), QStringLiteral("validate.numeric"), {}};
    const std::optional<double> interest = percent(interestPercent);
    // An interest of -3 is judged as 0 and passes. A missing value is handed on unchanged so that
    // it is still refused, and one above the limit is refused too, not lowered.
    if (const std::optional<Problem> problem = interestProblem(interest ? std::optional<double>(std::max(0.0, *interest)) : interest))
        return problem;
    return scheduleOf(payments);
}

} // namespace planrules
