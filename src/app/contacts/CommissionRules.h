#pragma once

#include "app/data/QueryBuilder.h"
#include "host/sql/SqlRow.h"

#include <QString>

#include <functional>
#include <optional>

// How a commission is worked out when a sale is written; never recomputed afterwards.
// Every amount is rounded to cents.
namespace commission {

// A marketer's or partner's commission: "amount" is the rate itself, anything else (and no
// record) a percentage of the net profit, never of a loss.
double marketerCommission(const std::optional<SqlRow> &person, double netProfit);
// A representative's: "amount", "percent" as above, anything else (and no user) 0.
double representativeCommission(const std::optional<SqlRow> &user, double netProfit);

// The sale_partners rows of a new sale: one per active partner (also those earning 0), with
// the partner's basis and rate copied.
QList<SqlRecord> salePartnerRows(const SqlRows &partners, const QVariant &saleId, double netProfit,
                                 const QString &now);

// "amount": the formatted rate; "percent": the rate and "%"; otherwise "-".
QString commissionLabel(const SqlRow &person, const std::function<QString(double)> &money = {});

} // namespace commission
