/*
 * Recomputes stored figures from the documents behind them and returns each disagreement as a line
 * of text, so an empty list means nothing differed. check() runs the parts and joins their faults.
 * The table in kinds() tells the parts which tables, stock direction and balance sign belong to a
 * document type, so one set of queries serves them all. What created() was told gives checkPaid()
 * the one figure it does not take from the database.
 */
#include "support/LedgerInvariants.h"

#include "app/catalog/FifoCosting.h"
#include "app/data/QueryBuilder.h"
#include "app/operations/ShiftLedger.h"
#include "app/operations/ShiftTotals.h"

#include <QMap>

#include <array>
#include <set>
#include <tuple>

#include <cmath>

namespace {

// Sums of doubles rarely match to the last bit: 0.1 + 0.2 misses 0.3 by about 6e-17 and passes,
// while a difference of 0.01 is reported.
constexpr double kTolerance = 1e-6;

bool differs(double a, double b)
{
    return std::fabs(a - b) > kTolerance;
}

// An empty condition becomes one that is true for every row, so the result can follow WHERE or AND
// without a special case.
QString where(const QString &test)
{
    return test.isEmpty() ? QStringLiteral("1 = 1") : test;
}

// Only values can be bound to a question mark. Table and column names are set into the text with
// arg() beforehand, and come from the kinds() table or from constants here.
SqlRows rows(const QString &sql, const SqlValues &values = {})
{
    return QueryBuilder::open()->select(sql, values);
}

} // namespace

// The list is static and handed out by reference, so a change made by a caller lasts for the whole
// process and affects every later check. A purchase counts for stock and balance only once
// received; the other kinds carry no condition. Returns have the sign -1 because they take back
// what their purchase or sale added to the balance.
QList<LedgerInvariants::Kind> &LedgerInvariants::kinds()
{
    static QList<Kind> list{
        {QStringLiteral("purchase"), QStringLiteral("purchases"), QStringLiteral("purchase_items"),
         QStringLiteral("purchase_id"), QStringLiteral("in"), QStringLiteral("d.status = 'received'"),
         QStringLiteral("supplier_id"), 1, QStringLiteral("d.status = 'received'")},
        {QStringLiteral("purchase_return"), QStringLiteral("purchase_returns"), QStringLiteral("purchase_return_items"),
         QStringLiteral("purchase_return_id"), QStringLiteral("out"), QString(), QStringLiteral("supplier_id"), -1,
         QString()},
        {QStringLiteral("sale"), QStringLiteral("sales"), QStringLiteral("sale_items"), QStringLiteral("sale_id"),
         QStringLiteral("out"), QString(), QStringLiteral("customer_id"), 1, QString(), true},
        {QStringLiteral("sale_return"), QStringLiteral("sale_returns"), QStringLiteral("sale_return_items"),
         QStringLiteral("sale_return_id"), QStringLiteral("in"), QString(), QStringLiteral("customer_id"), -1, QString(),
         true},
    };
    return list;
}

// Both this amount and the payments rows are added up in checkPaid(), so it must be the part that
// has no payments row. A second call for the same document replaces the first amount.
void LedgerInvariants::created(const QString &kind, qint64 id, double paidAtCreation)
{
    m_paidAtCreation.insert({kind, id}, paidAtCreation);
}

// Two rules: the paid amount lies between 0 and the total, and it equals the amount at creation
// plus the payments since. With a total of 100, 30 paid at creation and payments of 50, it must be
// 80.
QStringList LedgerInvariants::checkPaid(const Kind &kind) const
{
    QStringList faults;
    const SqlRows documents =
        rows(QStringLiteral("SELECT d.id, COALESCE(d.grand_total, 0) AS total, COALESCE(d.paid_amount, 0) AS paid, "
                            "COALESCE((SELECT SUM(p.amount) FROM payments p WHERE p.payable_type = ? AND p.payable_id = d.id), 0)"
                            " AS payments FROM %1 d ORDER BY d.id")
                 .arg(kind.table),
             {kind.name});
    for (const SqlRow &d : documents) {
        const qint64 id = d.value("id").toLongLong();
        const double total = d.toDouble("total");
        const double paid = d.toDouble("paid");
        if (paid < -kTolerance || paid > total + kTolerance)
            faults << QStringLiteral("%1 %2: paid %3 outside 0..%4").arg(kind.name).arg(id).arg(paid).arg(total);
        // Documents that created() was not told about get the range check only.
        const auto found = m_paidAtCreation.constFind({kind.name, id});
        if (found != m_paidAtCreation.constEnd() && differs(paid, *found + d.toDouble("payments")))
            faults << QStringLiteral("%1 %2: paid %3 is not %4 at creation + %5 of payments")
                          .arg(kind.name)
                          .arg(id)
                          .arg(paid)
                          .arg(*found)
                          .arg(d.toDouble("payments"));
    }
    return faults;
}

