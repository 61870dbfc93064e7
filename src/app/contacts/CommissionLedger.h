#pragma once

#include "host/sql/SqlRow.h"

#include <QString>
#include <QVariant>

#include <optional>

// Owed and paid commission over a person's completed sales.
struct CommissionTotals
{
    double commission = 0;
    double paid = 0;
    double balance = 0;
};

struct CommissionPayout
{
    double amount = 0;
    int sales = 0; // sales or partner shares touched
};

// Commissions as stored on sales and sale_partners: the unpaid balances, the totals of a
// person and their payment, oldest sale first. A payment re-reads the rows inside its
// transaction, so it never pays more than is unpaid at that moment.
namespace commission {

SqlRows listActivePartners();
// The user when its type is "representative", else nullopt (also for no id).
std::optional<SqlRow> findRepresentative(const QVariant &userId);
// The sale's shares with partner_name and partner_mobile, by row id.
SqlRows listSalePartners(const QVariant &saleId);

// A select-list column commission_balance: the unpaid commission over completed sales of
// the contact (or user) of the row aliased `alias`.
QString marketerCommissionBalanceSql(const QString &alias = QStringLiteral("c"));
QString partnerCommissionBalanceSql(const QString &alias = QStringLiteral("c"));
QString representativeCommissionBalanceSql(const QString &alias = QStringLiteral("u"));

CommissionTotals marketerCommissionTotals(const QVariant &marketerId);
CommissionTotals partnerCommissionTotals(const QVariant &partnerId);
CommissionTotals representativeCommissionTotals(const QVariant &userId);

// Pays towards one sale's marketer commission; returns the amount paid.
double payMarketerCommission(const SqlRow &sale, double amount);
CommissionPayout payMarketerCommissions(const QVariant &marketerId, double amount);
CommissionPayout payPartnerCommissions(const QVariant &partnerId, double amount);
CommissionPayout payRepresentativeCommissions(const QVariant &userId, double amount);

} // namespace commission
