/*
 * Fills a database with a fixed set of sales, returns, purchases, stock and contacts, so that
 * report tests can compare against figures worked out by hand. The shop class holds the insert
 * helpers and keeps the row ids; the fixture adds a session and a fake clock, signs in, then
 * seeds. Parent rows go in first because later inserts use their ids. Balances, totals and
 * commissions are written as given, so they must be kept in agreement by hand. Only the per-day
 * summary is derived, by a rebuild after each sale or return line.
 */
#pragma once

#include "app/core/Clock.h"
#include "app/data/ProductDaySummary.h"
#include "app/data/QueryBuilder.h"
#include "app/data/QueuedConnection.h"
#include "support/ShellFixture.h"

#include <QDateTime>

#include <memory>

// A shop with a signed-in administrator on 16 December 2026 at noon and a small, known set
// of documents written as their writers leave them:
//
//   sales   S1 12-10 cash 100 (tax 10) for C1, marketer M1 (commission 5, paid 2), two lines
//              of offer O1 (Apple 3 x cost 4 = 60, Banana 1 x cost 10 = 40), shift SH1;
//              returned in full by R1 (the Apple line, cash) and R2 (the Banana line, no method)
//           S2 12-10 on account 50 (method NULL) for C1, Apple 1 x cost 4, table "10", partner
//              PT1 (commission 3)
//           S3 12-11 on account 30 (method '') for C2, Banana 1 x cost 10, delivery D1,
//              representative (the admin, 10 %, commission 3)
//           S4 12-11 cancelled 999
//   returns R3 12-12 without a sale, 20 (tax 2), two lines of 5 pieces
//   expenses E1 12-11 "Rent" 15 cash (category Office), E2 12-13 "Tea" 5 card
//   purchases PU1 12-09 received 200 (tax 7, paid 80) from SU1, returned 11 (tax 1) on 12-14;
//             PU2 draft 500
//   stock   Apple: three batches of 1 expiring 12-13, 12-06 and 2027-01-05 (min 5, warn 30 days)
//           Banana: none (min 0); Cherry: 2 out (min 1); Durian: 10 in at 2 (min 5)
class ReportShop
{
public:
    static QDateTime now() { return QDateTime(QDate(2026, 12, 16), QTime(12, 0)); }

    // Writes the documents; `adminId` is the signed-in administrator.
    void seedShop(qint64 adminId)
    {
        // Must be set before seed() runs, which uses the id for the commission rate, the shift and
        // the representative of S3.
        admin = adminId;
        seed();
    }

    static qint64 insert(const QString &table, const SqlRecord &record)
    {
        return QueryBuilder::table(table).insert(record).lastInsertId;
    }

    // `record` with the fields of `extra` put over it.
    static SqlRecord merged(SqlRecord record, const SqlRecord &extra)
    {
        // Dropping the old field before appending keeps each name once in the record, so the
        // INSERT never lists a column twice. The value from `extra` wins: S1 passes subtotal 90
        // and replaces the default of 100. A replaced field moves to the end, which does not
        // matter because fields go by name.
        for (const auto &field : extra) {
            record.removeIf([&](const auto &own) { return own.first == field.first; });
            record.append(field);
        }
        return record;
    }

    // One above the highest number in the whole table, whatever the branch; COALESCE turns the
    // NULL of an empty table into 0, so the first number is 1. Table and column names cannot be
    // bound as values, so they are put into the SQL text and must be plain identifiers.
    static qint64 nextNumber(const QString &table, const QString &column)
    {
        return QueryBuilder::open()
                   ->select(QStringLiteral("SELECT COALESCE(MAX(%1), 0) + 1 AS n FROM %2").arg(column, table))
                   .first()
                   .toInt("n");
    }

    // The balance is stored as given, not computed from documents, so it has to match the seeded
    // sales and purchases. Numbers come from a counter in this object, hence a non-static method.
    // Each contact also gets a 12.5 percent commission rate, which the commissions stored on S1
    // and S2 do not follow.
    qint64 contact(const QString &type, const QString &name, double balance = 0, const QVariant &mobile = {})
    {
        return insert("contacts", {{"type", type}, {"name", name}, {"balance", balance}, {"mobile", mobile},
                                   {"contact_number", ++m_number}, {"commission_type", "percent"},
                                   {"commission_value", 12.5}});
    }

