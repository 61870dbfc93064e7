#pragma once

#include "host/sql/SqlRow.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

// Installment plans hold formulas, not amounts: a down-payment share, interest on the
// financed part and a schedule of shares of what is left to pay, each due some days,
// months or years after the invoice date. The amounts are worked out here from a price,
// for the cart, the checkout, the plan preview and the printed schedule.
namespace installment {

using Rounding = std::function<double(double)>;

struct PlanItem
{
    QString label;
    double sharePercent = 0;
    int dueAfterValue = 0;
    QString dueAfterType = QStringLiteral("months");
};

// What a cart line carries of its plan.
struct PlanSnapshot
{
    QVariant id;
    QString name;
    QString notes;
    double downPaymentPercent = 0; // 0..100
    double interestPercent = 0;    // not below 0
    QList<PlanItem> items;
};

struct Amounts
{
    double baseAmount = 0;
    double downPaymentPercent = 0;
    double downPayment = 0;
    double financedAmount = 0;
    double interestPercent = 0;
    double interestAmount = 0;
    double payable = 0;
    double total = 0;
};

struct ScheduleItem
{
    int index = 0; // from 1
    QString label;
    double sharePercent = 0;
    double amount = 0;
    int dueAfterValue = 0;
    QString dueAfterType;
    QString dueDate; // "yyyy-MM-dd", empty when unknown
};

struct Schedule
{
    QVariant planId;
    QString planName;
    QString notes;
    Amounts amounts;
    QList<ScheduleItem> items;
};

// "days", "months" or "years"; anything else reads as months.
QString durationType(const QVariant &value);
PlanItem normalizedItem(const QVariant &share, const QVariant &dueValue, const QVariant &dueType,
                        const QVariant &label = {});

// A plan as loaded (JSON with `items`, else `payments`); nullopt for no plan.
std::optional<PlanSnapshot> planSnapshot(const QJsonObject &plan);

// Halves up at two decimals (the default when the caller passes no rounding).
double roundTwo(double value);

Amounts installmentAmounts(const PlanSnapshot &plan, double amount, const Rounding &round = roundTwo);
// The last item takes what the others leave of the payable; due dates by calendar
// arithmetic from `start` (its date; invalid means today).
Schedule installmentSchedule(const PlanSnapshot &plan, double amount, const QDate &start,
                             const Rounding &round = roundTwo);
double totalSharePercent(const PlanSnapshot &plan);
double totalSharePercent(const QList<PlanItem> &items);
QDate dueDate(const QDate &start, int value, const QString &type);

// A stored contract's items (installment_contract_items rows, in sort order) for printing.
QList<ScheduleItem> contractItems(const SqlRows &items);

// The schedule builder's splits: n shares of 100 to four decimals, the last taking the rest.
QList<double> equalShares(int count);
// A payment appended after `items`: the same unit as the last, due one step later (the step
// between the last two when they share a unit, at least 1); the first is due after 1.
// Shares that totalled 100 (or 0) before are split again over the new count.
QList<PlanItem> withAddedPayment(QList<PlanItem> items);
// `count` payments (at least 1), equally split, the k-th due after k x every in `unit`.
QList<PlanItem> generatedPayments(int count, int every, const QString &unit);

} // namespace installment