// Builds two maps with the same key, document and product: what the lines call for and what the
// stock rows hold. It then compares them over the keys of both.
QStringList LedgerInvariants::checkStock(const Kind &kind)
{
    QStringList faults;
    if (kind.itemsTable.isEmpty())
        return faults;
    // What the lines say, per document and product, for the documents that keep stock.
    QMap<QPair<qint64, qint64>, double> expected;
    // The LEFT JOIN keeps lines whose product row is gone, so they still count for the kinds that
    // do not look at the product's settings.
    const SqlRows lines = rows(QStringLiteral("SELECT i.%1 AS document_id, i.product_id, i.quantity, i.unit_factor, "
                                              "pr.product_type, pr.allow_stock FROM %2 i JOIN %3 d ON d.id = i.%1 "
                                              "LEFT JOIN products pr ON pr.id = i.product_id WHERE %4")
                                   .arg(kind.itemsKey, kind.itemsTable, kind.table, where(kind.stockedWhen)));
    for (const SqlRow &line : lines) {
        const qint64 document = line.value("document_id").toLongLong();
        // A set moves its components instead of itself: 2 sets with 3 of a component each call for
        // 6 of it. Components that keep no stock are left out by the query.
        if (kind.keptProductsOnly && line.text("product_type") == QLatin1String("combo")) {
            // Components are counted in base units per set.
            for (const SqlRow &component :
                 rows(QStringLiteral("SELECT ci.component_product_id, ci.quantity FROM product_combo_items ci JOIN products "
                                     "c ON c.id = ci.component_product_id WHERE ci.combo_product_id = ? AND c.allow_stock = 1"),
                      {line.value("product_id")}))
                expected[{document, component.value("component_product_id").toLongLong()}] +=
                    FifoCosting::round4(line.toDouble("quantity") * component.toDouble("quantity"));
            continue;
        }
        // Sales and their returns are expected to move stock only for products that keep it;
        // purchases and their returns have a row due for each product on their lines.
        if (kind.keptProductsOnly && line.toInt("allow_stock") != 1)
            continue;
        // A line without a factor is already in base units. With one, 2 boxes of 12 make 24. Each
        // line is rounded by itself before it is added, not the sum.
        const double factor = line.isNull("unit_factor") ? 1.0 : line.toDouble("unit_factor");
        expected[{document, line.value("product_id").toLongLong()}] +=
            FifoCosting::round4(line.toDouble("quantity") * factor);
    }
    QMap<QPair<qint64, qint64>, double> actual;
    // Grouping by type as well lets a row of the wrong direction show up by itself. Its quantity
    // is still added below, so the type and the amount are judged separately.
    const SqlRows stock = rows(QStringLiteral("SELECT source_id, product_id, type, SUM(quantity) AS quantity "
                                              "FROM stock_movements WHERE source_type = ? GROUP BY source_id, product_id, type"),
                               {kind.name});
    for (const SqlRow &row : stock) {
        const QPair<qint64, qint64> key{row.value("source_id").toLongLong(), row.value("product_id").toLongLong()};
        if (row.text("type") != kind.stockType)
            faults << QStringLiteral("%1 %2: a stock row of type %3").arg(kind.name).arg(key.first).arg(row.text("type"));
        actual[key] += row.toDouble("quantity");
    }
    // Used as a set of keys only; the values are not read. Taking the keys of both maps finds
    // stock rows without a line as well as lines without a stock row, since value() gives 0 for a
    // key that is absent.
    QMap<QPair<qint64, qint64>, double> keys = expected;
    for (auto it = actual.cbegin(); it != actual.cend(); ++it)
        keys.insert(it.key(), 0);
    for (auto it = keys.cbegin(); it != keys.cend(); ++it)
        if (differs(expected.value(it.key()), actual.value(it.key())))
            faults << QStringLiteral("%1 %2: product %3 has %4 in stock rows, its lines say %5")
                          .arg(kind.name)
                          .arg(it.key().first)
                          .arg(it.key().second)
                          .arg(actual.value(it.key()))
                          .arg(expected.value(it.key()));
    return faults;
}