    // The sale price is always twice the cost, but the seeded lines carry their own prices: Apple
    // lists at 8, while S1 sells it at 60 / 3 = 20. `expiry` is a 0/1 flag and `warnDays` counts
    // days.
    qint64 product(const QString &name, double cost, double min, const QVariant &sku = {}, const QVariant &barcode = {},
                   int expiry = 0, int warnDays = 0)
    {
        return insert("products", {{"name", name}, {"cost_price", cost}, {"sale_price", cost * 2}, {"min_stock_level", min},
                                   {"allow_stock", 1}, {"is_active", 1}, {"sku", sku}, {"barcode", barcode},
                                   {"allow_expiry", expiry}, {"min_expiry_level", warnDays}, {"product_type", "single"}});
    }

    // Writes the header only: no lines, no stock movement and no refresh of the day summary, so a
    // sale left without lines needs summarize() afterwards. A QVariant() method is stored as NULL
    // and "" as an empty string, two distinct cases that S2 and S3 cover.
    static qint64 sale(const QString &date, double total, double paid, const QVariant &method, SqlRecord extra = {},
                       const QString &status = QStringLiteral("completed"))
    {
        SqlRecord record{{"invoice_number", nextNumber("sales", "invoice_number")}, {"invoice_date", date}, {"status", status}, {"grand_total", total},
                         {"subtotal", total}, {"paid_amount", paid}, {"payment_method", method}, {"branch_id", 1}};
        return insert("sales", merged(record, extra));
    }

    // The kept per-day summary of the documents, as their writers leave it with them.
    static void summarize()
    {
        // A full rebuild rather than an addition, so it can be repeated after every line without
        // counting a document twice.
        QueryBuilder::transaction([](QueuedConnection &connection) { productdays::rebuild(connection, dbDialect()); });
    }

    // `qty` must not be 0, since the unit price is total / qty. `cost` is per piece and `total` is
    // for the whole line. The summary is rebuilt here, once the line exists, because the header is
    // inserted before its lines.
    static qint64 line(qint64 saleId, qint64 productId, double qty, double cost, double total, const QVariant &offer = {})
    {
        const qint64 id =
            insert("sale_items", {{"sale_id", saleId}, {"product_id", productId}, {"quantity", qty}, {"unit_price", total / qty},
                                  {"line_total", total}, {"unit_cost", cost}, {"unit_factor", 1}, {"offer_id", offer}});
        summarize();
        return id;
    }

    // The paid amount equals the total unless `extra` overrides it, so the seeded returns are
    // refunded in full even where the method is NULL. An empty QVariant as `saleId` makes a return
    // without a sale.
    static qint64 saleReturn(const QVariant &saleId, const QString &date, double total, const QVariant &method,
                             SqlRecord extra = {})
    {
        SqlRecord record{{"return_number", nextNumber("sale_returns", "return_number")}, {"sale_id", saleId}, {"return_date", date}, {"grand_total", total},
                         {"paid_amount", total}, {"payment_method", method}, {"branch_id", 1}};
        return insert("sale_returns", merged(record, extra));
    }

    // Same rules as line(): a non-zero quantity, a cost per piece, and a rebuilt summary after the
    // insert.
    static void returnLine(qint64 returnId, qint64 productId, double qty, double cost, double total)
    {
        insert("sale_return_items", {{"sale_return_id", returnId}, {"product_id", productId}, {"quantity", qty},
                                     {"unit_price", total / qty}, {"line_total", total}, {"unit_cost", cost}, {"unit_factor", 1}});
        summarize();
    }

    // The quantity is positive in both directions; `type` tells "in" from "out". All movements
    // share one date, 1 December, before every seeded document of that month, and belong to branch
    // 1.
    static void movement(qint64 productId, const QString &type, double qty, double cost, const QVariant &expiry = {})
    {
        insert("stock_movements", {{"product_id", productId}, {"type", type}, {"quantity", qty}, {"unit_cost", cost},
                                   {"expiry_date", expiry}, {"branch_id", 1}, {"occurred_at", "2026-12-01 09:00:00"}});
    }

