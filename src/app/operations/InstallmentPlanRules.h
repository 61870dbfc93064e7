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
// The schedule's own message: no share at all, or shares that do not add up to 100.
std::optional<QString> scheduleProblem(const QList<installment::PlanItem> &payments);
// Shares that differ from 100 by 0.01 or more (with at least one item).
bool sharesOff(double total, int count);

} // namespace planrules