// Looks at the stock rows themselves, first their form and then whether their source exists.
QStringList LedgerInvariants::checkLedgerRows()
{
    QStringList faults;
    // The direction is in the type, so a quantity must not be negative; zero is accepted.
    for (const SqlRow &row : rows(QStringLiteral("SELECT id, type, quantity FROM stock_movements WHERE type NOT IN "
                                                 "('in', 'out') OR quantity IS NULL OR quantity < 0 ORDER BY id")))
        faults << QStringLiteral("stock row %1: %2 of %3").arg(row.value("id").toLongLong()).arg(row.text("type"), row.text("quantity"));
    // An opening row has the product itself as its source; for the other source types the id is
    // that of a document in the kind's own table.
    QList<QPair<QString, QString>> sources{{QStringLiteral("opening"), QStringLiteral("products")}};
    for (const Kind &kind : kinds())
        sources.append({kind.name, kind.table});
    for (const auto &[type, table] : sources)
        for (const SqlRow &row : rows(QStringLiteral("SELECT sm.id, sm.source_id FROM stock_movements sm WHERE sm.source_type = ? "
                                                     "AND NOT EXISTS (SELECT 1 FROM %1 d WHERE d.id = sm.source_id) ORDER BY sm.id")
                                          .arg(table),
                                      {type}))
            faults << QStringLiteral("stock row %1: %2 %3 does not exist")
                          .arg(row.value("id").toLongLong())
                          .arg(type)
                          .arg(row.value("source_id").toLongLong());
    return faults;
}

// An active voucher is split in full between payments and its rest: an amount of 100 with 70
// settled must leave 30.
QStringList LedgerInvariants::checkVouchers()
{
    QStringList faults;
    const SqlRows vouchers = rows(
        QStringLiteral("SELECT v.id, v.status, COALESCE(v.amount, 0) AS amount, COALESCE(v.unallocated_amount, 0) AS rest, "
                       "(SELECT COALESCE(SUM(p.amount), 0) FROM payments p WHERE p.voucher_id = v.id) AS settled "
                       "FROM vouchers v ORDER BY v.id"));
    for (const SqlRow &v : vouchers) {
        const qint64 id = v.value("id").toLongLong();
        const double settled = v.toDouble("settled");
        // Any status but active must have no payments left. The amount and the rest are not
        // compared then, hence the continue.
        if (v.text("status") != QLatin1String("active")) {
            if (differs(settled, 0))
                faults << QStringLiteral("voucher %1: cancelled, still settles %2").arg(id).arg(settled);
            continue;
        }
        if (v.toDouble("rest") < -kTolerance)
            faults << QStringLiteral("voucher %1: a rest of %2").arg(id).arg(v.toDouble("rest"));
        if (differs(v.toDouble("amount"), settled + v.toDouble("rest")))
            faults << QStringLiteral("voucher %1: amount %2, settled %3 + rest %4")
                          .arg(id)
                          .arg(v.toDouble("amount"))
                          .arg(settled)
                          .arg(v.toDouble("rest"));
    }
    return faults;
}