    // Row ids for tests to refer to; they stay 0 until seedShop() has run.
    qint64 admin = 0;
    qint64 apple = 0, banana = 0, cherry = 0, durian = 0;
    qint64 c1 = 0, c2 = 0, c3 = 0, supplier = 0, marketer = 0, partner = 0, delivery = 0;
    qint64 s1 = 0, s2 = 0, s3 = 0, pu1 = 0, offer1 = 0, shift = 0;

private:
    void seed()
    {
        apple = product("Apple", 4, 5, "A-1", "111", 1, 30);
        banana = product("Banana", 10, 0, "B-1", "222");
        cherry = product("Cherry", 5, 1);
        durian = product("Durian", 2, 5);
        // Against the clock's 16 December the first two batches have expired, while the third is
        // 20 days away and so inside Apple's 30 warning days.
        movement(apple, "in", 1, 4, "2026-12-13");
        movement(apple, "in", 1, 4, "2026-12-06");
        movement(apple, "in", 1, 4, "2027-01-05");
        movement(cherry, "out", 2, 5);
        movement(durian, "in", 10, 2);

        // The balances mirror the documents below: 50 is the unpaid S2, 30 the unpaid S3, and 120
        // is what PU1 leaves open (200 - 80). Customer three owes 70 without having any document.
        c1 = contact("customer", "Customer One", 50, "0100");
        c2 = contact("customer", "Customer Two", 30);
        c3 = contact("customer", "Opening Only", 70);
        contact("customer", "Settled", 0);
        supplier = contact("supplier", "Supplier One", 120);
        marketer = contact("marketer", "Marketer One", 0, "0555");
        partner = contact("partner", "Partner One");
        delivery = contact("delivery", "Driver One", 0, "0777");
        // The rate behind S3's representative commission: 10 percent of 30 is 3.
        QueryBuilder::table("users").where("id", admin).update({{"commission_type", "percent"}, {"commission_value", 10}});

        shift = insert("shifts", {{"shift_number", 1}, {"user_id", admin}, {"start_time", "2026-12-10 08:00:00"},
                                  {"end_time", "2026-12-10 20:00:00"}, {"status", "closed"}, {"opening_balance", 100},
                                  {"cash_sales_total", 100}, {"cash_in", 20}, {"cash_out", 15}, {"branch_id", 1}});
        // Sorted as text, "10" comes before "2"; sorted as numbers it comes after. The third table
        // is free but inactive.
        const qint64 table10 = insert("tables", {{"name", "10"}, {"status", "free"}});
        insert("tables", {{"name", "2"}, {"status", "busy"}});
        insert("tables", {{"name", "Patio"}, {"status", "free"}, {"is_active", 0}});

        offer1 = insert("offers", {{"name", "December Ten"}, {"offer_type", "percentage_discount"}, {"value", 10},
                                   {"starts_at", "2026-12-01 00:00:00"}, {"ends_at", "2026-12-31 23:59:00"}, {"is_active", 1}});
        // Still flagged active although its period ended before the clock's date, so the flag and
        // the dates disagree about whether it is running.
        insert("offers", {{"name", "November Deal"}, {"offer_type", "fixed_discount"}, {"value", 5},
                          {"starts_at", "2026-11-01 00:00:00"}, {"ends_at", "2026-11-30 23:59:00"}, {"is_active", 1}});
        insert("product_offers", {{"offer_id", offer1}, {"product_id", apple}});
        insert("product_offers", {{"offer_id", offer1}, {"product_id", banana}});

        // Subtotal 90 and tax 10 make the total of 100, which the two lines split into 60 and 40.
        // Changing one of these means changing the others, and R1 and R2 as well.
        s1 = sale("2026-12-10 10:00:00", 100, 100, "cash",
                  {{"customer_id", c1}, {"tax_total", 10}, {"subtotal", 90}, {"marketer_id", marketer},
                   {"marketer_commission", 5}, {"paid_marketer_commission", 2}, {"shift_id", shift}});
        line(s1, apple, 3, 4, 60, offer1);
        line(s1, banana, 1, 10, 40, offer1);
        insert("sale_offers", {{"sale_id", s1}, {"offer_id", offer1}, {"offer_type", "percentage_discount"},
                               {"discount_amount", 8}});
        s2 = sale("2026-12-10 15:00:00", 50, 0, QVariant(), {{"customer_id", c1}, {"table_id", table10}});
        line(s2, apple, 1, 4, 50);
        insert("sale_partners", {{"sale_id", s2}, {"partner_id", partner}, {"commission_type", "amount"},
                                 {"commission_value", 3}, {"commission", 3}, {"paid_commission", 0}});
        s3 = sale("2026-12-11 11:00:00", 30, 0, "",
                  {{"customer_id", c2}, {"delivery_id", delivery}, {"representative_id", admin},
                   {"representative_commission", 3}});
        line(s3, banana, 1, 10, 30);
        // Fully paid in cash but cancelled and without lines; a report that counted it would be
        // off by 999.
        sale("2026-12-11 12:00:00", 999, 999, "cash", {}, QStringLiteral("cancelled"));

        // The two returns add up to S1's 100, line by line, so its net quantity and value are both
        // zero.
        const qint64 r1 = saleReturn(s1, "2026-12-12 09:00:00", 60, "cash", {{"customer_id", c1}});
        returnLine(r1, apple, 3, 4, 60);
        const qint64 r2 = saleReturn(s1, "2026-12-12 10:00:00", 40, QVariant(), {{"customer_id", c1}});
        returnLine(r2, banana, 1, 10, 40);
        const qint64 r3 = saleReturn(QVariant(), "2026-12-12 11:00:00", 20, "cash", {{"tax_total", 2}});
        // The same product twice in one return, as two rows: 10 + 10 gives the total of 20, and 10
        // pieces come back.
        returnLine(r3, durian, 5, 2, 10);
        returnLine(r3, durian, 5, 2, 10);

        const qint64 office = insert("expense_categories", {{"name", "Office"}});
        insert("expenses", {{"expense_number", 1}, {"title", "Rent"}, {"category_id", office}, {"amount", 15},
                            {"payment_method", "cash"}, {"expense_date", "2026-12-11 09:00:00"}, {"branch_id", 1}});
        // Has neither a category nor an expense number, unlike the rent.
        insert("expenses", {{"title", "Tea"}, {"amount", 5}, {"payment_method", "card"}, {"expense_date", "2026-12-13 09:00:00"},
                            {"branch_id", 1}});

        pu1 = insert("purchases", {{"supplier_id", supplier}, {"purchase_date", "2026-12-09 09:00:00"}, {"status", "received"},
                                   {"subtotal", 193}, {"tax_total", 7}, {"grand_total", 200}, {"paid_amount", 80},
                                   {"branch_id", 1}});
        insert("purchases", {{"supplier_id", supplier}, {"purchase_date", "2026-12-09 10:00:00"}, {"status", "draft"},
                             {"grand_total", 500}, {"branch_id", 1}});
        // Refunded in full (11 of 11), so the supplier's open 120 stays as it is.
        insert("purchase_returns", {{"purchase_id", pu1}, {"supplier_id", supplier}, {"return_date", "2026-12-14 09:00:00"},
                                    {"grand_total", 11}, {"tax_total", 1}, {"paid_amount", 11}, {"branch_id", 1}});
    }

    int m_number = 0;
};

// Base classes are built before the members, so the shell base is constructed before the fake
// clock is installed; signing in and seeding happen after it.
class ReportFixture : public ShellFixture, public ReportShop
{
public:
    ReportFixture() : m_clock(ReportShop::now()), m_scoped(m_clock)
    {
        signInAdmin();
        // Needs the sign-in above, which provides the user id.
        seedShop(session->auth().userId().value());
    }

private:
    // Declared before the scope that refers to it, so it is built first and destroyed last.
    FakeClock m_clock;
    ScopedClock m_scoped;
};
