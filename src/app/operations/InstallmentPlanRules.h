#pragma once

#include "app/operations/InstallmentMath.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// The plan form's checks. Each answer is a message key with its parameters.
namespace planrules {

struct Problem
{
    QString field;
    QString key;
    QVariantMap params;
};

// Name, percentages and schedule, first failing rule first. `nameTaken` is the result of
// the last uniqueness test of the name.
std::optional<Problem> validate(const QString &name, bool nameTaken, const QVariant &downPaymentPercent,
                                const QVariant &interestPercent, const QList<installment::PlanItem> &payments);
// What the store refuses of a plan, whoever calls it: no name, a percentage that is no number,
// an interest past the rate bound, and the schedule's problems (a payment's share below 0 or
// past 100, a due time below 0, shares that are none or do not add up to 100). Percentages
// outside their range are the store's to bring into it.
std::optional<Problem> storedPlanProblem(const QString &name, const QVariant &downPaymentPercent,
                                         const QVariant &interestPercent, const QList<installment::PlanItem> &payments);
// The schedule's own message: no share at all, or shares that do not add up to 100.
std::optional<QString> scheduleProblem(const QList<installment::PlanItem> &payments);
// Shares that differ from 100 by 0.01 or more (with at least one item).
bool sharesOff(double total, int count);

} // namespace planrules
