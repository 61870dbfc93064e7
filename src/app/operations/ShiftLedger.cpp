/*
 * Keeps a shift's totals in two ways: applyTotals adds a change to the stored row, and summarize
 * works the figures out again from the documents with a single SELECT. summarize only returns its
 * result and writes nothing back. Both bind their values by position, so the order of the
 * placeholders matters, and both treat an empty shift id as nothing to do.
 */
#include "app/operations/ShiftLedger.h"

#include "app/data/DbDriver.h"
#include "app/data/QueryBuilder.h"

namespace shiftledger {

// With stored sales of 100 and refunds of 10, a delta of 50 and 5 gives net sales of 150 - 15 =
// 135. COALESCE counts a NULL column as 0; otherwise the sum would stay NULL.
void applyTotals(const QVariant &shiftId, const ShiftTotals &delta, const QString &now)
{
    if (!shiftId.isValid() || shiftId.isNull() || delta.isZero())
        return;
    // The nets take the old totals plus delta, so they are assigned first: SQLite reads the
    // row as it was on every right-hand side, a server the columns already assigned before.
    QString sql = QStringLiteral(
        "UPDATE shifts SET net_sales = COALESCE(total_sales, 0) + ? - (COALESCE(total_sales_refunds, 0) + ?), "
        "net_purchases = COALESCE(total_purchases, 0) + ? - (COALESCE(total_purchases_refunds, 0) + ?)");
    // The order follows the question marks: the four of the nets, then one for each column, then
    // the time and the id.
    SqlValues values{delta.totalSales, delta.totalSalesRefunds, delta.totalPurchases, delta.totalPurchasesRefunds};
    const QStringList &columns = ShiftTotals::columns();
    for (int i = 0; i < columns.size(); ++i) {
        // Column names go into the text because they cannot be bound; value(i) has to belong to
        // columns().at(i), or an amount lands in the wrong total.
        sql += QStringLiteral(", %1 = COALESCE(%1, 0) + ?").arg(columns.at(i));
        values << delta.value(i);
    }
    sql += QStringLiteral(", updated_at = ? WHERE id = ?");
    values << now << shiftId;
    QueryBuilder::open()->execute(sql, values);
}

const QString &summarizeSql()
{
    // One round trip: one pass over the shift's sales and one over each other table, each
    // through its shift_id index. A sale's method counts what was charged at checkout: its
    // paid amount less the later payments against it, at most its total; the later payments
    // of each sale are summed once.
    const bool mysql = dbDialect() == SqlDialect::Mysql;
    // SQLite's MAX and MIN compare their arguments when given two, but MySQL's are aggregates only
    // and need GREATEST and LEAST for this.
    const QString greatest = mysql ? QStringLiteral("GREATEST") : QStringLiteral("MAX");
    const QString least = mysql ? QStringLiteral("LEAST") : QStringLiteral("MIN");
    // Built on the first call and kept, so the dialect of that call holds for the life of the
    // process. A sale of 100 with 80 paid, 30 of it later, was charged 50; one with 120 paid and
    // nothing later counts 100, and one whose later payments exceed its paid amount counts 0. The
    // aliases are the names summarize reads.
    static const QString sql = QStringLiteral(
        "SELECT s.ts, s.cs, s.ks, s.trs, "
        "(SELECT COALESCE(SUM(grand_total), 0) FROM sale_returns WHERE shift_id = ?) AS sr, "
        "(SELECT COALESCE(SUM(CASE WHEN payment_method = 'cash' THEN grand_total ELSE 0 END), 0)"
        "   FROM sale_returns WHERE shift_id = ?) AS sr_cash, "
        "(SELECT COALESCE(SUM(amount), 0) FROM expenses WHERE shift_id = ?) AS ex, "
        "(SELECT COALESCE(SUM(CASE WHEN payment_method = 'cash' THEN amount ELSE 0 END), 0)"
        "   FROM expenses WHERE shift_id = ?) AS ex_cash, "
        "(SELECT COALESCE(SUM(grand_total), 0) FROM purchases WHERE shift_id = ?) AS pu, "
        "(SELECT COALESCE(SUM(%1(0, %2(COALESCE(grand_total, 0), COALESCE(paid_amount, 0) - COALESCE("
        "   (SELECT SUM(p.amount) FROM payments p WHERE p.payable_type = 'purchase' AND p.payable_id = purchases.id),"
        "   0)))), 0) FROM purchases WHERE shift_id = ? AND status = 'received' AND payment_method = 'cash') AS pu_cash, "
        "(SELECT COALESCE(SUM(grand_total), 0) FROM purchase_returns WHERE shift_id = ?) AS pr, "
        "(SELECT COALESCE(SUM(amount), 0) FROM payments WHERE shift_id = ? AND direction = 'out'"
        "   AND payment_method = 'cash') AS pay_out, "
        "(SELECT COALESCE(SUM(amount), 0) FROM vouchers WHERE shift_id = ? AND type = 'payment'"
        "   AND status = 'active' AND payment_method = 'cash') AS vo_out "
        "FROM (SELECT COALESCE(SUM(c.grand_total), 0) AS ts, "
        "  COALESCE(SUM(CASE WHEN c.payment_method = 'cash' THEN c.charged ELSE 0 END), 0) AS cs, "
        "  COALESCE(SUM(CASE WHEN c.payment_method = 'card' THEN c.charged ELSE 0 END), 0) AS ks, "
        "  COALESCE(SUM(CASE WHEN c.payment_method = 'transfer' THEN c.charged ELSE 0 END), 0) AS trs "
        "  FROM (SELECT grand_total, payment_method, %1(0, %2(COALESCE(grand_total, 0), COALESCE(paid_amount, 0) - "
        "    COALESCE((SELECT SUM(p.amount) FROM payments p WHERE p.payable_type = 'sale' AND p.payable_id = sales.id), "
        "    0))) AS charged FROM sales WHERE shift_id = ? AND status = 'completed') AS c) AS s")
        .arg(greatest, least);
    return sql;
}

// An empty shift id gives zero totals without a query. Cash in is not filled here.
ShiftTotals summarize(const QVariant &shiftId)
{
    ShiftTotals totals;
    if (!shiftId.isValid() || shiftId.isNull())
        return totals;
    const QString &sql = summarizeSql();
    // Counting the marks lets a subquery be added without touching this loop, as long as the
    // statement holds no question mark inside a literal.
    const qsizetype placeholders = sql.count(QLatin1Char('?'));
    SqlValues values;
    for (qsizetype i = 0; i < placeholders; ++i)
        values << shiftId;
    const SqlRows rows = QueryBuilder::open()->select(sql, values);
    // Aggregates without GROUP BY give one row even for a shift with no documents, so there is a
    // first row to read.
    const SqlRow &row = rows.first();
    totals.totalSales = row.toDouble("ts");
    totals.cashSalesTotal = row.toDouble("cs");
    totals.cardSalesTotal = row.toDouble("ks");
    totals.transferSalesTotal = row.toDouble("trs");
    totals.totalSalesRefunds = row.toDouble("sr");
    totals.totalExpenses = row.toDouble("ex");
    totals.totalPurchases = row.toDouble("pu");
    totals.totalPurchasesRefunds = row.toDouble("pr");
    // Later payments are taken out of pu_cash, so they are not counted twice: a purchase of 100
    // with 60 paid at entry and 40 later in cash on the same shift adds 60 there and 40 in
    // pay_out.
    totals.cashOut = row.toDouble("sr_cash") + row.toDouble("ex_cash") + row.toDouble("pu_cash") + row.toDouble("pay_out") +
                     row.toDouble("vo_out");
    return totals;
}

} // namespace shiftledger