// Rebuilds each account from the opening balance, the unpaid part of the documents and the rests
// of active vouchers. With an opening of 50, a sale of 200 with 80 paid, an unpaid sale return of
// 30 and a receipt for sales with a rest of 40, the balance must be 50 + 120 - 30 - 40 = 100.
QStringList LedgerInvariants::checkBalances()
{
    QMap<qint64, double> account;
    for (const SqlRow &contact : rows(QStringLiteral("SELECT id, COALESCE(opening_balance, 0) AS opening FROM contacts")))
        account[contact.value("id").toLongLong()] = contact.toDouble("opening");
    for (const Kind &kind : kinds()) {
        if (kind.contactColumn.isEmpty())
            continue;
        // Documents without a contact belong to no account and are left out.
        const SqlRows sums = rows(QStringLiteral("SELECT d.%1 AS contact_id, SUM(COALESCE(d.grand_total, 0) - "
                                                 "COALESCE(d.paid_amount, 0)) AS due FROM %2 d "
                                                 "WHERE d.%1 IS NOT NULL AND %3 GROUP BY d.%1")
                                      .arg(kind.contactColumn, kind.table, where(kind.balanceWhen)));
        // Unpaid purchases and unpaid sales both raise the account, and returns lower it. A
        // contact that is both supplier and customer has all of them in one sum.
        for (const SqlRow &sum : sums)
            account[sum.value("contact_id").toLongLong()] += kind.balanceSign * sum.toDouble("due");
    }
    // What a voucher settled is in its documents' paid amounts; its rest moves the balance
    // on its own: a receipt lowers what is owed, a payment raises it.
    const SqlRows rests = rows(QStringLiteral("SELECT contact_id, payable_type, SUM(unallocated_amount) AS rest FROM "
                                              "vouchers WHERE status = 'active' GROUP BY contact_id, payable_type"));
    for (const SqlRow &rest : rests) {
        const QString kind = rest.text("payable_type");
        // Rests for sales and purchases lower the account; those for any other payable type raise
        // it, the opposite sign, as with the documents.
        const double sign = kind == QLatin1String("sale") || kind == QLatin1String("purchase") ? -1 : 1;
        account[rest.value("contact_id").toLongLong()] += sign * rest.toDouble("rest");
    }
    QStringList faults;
    for (const SqlRow &contact : rows(QStringLiteral("SELECT id, COALESCE(balance, 0) AS balance FROM contacts ORDER BY id"))) {
        const qint64 id = contact.value("id").toLongLong();
        if (differs(contact.toDouble("balance"), account.value(id)))
            faults << QStringLiteral("contact %1: balance %2, its account says %3")
                          .arg(id)
                          .arg(contact.toDouble("balance"))
                          .arg(account.value(id));
    }
    return faults;
}

// Compares the totals kept in the shift's row with the documents. Passing false for runningTotals
// skips the column by column comparison, but the cash received is checked in both cases.
QStringList LedgerInvariants::checkShift(const QVariant &shiftId, bool runningTotals)
{
    QStringList faults;
    const SqlRows found = QueryBuilder::table("shifts").findById(shiftId);
    // Without a row there is nothing to compare, so this is the only fault returned.
    if (found.isEmpty())
        return {QStringLiteral("shift %1: not found").arg(shiftId.toString())};
    const ShiftTotals running = ShiftTotals::fromRow(found.first());
    if (runningTotals) {
        const ShiftTotals summed = shiftledger::summarize(shiftId);
        const QStringList &columns = ShiftTotals::columns();
        // Here cash_in is passed over because it has its own query below.
        for (int i = 0; i < columns.size(); ++i)
            if (columns.at(i) != QLatin1String("cash_in") && differs(running.value(i), summed.value(i)))
                faults << QStringLiteral("shift %1: %2 runs at %3, the documents sum to %4")
                              .arg(shiftId.toString(), columns.at(i))
                              .arg(running.value(i))
                              .arg(summed.value(i));
    }
    // Cash comes in three ways: incoming payments, purchase returns refunded in cash, and active
    // receipts. Cash amounts of 100, 20 and 30 must give 150. Each subquery has its own question
    // mark, so the id is passed three times.
    const SqlRows cash = rows(
        QStringLiteral("SELECT (SELECT COALESCE(SUM(amount), 0) FROM payments WHERE shift_id = ? AND direction = 'in' "
                       "AND payment_method = 'cash') + (SELECT COALESCE(SUM(grand_total), 0) FROM purchase_returns "
                       "WHERE shift_id = ? AND payment_method = 'cash') + (SELECT COALESCE(SUM(amount), 0) FROM vouchers "
                       "WHERE shift_id = ? AND type = 'receipt' AND status = 'active' AND payment_method = 'cash') AS cash_in"),
        {shiftId, shiftId, shiftId});
    if (differs(running.cashIn, cash.first().toDouble("cash_in")))
        faults << QStringLiteral("shift %1: cash in %2, the drawer received %3")
                      .arg(shiftId.toString())
                      .arg(running.cashIn)
                      .arg(cash.first().toDouble("cash_in"));
    return faults;
}

