/*
 * Lists who can earn commission and turns stored sales and shares into balances, totals and
 * payments. Marketers, partners and representatives share one set of helpers, steered by a
 * constant Source record that supplies the right, table and columns for each kind. Public
 * functions mostly just pick the record; payments for a person go through payPerson, which spreads
 * one amount over completed sales from oldest to newest. Payment of a single sale's marketer
 * commission has its own path, with the same right, rounding and limit checks.
 */
#include "app/contacts/CommissionLedger.h"

#include "app/core/AppError.h"
#include "app/core/Clock.h"
#include "app/core/Numbers.h"
#include "app/data/QueryBuilder.h"
#include "app/data/SqlNames.h"
#include "app/shell/StoreRights.h"

#include <algorithm>

namespace commission {

namespace {

// Slack for comparing money held as doubles: far below a cent, yet wide enough to absorb binary
// rounding error in sums and differences.
constexpr double kTolerance = 1e-6;

// Where each kind of person's commission is kept.
struct Source
{
    const char *right;       // the right that pays this kind of person
    const char *table;       // rows walked by a payment
    // Bare column names: qualified() prefixes them for reads, while payPerson also uses `paid`
    // unprefixed as the key of the record it writes.
    const char *owed;
    const char *paid;
    const char *person;      // column naming the person
    const char *from;        // FROM clause of the totals and the payment walk
};

const Source kMarketer{"marketers.edit", "sales", "marketer_commission", "paid_marketer_commission", "marketer_id", "sales s"};
const Source kRepresentative{"representatives.edit", "sales", "representative_commission", "paid_representative_commission",
                             "representative_id", "sales s"};
// Partner commission sits on the share row, so the join is needed to reach the sale's status and
// invoice date.
const Source kPartner{"partners.edit", "sale_partners", "commission", "paid_commission", "partner_id",
                      "sale_partners sp JOIN sales s ON s.id = sp.sale_id"};

// Tells partners apart by the address of the record, so callers must pass the constants above by
// reference; a copy of kPartner would get the "s." prefix.
QString qualified(const Source &source, const char *column)
{
    return QString::fromLatin1(&source == &kPartner ? "sp." : "s.") + QLatin1String(column);
}

QString balanceSql(const Source &source, const QString &alias)
{
    // The alias becomes part of the SQL text and cannot be bound as a parameter, so it must pass
    // as an identifier first.
    sqlnames::requireIdentifier(alias);
    return QStringLiteral("(SELECT COALESCE(SUM(%1 - %2), 0) FROM %3 WHERE %4 = %5.id AND s.status = 'completed') "
                          "AS commission_balance")
        .arg(qualified(source, source.owed), qualified(source, source.paid), QLatin1String(source.from),
             qualified(source, source.person), alias);
}

CommissionTotals totals(const Source &source, const QVariant &personId)
{
    // An aggregate without GROUP BY yields one row even when no sale matches, so first() below has
    // a row to read; COALESCE turns the empty sum into 0.
    const SqlRows rows = QueryBuilder::open()->select(
        QStringLiteral("SELECT COALESCE(SUM(%1), 0) AS owed, COALESCE(SUM(%2), 0) AS paid FROM %3 "
                       "WHERE %4 = ? AND s.status = 'completed'")
            .arg(qualified(source, source.owed), qualified(source, source.paid), QLatin1String(source.from),
                 qualified(source, source.person)),
        {personId});
    CommissionTotals result;
    result.commission = num::roundCents(rows.first().toDouble("owed"));
    result.paid = num::roundCents(rows.first().toDouble("paid"));
    result.balance = num::roundCents(result.commission - result.paid);
    return result;
}

[[noreturn]] void refuseNotPositive()
{
    throw AppError(QStringLiteral("Amount must be greater than zero"), QStringLiteral("AMOUNT_NOT_POSITIVE"));
}

[[noreturn]] void refuseExceeding()
{
    throw AppError(QStringLiteral("Amount exceeds the unpaid commission"), QStringLiteral("AMOUNT_EXCEEDS_UNPAID"));
}

// Spreads one payment over a person's unpaid rows. With rows owing 30 (10 paid) and 50 (0 paid), a
// payment of 40 puts 20 on the first and 20 on the second, and returns amount 40 with 2 rows
// touched.
CommissionPayout payPerson(const Source &source, const QVariant &personId, double requested)
{
    StoreRights::require(QLatin1String(source.right));
    // Rounding comes before the test, so a request such as 0.004 becomes 0 and is refused.
    const double amount = num::roundCents(requested);
    if (!(amount > 0))
        refuseNotPositive();
    return QueryBuilder::transaction([&](QueuedConnection &db) {
        struct Row
        {
            QVariant id;
            QString date;
            double owed;
            double paid;
        };
        const SqlRows stored = db.select(
            QStringLiteral("SELECT %1 AS id, s.invoice_date AS invoice_date, %2 AS owed, %3 AS paid FROM %4 "
                           "WHERE %5 = ? AND s.status = 'completed'")
                .arg(qualified(source, "id"), qualified(source, source.owed), qualified(source, source.paid),
                     QLatin1String(source.from), qualified(source, source.person)),
            {personId});
        QList<Row> rows;
        for (const SqlRow &row : stored) {
            const Row item{row.value("id"), row.text("invoice_date"), num::roundCents(row.toDouble("owed")),
                           num::roundCents(row.toDouble("paid"))};
            // Settled and overpaid rows drop out here, so an overpaid row does not reduce what can
            // be paid on the others.
            if (item.owed - item.paid > kTolerance)
                rows.append(item);
        }
        // Rows with the same invoice date are ordered by numeric id, which keeps the allocation
        // the same from run to run.
        std::sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
            return a.date != b.date ? a.date < b.date : a.id.toLongLong() < b.id.toLongLong();
        });
        double unpaid = 0;
        for (const Row &row : rows)
            unpaid += row.owed - row.paid;
        // Checked before any update is built, so an excessive request changes no row. Passing it
        // also means the loop below can place the whole amount.
        if (amount > num::roundCents(unpaid) + kTolerance)
            refuseExceeding();

        const QString now = stamp::nowLocal();
        QList<SqlRecord> updates;
        double remaining = amount;
        for (const Row &row : rows) {
            if (remaining <= kTolerance)
                break;
            // A row takes at most its own unpaid part; what is left moves on to the next row.
            const double pay = std::min(remaining, num::roundCents(row.owed - row.paid));
            // The record carries the new paid total, not an increment, so it depends on the `paid`
            // value read earlier in this transaction.
            updates.append({{"id", row.id}, {source.paid, num::roundCents(row.paid + pay)}, {"updated_at", now}});
            // Rounded at each step so that subtraction errors do not build up into a stray
            // remainder.
            remaining = num::roundCents(remaining - pay);
        }
        if (!updates.isEmpty())
            QueryBuilder::table(QLatin1String(source.table)).pulckUpdate(updates);
        return CommissionPayout{amount, int(updates.size())};
    });
}

} // namespace

