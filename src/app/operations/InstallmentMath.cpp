#include "app/operations/InstallmentMath.h"

#include "app/core/Clock.h"
#include "app/core/Numbers.h"

#include <QJsonArray>

#include <cmath>

namespace installment {

QString durationType(const QVariant &value)
{
    const QString text = value.toString();
    if (text == QLatin1String("days") || text == QLatin1String("years"))
        return text;
    return QStringLiteral("months");
}

PlanItem normalizedItem(const QVariant &share, const QVariant &dueValue, const QVariant &dueType, const QVariant &label)
{
    PlanItem item;
    item.label = label.isNull() ? QString() : label.toString();
    item.sharePercent = num::fromValue(share, 0.0);
    const double due = num::fromValue(dueValue, 0.0);
    item.dueAfterValue = int(std::max(0.0, std::trunc(std::isfinite(due) ? due : 0.0)));
    item.dueAfterType = durationType(dueType);
    return item;
}

std::optional<PlanSnapshot> planSnapshot(const QJsonObject &plan)
{
    if (plan.isEmpty())
        return std::nullopt;
    PlanSnapshot snapshot;
    snapshot.id = plan.value("id").toVariant();
    snapshot.name = plan.value("name").isString() ? plan.value("name").toString() : QString();
    snapshot.notes = plan.value("notes").toString();
    snapshot.downPaymentPercent =
        std::clamp(num::fromValue(plan.value("down_payment_percent").toVariant(), 0.0), 0.0, 100.0);
    snapshot.interestPercent = std::max(0.0, num::fromValue(plan.value("interest_percent").toVariant(), 0.0));
    const QJsonArray items = plan.value("items").isArray() ? plan.value("items").toArray() : plan.value("payments").toArray();
    for (const QJsonValue &value : items) {
        const QJsonObject item = value.toObject();
        snapshot.items.append(normalizedItem(item.value("share_percent").toVariant(),
                                             item.value("due_after_value").toVariant(),
                                             item.value("due_after_type").toVariant(), item.value("label").toVariant()));
    }
    return snapshot;
}

double roundTwo(double value)
{
    return num::roundHalfUp(std::isfinite(value) ? value : 0.0, 2);
}

Amounts installmentAmounts(const PlanSnapshot &plan, double amount, const Rounding &round)
{
    Amounts a;
    a.baseAmount = round(std::max(0.0, std::isfinite(amount) ? amount : 0.0));
    a.downPaymentPercent = std::clamp(plan.downPaymentPercent, 0.0, 100.0);
    a.interestPercent = std::max(0.0, plan.interestPercent);
    a.downPayment = round(a.baseAmount * a.downPaymentPercent / 100.0);
    a.financedAmount = round(a.baseAmount - a.downPayment);
    a.interestAmount = round(a.financedAmount * a.interestPercent / 100.0);
    a.payable = round(a.financedAmount + a.interestAmount);
    a.total = round(a.downPayment + a.payable);
    return a;
}

QDate dueDate(const QDate &start, int value, const QString &type)
{
    const QDate from = start.isValid() ? start : Clock::current().now().date();
    if (type == QLatin1String("days"))
        return from.addDays(value);
    if (type == QLatin1String("years"))
        return from.addYears(value);
    return from.addMonths(value);
}

Schedule installmentSchedule(const PlanSnapshot &plan, double amount, const QDate &start, const Rounding &round)
{
    Schedule schedule;
    schedule.planId = plan.id;
    schedule.planName = plan.name;
    schedule.notes = plan.notes;
    schedule.amounts = installmentAmounts(plan, amount, round);
    double sum = 0;
    for (int i = 0; i < plan.items.size(); ++i) {
        const PlanItem &item = plan.items.at(i);
        const bool last = i == plan.items.size() - 1;
        const double value =
            last ? round(schedule.amounts.payable - sum) : round(schedule.amounts.payable * item.sharePercent / 100.0);
        sum = round(sum + value);
        schedule.items.append({i + 1, item.label, item.sharePercent, value, item.dueAfterValue, item.dueAfterType,
                               dueDate(start, item.dueAfterValue, item.dueAfterType).toString(Qt::ISODate)});
    }
    return schedule;
}

double totalSharePercent(const QList<PlanItem> &items)
{
    double sum = 0;
    for (const PlanItem &item : items)
        sum += item.sharePercent;
    return roundTwo(sum);
}

double totalSharePercent(const PlanSnapshot &plan)
{
    return totalSharePercent(plan.items);
}

QList<ScheduleItem> contractItems(const SqlRows &items)
{
    QList<ScheduleItem> result;
    int index = 0;
    for (const SqlRow &row : items) {
        const PlanItem item = normalizedItem(row.value("share_percent"), row.value("due_after_value"),
                                             row.value("due_after_type"), row.value("label"));
        result.append({++index, item.label, item.sharePercent, num::fromValue(row.value("amount")), item.dueAfterValue,
                       item.dueAfterType, row.isNull("due_date") ? QString() : row.text("due_date")});
    }
    return result;
}

QList<double> equalShares(int count)
{
    QList<double> shares;
    if (count <= 0)
        return shares;
    const double each = num::roundHalfUp(100.0 / count, 4);
    double sum = 0;
    for (int i = 0; i < count - 1; ++i) {
        shares.append(each);
        sum += each;
    }
    shares.append(num::roundHalfUp(100.0 - sum, 4));
    return shares;
}

QList<PlanItem> withAddedPayment(QList<PlanItem> items)
{
    const double before = totalSharePercent(items);
    const bool resplit = std::abs(before - 100.0) < 0.01 || before == 0.0;
    PlanItem added;
    if (items.isEmpty()) {
        added.dueAfterValue = 1;
    } else {
        const PlanItem &last = items.last();
        int step = 1;
        if (items.size() >= 2 && items.at(items.size() - 2).dueAfterType == last.dueAfterType)
            step = std::max(1, last.dueAfterValue - items.at(items.size() - 2).dueAfterValue);
        added.dueAfterType = last.dueAfterType;
        added.dueAfterValue = last.dueAfterValue + step;
    }
    items.append(added);
    if (resplit) {
        const QList<double> shares = equalShares(int(items.size()));
        for (int i = 0; i < items.size(); ++i)
            items[i].sharePercent = shares.at(i);
    }
    return items;
}

QList<PlanItem> generatedPayments(int count, int every, const QString &unit)
{
    const int n = std::max(1, count);
    const int step = std::max(1, every);
    const QList<double> shares = equalShares(n);
    QList<PlanItem> items;
    for (int k = 1; k <= n; ++k)
        items.append({QString(), shares.at(k - 1), k * step, durationType(unit)});
    return items;
}

} // namespace installment