// Adds up the document lines per day, branch and product, then compares in both directions: every
// summary row needs documents behind it, and every sum needs a row.
QStringList LedgerInvariants::checkSummaries()
{
    using Key = std::tuple<QString, qint64, qint64>; // day, branch, product
    using Sums = std::array<double, 7>; // lines, qty, total, cost, returned qty, total, cost
    QMap<Key, Sums> expected;
    // The number given as first picks the slots: 0 fills the sold figures in 1 to 3 and counts the
    // line in slot 0, while 3 fills the returned figures in 4 to 6, which have no line count.
    const auto add = [&expected](const SqlRow &line, const QString &date, int first) {
        // The first ten characters cut a time off the date, so lines of one day share a key. A
        // document without a branch goes under branch 0.
        const Key key{line.text(date).left(10), line.isNull("branch_id") ? 0 : line.value("branch_id").toLongLong(),
                      line.value("product_id").toLongLong()};
        // A new key starts with seven zeros.
        Sums &sums = expected[key];
        const double quantity = line.toDouble("quantity");
        const double factor = line.isNull("unit_factor") ? 1.0 : line.toDouble("unit_factor");
        if (first == 0)
            sums[0] += 1;
        sums[std::size_t(first + 1)] += quantity * factor;
        sums[std::size_t(first + 2)] += line.toDouble("line_total");
        // The quantity is not multiplied by the factor here, as the cost is taken per unit of the
        // line: 2 boxes of 12 at a cost of 30 count as 24 pieces and a cost of 60.
        sums[std::size_t(first + 3)] += quantity * line.toDouble("unit_cost");
    };
    for (const SqlRow &line : rows(QStringLiteral("SELECT s.invoice_date, s.branch_id, i.product_id, i.quantity, i.unit_factor, "
                                                  "i.line_total, i.unit_cost FROM sales s JOIN sale_items i ON i.sale_id = s.id "
                                                  "WHERE s.status = 'completed'")))
        add(line, QStringLiteral("invoice_date"), 0);
    // Only returns tied to a sale count, and they fall on the day of the return, not that of the
    // sale.
    for (const SqlRow &line : rows(QStringLiteral("SELECT r.return_date, r.branch_id, i.product_id, i.quantity, i.unit_factor, "
                                                  "i.line_total, i.unit_cost FROM sale_returns r JOIN sale_return_items i ON "
                                                  "i.sale_return_id = r.id WHERE r.sale_id IS NOT NULL")))
        add(line, QStringLiteral("return_date"), 3);

    QStringList faults;
    // The order must match the slots of Sums, since the loop below pairs them by index.
    const QStringList columns{"sold_lines",   "sold_qty",       "sold_total",   "sold_cost",
                              "returned_qty", "returned_total", "returned_cost"};
    // Serves twice: to spot a key that has two rows, and after the loop to find sums that have
    // none.
    std::set<Key> seen;
    for (const SqlRow &row : rows(QStringLiteral("SELECT * FROM summary_product_days"))) {
        const Key key{row.text("day"), row.value("branch_id").toLongLong(), row.value("product_id").toLongLong()};
        const QString name = QStringLiteral("summary %1 branch %2 product %3")
                                 .arg(std::get<0>(key))
                                 .arg(std::get<1>(key))
                                 .arg(std::get<2>(key));
        if (seen.count(key))
            faults << name + QStringLiteral(": twice");
        seen.insert(key);
        const auto found = expected.constFind(key);
        // A row without documents is a fault even if all its figures are zero, and there are no
        // sums to compare it with.
        if (found == expected.constEnd()) {
            faults << name + QStringLiteral(": no document has it");
            continue;
        }
        for (int i = 0; i < columns.size(); ++i)
            if (differs(row.toDouble(columns.at(i)), (*found)[std::size_t(i)]))
                faults << name + QStringLiteral(": %1 %2, the documents say %3")
                                     .arg(columns.at(i))
                                     .arg(row.toDouble(columns.at(i)))
                                     .arg((*found)[std::size_t(i)]);
    }
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        if (!seen.count(it.key()))
            faults << QStringLiteral("summary %1 branch %2 product %3: missing")
                          .arg(std::get<0>(it.key()))
                          .arg(std::get<1>(it.key()))
                          .arg(std::get<2>(it.key()));
    return faults;
}

// The paid and stock checks take one kind at a time; the others cover all kinds in one call and so
// stand outside the loop.
QStringList LedgerInvariants::check(const QVariant &openShiftId, bool runningTotals) const
{
    QStringList faults;
    faults << checkSummaries();
    for (const Kind &kind : kinds()) {
        faults << checkPaid(kind);
        faults << checkStock(kind);
    }
    faults << checkLedgerRows();
    faults << checkVouchers();
    faults << checkBalances();
    // Without an open shift the caller passes an invalid or null id, and the shift check is left
    // out.
    if (openShiftId.isValid() && !openShiftId.isNull())
        faults << checkShift(openShiftId, runningTotals);
    return faults;
}