// Selects the id, basis and rate that salePartnerRows reads when it builds the shares of a sale.
SqlRows listActivePartners()
{
    return QueryBuilder::table(QStringLiteral("contacts"))
        .select("id", "name", "commission_type", "commission_value")
        .where("type", QStringLiteral("partner"))
        .where("is_active", 1)
        .orderByAsc("id")
        .get();
}

std::optional<SqlRow> findRepresentative(const QVariant &userId)
{
    // A missing id, whether invalid, null or empty text, is answered without a query.
    if (!userId.isValid() || userId.isNull() || userId.toString().isEmpty())
        return std::nullopt;
    const SqlRows rows = QueryBuilder::table(QStringLiteral("users"))
                             .select("id", "name", "type", "commission_type", "commission_value")
                             .where("id", userId)
                             .first();
    // The type is tested after the read, so an existing user of another type gives the same
    // nullopt as an unknown id.
    if (rows.isEmpty() || rows.first().text("type") != QLatin1String("representative"))
        return std::nullopt;
    return rows.first();
}

SqlRows listSalePartners(const QVariant &saleId)
{
    return QueryBuilder::table(QStringLiteral("sale_partners as sp"))
        .select(QStringLiteral("sp.*"), QStringLiteral("c.name AS partner_name"), QStringLiteral("c.mobile AS partner_mobile"))
        .leftJoin(QStringLiteral("contacts as c"), "c.id", "=", "sp.partner_id")
        .where("sp.sale_id", saleId)
        .orderByAsc("sp.id")
        .get();
}

QString marketerCommissionBalanceSql(const QString &alias) { return balanceSql(kMarketer, alias); }
QString partnerCommissionBalanceSql(const QString &alias) { return balanceSql(kPartner, alias); }
QString representativeCommissionBalanceSql(const QString &alias) { return balanceSql(kRepresentative, alias); }

CommissionTotals marketerCommissionTotals(const QVariant &marketerId) { return totals(kMarketer, marketerId); }
CommissionTotals partnerCommissionTotals(const QVariant &partnerId) { return totals(kPartner, partnerId); }
CommissionTotals representativeCommissionTotals(const QVariant &userId) { return totals(kRepresentative, userId); }

// Takes only the id from `sale`; the owed and paid figures are read again inside the transaction,
// so a stale row on screen does not decide the limit.
double payMarketerCommission(const SqlRow &sale, double requested)
{
    StoreRights::require(QLatin1String(kMarketer.right));
    const double amount = num::roundCents(requested);
    if (!(amount > 0))
        refuseNotPositive();
    return QueryBuilder::transaction([&](QueuedConnection &db) {
        const SqlRows rows = db.select(QStringLiteral("SELECT marketer_commission, paid_marketer_commission FROM sales "
                                                      "WHERE id = ?"),
                                       {sale.value("id")});
        if (rows.isEmpty())
            throw AppError(QStringLiteral("Record not found"), QStringLiteral("NOT_FOUND"));
        const double owed = num::roundCents(rows.first().toDouble("marketer_commission"));
        const double paid = num::roundCents(rows.first().toDouble("paid_marketer_commission"));
        // With 50 owed and 20 paid, 30 is accepted and 30.01 is refused.
        if (amount > num::roundCents(owed - paid) + kTolerance)
            refuseExceeding();
        // Adds to the stored value, with COALESCE because NULL plus a number stays NULL in SQL.
        // The bound increment is the rounded new total minus the old one: 20 paid plus 30 gives
        // round(50) - 20 = 30.
        db.execute(QStringLiteral("UPDATE sales SET paid_marketer_commission = COALESCE(paid_marketer_commission, 0) + ?, "
                                  "updated_at = ? WHERE id = ?"),
                   {num::roundCents(paid + amount) - paid, stamp::nowLocal(), sale.value("id")});
        return amount;
    });
}

CommissionPayout payMarketerCommissions(const QVariant &marketerId, double amount)
{
    return payPerson(kMarketer, marketerId, amount);
}

CommissionPayout payPartnerCommissions(const QVariant &partnerId, double amount)
{
    return payPerson(kPartner, partnerId, amount);
}

CommissionPayout payRepresentativeCommissions(const QVariant &userId, double amount)
{
    return payPerson(kRepresentative, userId, amount);
}

} // namespace commission
