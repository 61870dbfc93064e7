/*
 * Turns a report id into one SQL text, or an empty string when the id is unknown. statement()
 * picks the text and fills its %n marks with fragments shared between reports, while the ?n
 * parameters stay in place for the caller to bind. Reports by day stack their sources with UNION
 * ALL and then group by date, so a day found in just one source keeps its row. Paged lists take
 * their totals from window functions, which SQL evaluates before LIMIT, so ten rows carry the sums
 * of the whole result.
 */
#pragma once

#include <QString>

// The best statement written by hand for each report's first page and totals (or, for the
// reports computed in memory, all of its rows), in SQLite's words: ?1 and ?2 the period, ?3
// and ?4 the near-expiry window. bench_reports runs them on the year file; on a server the
// ones its dialect reads as they stand are run with the numbered parameters bound in order.
namespace handwritten {

// The period's pieces: ?1 the first day, ?2 the day after the last.
inline const QString kSales = QStringLiteral("s.status = 'completed' AND s.invoice_date >= ?1 AND s.invoice_date < ?2");
// Signs a stock movement so that a plain SUM gives what is on hand: 10 in and 3 out make 7. Every
// type other than 'in' counts as outgoing.
inline const QString kSignedQty = QStringLiteral("CASE WHEN type = 'in' THEN quantity ELSE -quantity END");

// A parenthesised subquery to join under an alias, giving net quantity q and net value v for each
// product: 10 in at 2 and 3 out at 2 make q = 7 and v = 14. Products without movements have no
// row, so callers use a LEFT JOIN and treat a missing q as 0.
inline QString ledgerByProduct()
{
    return QStringLiteral("(SELECT product_id, SUM(%1) AS q, SUM((%1) * COALESCE(unit_cost, 0)) AS v FROM stock_movements "
                          "GROUP BY product_id)")
        .arg(kSignedQty);
}

// The profit of one sale, as an expression that needs the outer query to call the sale s. A sale
// of 100 costing 60, with 20 returned whose goods cost 12, gives 100 - 20 - 60 + 12 = 32. Separate
// subqueries keep lines and returns from multiplying each other, and each falls back to 0 because
// one NULL would turn the whole result into NULL.
inline QString saleProfit()
{
    return QStringLiteral("(COALESCE(s.grand_total, 0) - COALESCE((SELECT SUM(grand_total) FROM sale_returns WHERE sale_id = "
                          "s.id), 0) - COALESCE((SELECT SUM(quantity * COALESCE(unit_cost, 0)) FROM sale_items WHERE sale_id = "
                          "s.id), 0) + COALESCE((SELECT SUM(ri.quantity * COALESCE(ri.unit_cost, 0)) FROM sale_return_items ri "
                          "JOIN sale_returns rr ON rr.id = ri.sale_return_id WHERE rr.sale_id = s.id), 0))");
}

// The fragments for a report go in through a single arg() call, which replaces all marks in one
// pass and does not search the inserted text for more. Not every report uses every parameter:
// near-expiry reads just ?3 and ?4, while current-stock, low-stock and the two due reports read
// none, so bind only what the text contains.
inline QString statement(const QString &id)
{
    // The end is exclusive, so times on the last day are kept: for January 2026 the bounds are
    // 2026-01-01 and 2026-02-01, and 2026-01-31 23:59:59 still falls inside.
    const QString range = QStringLiteral("%1 >= ?1 AND %1 < ?2");
    // Returns count on the day they were made, not on the day of the sale. Each branch fills the
    // other's columns with 0, so 3 sales totalling 300 and a return of 40 on one day merge into
    // one row with 3, 300 and 40. Returns without a sale are left out.
    if (id == QLatin1String("daily-sales"))
        return QStringLiteral("SELECT d, SUM(n), SUM(sub), SUM(tax), SUM(disc), SUM(tot), SUM(ret) FROM (SELECT DATE(invoice_date) AS "
                              "d, COUNT(*) AS n, SUM(COALESCE(subtotal, 0)) AS sub, SUM(COALESCE(tax_total, 0)) AS tax, "
                              "SUM(COALESCE(discount, 0)) AS disc, SUM(COALESCE(grand_total, 0)) AS tot, 0 AS ret FROM sales s "
                              "WHERE %1 GROUP BY 1 UNION ALL SELECT DATE(return_date), 0, 0, 0, 0, 0, SUM(COALESCE(grand_total, "
                              "0)) FROM sale_returns WHERE sale_id IS NOT NULL AND %2 GROUP BY 1) days GROUP BY d ORDER BY d")
            .arg(kSales, range.arg("return_date"));
    // Sales and returns are each summed by product before they meet, so several returns cannot
    // multiply the sale lines. Sales of 100 costing 60, with returns of 20 costing 12, give net
    // 80, cost 48 and profit 32. A product only returned in the period does not appear, since the
    // join starts from sales. Names are looked up after LIMIT, for ten rows at most, and the order
    // is stated again because a join does not promise to keep it.
    if (id == QLatin1String("product-sales"))
        return QStringLiteral(
                   "WITH sl AS (SELECT si.product_id AS pid, SUM(si.quantity * COALESCE(si.unit_factor, 1)) AS qty, "
                   "SUM(COALESCE(si.line_total, 0)) AS sales, SUM(si.quantity * COALESCE(si.unit_cost, 0)) AS cost FROM sales s "
                   "JOIN sale_items si ON si.sale_id = s.id WHERE %1 GROUP BY si.product_id), r AS (SELECT sri.product_id AS "
                   "pid, SUM(COALESCE(sri.line_total, 0)) AS rtn, SUM(sri.quantity * COALESCE(sri.unit_cost, 0)) AS rcost FROM "
                   "sale_returns sr JOIN sale_return_items sri ON sri.sale_return_id = sr.id WHERE sr.sale_id IS NOT NULL AND "
                   "%2 GROUP BY sri.product_id), x AS (SELECT sl.pid, sl.qty, sl.sales, COALESCE(r.rtn, 0) AS returns, "
                   "sl.cost - COALESCE(r.rcost, 0) AS cost, sl.sales - COALESCE(r.rtn, 0) AS net FROM sl LEFT JOIN r ON "
                   "r.pid = sl.pid), page AS (SELECT x.*, net - cost AS profit, COUNT(*) OVER () AS n, SUM(qty) OVER (), "
                   "SUM(sales) OVER (), SUM(returns) OVER (), SUM(cost) OVER (), SUM(net) OVER (), SUM(net - cost) OVER () "
                   "FROM x ORDER BY net - cost DESC, pid DESC LIMIT 10) SELECT page.*, p.name, p.sku, p.barcode FROM page "
                   "JOIN products p ON p.id = page.pid ORDER BY page.profit DESC, page.pid DESC")
            .arg(kSales, range.arg("sr.return_date"));
    // Sales, expenses and returns each count on their own date. The three branches must list the
    // same six columns in the same order, since UNION ALL matches them by position and takes the
    // names from the first. Costs come from a subquery for each document, so a sale with several
    // lines adds its total only once.
    if (id == QLatin1String("profit"))
        return QStringLiteral("SELECT d, SUM(sales), SUM(cost), SUM(spent), SUM(ret), SUM(rcost) FROM (SELECT DATE(s.invoice_date) "
                              "AS d, SUM(COALESCE(s.grand_total, 0)) AS sales, SUM((SELECT SUM(quantity * COALESCE(unit_cost, "
                              "0)) FROM sale_items WHERE sale_id = s.id)) AS cost, 0 AS spent, 0 AS ret, 0 AS rcost FROM sales "
                              "s WHERE %1 GROUP BY 1 UNION ALL SELECT DATE(expense_date), 0, 0, SUM(COALESCE(amount, 0)), 0, 0 "
                              "FROM expenses WHERE %2 GROUP BY 1 UNION ALL SELECT DATE(sr.return_date), 0, 0, 0, "
                              "SUM(COALESCE(sr.grand_total, 0)), SUM((SELECT SUM(quantity * COALESCE(unit_cost, 0)) FROM "
                              "sale_return_items WHERE sale_return_id = sr.id)) FROM sale_returns sr WHERE sr.sale_id IS NOT "
                              "NULL AND %3 GROUP BY 1) days GROUP BY d ORDER BY d")
            .arg(kSales, range.arg("expense_date"), range.arg("sr.return_date"));
    // When quantity and value are both positive the unit cost is the ledger's average, so q = 7
    // and v = 14 give 2. Otherwise the product's own cost price is used: -3 on hand at a cost
    // price of 2 is worth -6. A product with no movements makes the comparison NULL, lands in ELSE
    // and shows 0.
    if (id == QLatin1String("current-stock"))
        return QStringLiteral("SELECT x.*, COUNT(*) OVER (), SUM(qty) OVER (), SUM(cost) OVER (), SUM(value) OVER () FROM (SELECT "
                              "p.id, p.name, p.sku, p.barcode, c.name AS category, COALESCE(o.q, 0) AS qty, CASE WHEN o.q > 0 "
                              "AND o.v > 0 THEN o.v / o.q ELSE COALESCE(p.cost_price, 0) END AS cost, CASE WHEN o.q > 0 AND o.v "
                              "> 0 THEN o.v ELSE COALESCE(o.q, 0) * COALESCE(p.cost_price, 0) END AS value FROM products p "
                              "LEFT JOIN categories c ON c.id = p.category_id LEFT JOIN %1 o ON o.product_id = p.id WHERE "
                              "p.parent_id IS NULL AND p.is_active = 1 AND p.allow_stock = 1) x ORDER BY name, id LIMIT 10")
            .arg(ledgerByProduct());
    // The unary plus keeps SQLite from using an index on parent_id, without changing the test. The
    // limit is inclusive and a product without movements counts as 0, so a minimum level of 0
    // lists it; a negative or NULL level never does.
    if (id == QLatin1String("low-stock"))
        return QStringLiteral("SELECT p.id, p.name, p.sku, p.barcode, p.min_stock_level, COALESCE(o.q, 0) FROM products p LEFT JOIN "
                              "%1 o ON o.product_id = p.id WHERE +p.parent_id IS NULL AND p.is_active = 1 AND p.allow_stock = 1 "
                              "AND p.min_stock_level >= 0 AND COALESCE(o.q, 0) <= p.min_stock_level ORDER BY p.name")
            .arg(ledgerByProduct());
    // The upper bound is ?4 plus the largest warning level of any expiring product: with
    // 2026-01-01 and 30 days it is 2026-01-31. This is wider than a product with a shorter level
    // needs, so each row carries its own level for narrowing down. COALESCE keeps the bound valid
    // when no level is set. The quantity is what the movement brought in, not what is left.
    if (id == QLatin1String("near-expiry"))
        return QStringLiteral("SELECT sm.id, p.name, p.sku, p.barcode, p.min_expiry_level, sm.packing_date, sm.expiry_date, "
                              "sm.quantity FROM stock_movements sm JOIN products p ON p.id = sm.product_id WHERE sm.type = 'in' "
                              "AND p.allow_expiry = 1 AND sm.expiry_date >= ?3 AND sm.expiry_date <= date(?4, '+' || (SELECT "
                              "COALESCE(MAX(min_expiry_level), 0) FROM products WHERE allow_expiry = 1) || ' days') ORDER BY "
                              "sm.expiry_date "
                              "LIMIT 5000");
    // Customers and suppliers share one text, with table, column, status and contact type swapped
    // in. The amount due is the contact's stored balance, not total minus paid, and the LEFT JOIN
    // keeps contacts who owe without having any document. Balances below 0.005, which would show
    // as 0.00, are left out.
    if (id == QLatin1String("customer-due") || id == QLatin1String("supplier-due")) {
        const bool customers = id == QLatin1String("customer-due");
        return QStringLiteral("SELECT c.id, c.name, c.phone, c.mobile, COALESCE(dx.t, 0), COALESCE(dx.p, 0), COALESCE(c.balance, 0) "
                              "AS due, COUNT(*) OVER (), SUM(COALESCE(dx.t, 0)) OVER (), SUM(COALESCE(dx.p, 0)) OVER (), "
                              "SUM(COALESCE(c.balance, 0)) OVER () FROM contacts c LEFT JOIN (SELECT %1 AS cid, "
                              "SUM(COALESCE(grand_total, 0)) AS t, SUM(COALESCE(paid_amount, 0)) AS p FROM %2 WHERE status = "
                              "'%3' GROUP BY %1) dx ON dx.cid = c.id WHERE c.type = '%4' AND COALESCE(c.balance, 0) >= 0.005 "
                              "ORDER BY due DESC, c.id DESC LIMIT 10")
            .arg(customers ? "customer_id" : "supplier_id", customers ? "sales" : "purchases",
                 customers ? "completed" : "received", customers ? "customer" : "supplier");
    }
    // The last total is the cash expected in the drawers: an opening of 100, sales of 250, 20 in
    // and 30 out make 340. A shift belongs to the period in which it started, even if it ran past
    // the end. A shift whose user is missing stays, with '-' as the cashier.
    if (id == QLatin1String("cash-register"))
        return QStringLiteral("SELECT x.*, COUNT(*) OVER (), SUM(opening) OVER (), SUM(cash) OVER (), SUM(cin) OVER (), SUM(cout) "
                              "OVER (), SUM(opening + cash + cin - cout) OVER () FROM (SELECT sh.id, sh.start_time, "
                              "COALESCE(u.name, '-') AS cashier, COALESCE(sh.opening_balance, 0) AS opening, "
                              "COALESCE(sh.cash_sales_total, 0) AS cash, COALESCE(sh.cash_in, 0) AS cin, COALESCE(sh.cash_out, 0) "
                              "AS cout FROM shifts sh LEFT JOIN users u ON u.id = sh.user_id WHERE %1) x ORDER BY start_time "
                              "DESC, id DESC LIMIT 10")
            .arg(range.arg("sh.start_time"));
    // The LEFT JOIN keeps expenses without a category, so they still count in the total.
    if (id == QLatin1String("expense"))
        return QStringLiteral("SELECT e.id, e.expense_date, e.expense_number, e.title, ec.name, e.payment_method, e.amount, COUNT(*) "
                              "OVER (), SUM(COALESCE(e.amount, 0)) OVER () FROM expenses e LEFT JOIN expense_categories ec ON "
                              "ec.id = e.category_id WHERE %1 ORDER BY e.expense_date DESC, e.id DESC LIMIT 10")
            .arg(range.arg("e.expense_date"));
    // Returns are charged to their purchase whatever their own date: a January purchase of 1,000
    // with 200 sent back in February shows 800 net in January.
    if (id == QLatin1String("purchase"))
        return QStringLiteral("SELECT x.*, COUNT(*) OVER (), SUM(sub) OVER (), SUM(tax) OVER (), SUM(tot) OVER (), SUM(rtn) OVER (), "
                              "SUM(tot - rtn) OVER () FROM (SELECT pu.id, pu.purchase_date, pu.purchase_number, sup.name, "
                              "COALESCE(pu.subtotal, 0) AS sub, COALESCE(pu.tax_total, 0) AS tax, COALESCE(pu.grand_total, 0) AS "
                              "tot, COALESCE((SELECT SUM(grand_total) FROM purchase_returns WHERE purchase_id = pu.id), 0) AS rtn "
                              "FROM purchases pu LEFT JOIN contacts sup ON sup.id = pu.supplier_id WHERE pu.status = 'received' "
                              "AND %1) x ORDER BY purchase_date DESC, id DESC LIMIT 10")
            .arg(range.arg("pu.purchase_date"));
    // Unlike the daily sales, this list includes returns that have no sale. The items figure
    // counts the lines of a return, not the quantities on them.
    if (id == QLatin1String("sales-return"))
        return QStringLiteral("SELECT x.*, COUNT(*) OVER (), SUM(items) OVER (), SUM(refund) OVER () FROM (SELECT sr.id, "
                              "sr.return_date, sr.return_number, sr.sale_id, s.invoice_number, c.name, (SELECT COUNT(*) FROM "
                              "sale_return_items WHERE sale_return_id = sr.id) AS items, COALESCE(sr.grand_total, 0) AS refund "
                              "FROM sale_returns sr LEFT JOIN contacts c ON c.id = sr.customer_id LEFT JOIN sales s ON s.id = "
                              "sr.sale_id WHERE %1) x ORDER BY return_date DESC, id DESC LIMIT 10")
            .arg(range.arg("sr.return_date"));
    // Charged is what was paid at the sale itself: the paid amount less the payments recorded
    // later, held between 0 and the sale's total. A total of 100 with 80 paid, 30 of it later,
    // gives 50 charged and 50 outstanding. Later payments are summed by sale before the join, so
    // two of them do not double the sale. NULLIF puts empty and NULL methods in one group, where
    // nothing counts as charged.
    if (id == QLatin1String("payment-methods"))
        return QStringLiteral("SELECT m, SUM(n), SUM(charged), SUM(total - charged), SUM(ret) FROM (SELECT NULLIF(s.payment_method, "
                              "'') AS m, 1 AS n, COALESCE(s.grand_total, 0) AS total, CASE WHEN NULLIF(s.payment_method, '') IS "
                              "NULL THEN 0 WHEN COALESCE(s.paid_amount, 0) - COALESCE(lp.later, 0) < 0 THEN 0 WHEN "
                              "COALESCE(s.paid_amount, 0) - COALESCE(lp.later, 0) > COALESCE(s.grand_total, 0) THEN "
                              "COALESCE(s.grand_total, 0) ELSE COALESCE(s.paid_amount, 0) - COALESCE(lp.later, 0) END AS charged, 0 AS ret FROM sales s LEFT JOIN (SELECT payable_id, "
                              "SUM(amount) AS later FROM payments WHERE payable_type = 'sale' GROUP BY payable_id) lp ON "
                              "lp.payable_id = s.id WHERE %1 UNION ALL SELECT NULLIF(payment_method, ''), 0, 0, 0, "
                              "COALESCE(grand_total, 0) FROM sale_returns WHERE sale_id IS NOT NULL AND %2) methods GROUP BY m")
            .arg(kSales, range.arg("return_date"));
    // Tax on sales, sale returns, purchases and purchase returns, each on its own date. Both
    // return tables name their date column return_date, which is why %2 serves two branches. Sale
    // returns count here even without a sale.
    if (id == QLatin1String("vat"))
        return QStringLiteral("SELECT d, SUM(o), SUM(sr), SUM(i), SUM(pr) FROM (SELECT DATE(invoice_date) AS d, SUM(tax_total) AS o, "
                              "0 AS sr, 0 AS i, 0 AS pr FROM sales s WHERE %1 GROUP BY 1 UNION ALL SELECT DATE(return_date), 0, "
                              "SUM(tax_total), 0, 0 FROM sale_returns WHERE %2 GROUP BY 1 UNION ALL SELECT DATE(purchase_date), "
                              "0, 0, SUM(tax_total), 0 FROM purchases WHERE status = 'received' AND %3 GROUP BY 1 UNION ALL "
                              "SELECT DATE(return_date), 0, 0, 0, SUM(tax_total) FROM purchase_returns WHERE %2 GROUP BY 1) "
                              "days GROUP BY d ORDER BY d")
            .arg(kSales, range.arg("return_date"), range.arg("purchase_date"));
    // The last total is what remains to be collected: sales of 300 with 200 paid leave 100.
    if (id == QLatin1String("deliveries"))
        return QStringLiteral("SELECT x.*, COUNT(*) OVER (), SUM(n) OVER (), SUM(t) OVER (), SUM(c) OVER (), SUM(t - c) OVER () "
                              "FROM (SELECT d.id, d.name, d.mobile, COUNT(*) AS n, SUM(COALESCE(s.grand_total, 0)) AS t, "
                              "SUM(COALESCE(s.paid_amount, 0)) AS c FROM sales s JOIN contacts d ON d.id = s.delivery_id WHERE "
                              "%1 AND s.delivery_id IS NOT NULL GROUP BY d.id) x ORDER BY t DESC, id DESC LIMIT 10")
            .arg(kSales);
    // Profit is worked out for each sale in the inner query, where the sale has the alias s that
    // saleProfit() needs, and only then summed by person. Marketers are contacts ranked by profit;
    // representatives are users ranked by sales total.
    if (id == QLatin1String("marketers") || id == QLatin1String("representatives")) {
        const bool marketers = id == QLatin1String("marketers");
        return QStringLiteral("SELECT x.*, COUNT(*) OVER (), SUM(n) OVER (), SUM(t) OVER (), SUM(pr) OVER (), SUM(cm) OVER (), "
                              "SUM(pd) OVER () FROM (SELECT ps.pid AS id, who.name, who.mobile, COUNT(*) AS n, SUM(ps.t) AS t, "
                              "SUM(ps.pr) AS pr, SUM(ps.cm) AS cm, SUM(ps.pd) AS pd FROM (SELECT s.%1 AS pid, "
                              "COALESCE(s.grand_total, 0) AS t, COALESCE(s.%2, 0) AS cm, COALESCE(s.%3, 0) AS pd, %4 AS pr FROM "
                              "sales s WHERE %5 AND s.%1 IS NOT NULL) ps JOIN %6 who ON who.id = ps.pid GROUP BY ps.pid) x ORDER "
                              "BY %7 DESC, id DESC LIMIT 10")
            .arg(marketers ? "marketer_id" : "representative_id", marketers ? "marketer_commission" : "representative_commission",
                 marketers ? "paid_marketer_commission" : "paid_representative_commission", saleProfit(), kSales,
                 marketers ? "contacts" : "users", marketers ? "pr" : "t");
    }
    // A sale counts in full for each of its partners, so a sale of 100 shared by two adds 100 to
    // both rows and 200 to the overall total.
    if (id == QLatin1String("partners"))
        return QStringLiteral("SELECT x.*, COUNT(*) OVER (), SUM(n) OVER (), SUM(t) OVER (), SUM(pr) OVER (), SUM(cm) OVER (), "
                              "SUM(pd) OVER () FROM (SELECT sp.partner_id AS id, pt.name, COUNT(DISTINCT s.id) AS n, "
                              "SUM(COALESCE(s.grand_total, 0)) AS t, SUM(%1) AS pr, SUM(COALESCE(sp.commission, 0)) AS cm, "
                              "SUM(COALESCE(sp.paid_commission, 0)) AS pd FROM sale_partners sp JOIN sales s ON s.id = "
                              "sp.sale_id JOIN contacts pt ON pt.id = sp.partner_id WHERE %2 GROUP BY sp.partner_id) x ORDER BY "
                              "pr DESC, id DESC LIMIT 10")
            .arg(saleProfit(), kSales);
    // The period chooses offers whose run overlaps it, with a NULL start or end meaning open; the
    // quantities, revenue and discounts cover completed sales of any date. Sale lines and applied
    // offers are summed separately, since joining both directly would multiply their rows. Offers
    // nobody used stay in the list with zeros.
    if (id == QLatin1String("offers"))
        return QStringLiteral("SELECT x.*, COUNT(*) OVER (), SUM(np) OVER (), SUM(q) OVER (), SUM(n) OVER (), SUM(rv) OVER (), "
                              "SUM(dc) OVER () FROM (SELECT o.id, o.name, (SELECT COUNT(*) FROM product_offers WHERE offer_id = "
                              "o.id) AS np, COALESCE(li.q, 0) AS q, COALESCE(sx.n, 0) AS n, COALESCE(li.rv, 0) AS rv, "
                              "COALESCE(sx.dc, 0) AS dc FROM offers o LEFT JOIN (SELECT si.offer_id, SUM(si.quantity * "
                              "COALESCE(si.unit_factor, 1)) AS q, SUM(COALESCE(si.line_total, 0)) AS rv FROM sale_items si JOIN "
                              "sales s ON s.id = si.sale_id AND s.status = 'completed' WHERE si.offer_id IS NOT NULL GROUP BY "
                              "si.offer_id) li ON li.offer_id = o.id LEFT JOIN (SELECT so.offer_id, COUNT(DISTINCT so.sale_id) AS "
                              "n, SUM(COALESCE(so.discount_amount, 0)) AS dc FROM sale_offers so JOIN sales s ON s.id = "
                              "so.sale_id AND s.status = 'completed' GROUP BY so.offer_id) sx ON sx.offer_id = o.id WHERE "
                              "(o.ends_at IS NULL OR o.ends_at >= ?1) AND (o.starts_at IS NULL OR o.starts_at < ?2)) x ORDER BY "
                              "dc DESC, id DESC LIMIT 10");
    // The sale conditions belong in ON, not WHERE: a table without sales in the period then keeps
    // its row, with COUNT(s.id) giving 0, where a WHERE would drop it.
    if (id == QLatin1String("tables"))
        return QStringLiteral("SELECT tb.id, tb.name, tb.status, COUNT(s.id), SUM(COALESCE(s.grand_total, 0)), "
                              "SUM(COALESCE(s.discount, 0)) FROM tables tb LEFT JOIN sales s ON s.table_id = tb.id AND %1 GROUP "
                              "BY tb.id")
            .arg(kSales);
    // An unknown id gives an empty string rather than an error, so callers should check for it
    // before preparing the statement.
    return {};
}

} // namespace handwritten
