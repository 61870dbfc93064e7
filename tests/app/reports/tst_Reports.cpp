/*
 * Runs the reports over one small shop of known documents and compares rows, counts and sums with
 * figures worked out by hand. Most tests build a fresh ReportFixture, add the few documents their
 * case needs, then ask ReportRunner for the full report and for a single page of it; both must
 * tell the same story. Rows are flattened to text such as "Apple|4|110", so one string list holds
 * a whole expected report. The later tests cover the SQL building blocks, the search limits and
 * the printed document, partly without any database rows.
 */
#include "ReportFixture.h"

#include "app/core/AppError.h"
#include "app/data/DbConfig.h"
#include "app/data/DbDriver.h"
#include "app/core/Numbers.h"
#include "app/data/DocumentNumbers.h"
#include "app/i18n/Translator.h"
#include "app/reports/InMemoryReports.h"
#include "app/reports/ReportCatalog.h"
#include "app/reports/ReportPrintDocument.h"
#include "app/reports/ReportQueries.h"
#include "app/reports/ReportRunner.h"
#include "app/reports/SqlReports.h"

#include <QtTest>

#include <cmath>
#include <tuple>

namespace {

// Puts numbers of the three types into one shortest form, so 150 read as an integer and 150.0 read
// as a double compare equal. A NULL becomes an empty cell, which is why some expected rows hold
// "||".
QString cell(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::Int:
        return num::shortest(value.toDouble());
    default:
        return value.toString();
    }
}

// Each row as "a|b|c" over the fields.
QStringList render(const ReportRows &rows, const QStringList &fields)
{
    QStringList out;
    for (const ReportRow &row : rows) {
        QStringList cells;
        for (const QString &field : fields)
            cells.append(cell(row.value(field)));
        out.append(cells.join(QLatin1Char('|')));
    }
    return out;
}

// Takes the columns in the report's own order with SKU and barcode off, so the expected rows below
// hold no code columns.
QStringList fieldsOf(const QString &id)
{
    QStringList fields;
    for (const ReportColumn &column : ReportCatalog::definition(id, {{}, false, false}).columns)
        fields.append(column.field);
    return fields;
}

// Starts with the row count, then the sums rounded to cents. A field that has no sum reads as 0
// here, so a misspelt name shows up as a wrong figure, not as an error.
QString sums(const ReportAggregates &aggregates, const QStringList &fields)
{
    QStringList out{num::shortest(double(aggregates.count))};
    for (const QString &field : fields)
        out.append(num::shortest(num::roundCents(aggregates.sums.value(field))));
    return out.join(QLatin1Char('|'));
}

} // namespace

// Every report over a small shop of known documents: its rows, its count and sums.
class TestReports : public QObject
{
    Q_OBJECT

private slots:
    // Each row is a report id, its filters, the full expected output in order and the expected
    // totals. The cells follow the report's column order, which is not always the order used in
    // the other tests of this class.
    void reportRows_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<ReportFilters>("filters");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("expectedSums"); // count, then the sums of the numeric columns

        // Labels go through t(), as the report's own do, so the expected text does not depend on
        // the language in use.
        const QString cash = t("Cash");
        // A day with returns and no sales is still listed: 12-12 shows 0 sold, 100 returned and
        // -100 net. The totals follow as 180 - 100 = 80.
        QTest::newRow("daily-sales") << "daily-sales" << ReportFilters{.sort = "date", .ascending = true}
                                     << QStringList{"2026-12-10|2|140|10|0|150|0|150", "2026-12-11|1|30|0|0|30|0|30",
                                                    "2026-12-12|0|0|0|0|0|100|-100"}
                                     << "3|3|170|10|0|180|100|80";
        // The last two cells are profit and net, in that order. Apple sold 110 and got 60 back, so
        // net is 50, and less a cost of 4 the profit is 46. The quantity stays at the 4 sold.
        QTest::newRow("product-sales: sold qty, net of returns") << "product-sales" << ReportFilters{}
                                       << QStringList{"Apple|4|110|60|4|46|50", "Banana|2|70|40|10|20|30"}
                                       << "2|6|180|100|14|66|80";
        // The typed text is trimmed and matched without regard to case, so " app " finds Apple.
        QTest::newRow("product-sales: search") << "product-sales" << ReportFilters{.search = " app "}
                                               << QStringList{"Apple|4|110|60|4|46|50"} << "1|4|110|60|4|46|50";
        // A percent sign is searched for literally. Were it taken as a wildcard, both products
        // would be listed.
        QTest::newRow("product-sales: wildcard typed") << "product-sales" << ReportFilters{.search = "%"} << QStringList{}
                                                       << "0|0|0|0|0|0|0";
        // 12-11 is 30 sold less 10 cost and 15 expenses: 5, or 16.7 percent. On 12-12 returns of
        // 100 hand back 22 of cost, so the result is -78 on a revenue of -100, which gives a
        // positive 78. 12-13 has no revenue, so its margin is 0. The last total, 177.4, adds the
        // already rounded margins 82.7, 16.7 and 78.
        QTest::newRow("profit: a day of expenses only") << "profit" << ReportFilters{.sort = "date", .ascending = true}
                                       << QStringList{"2026-12-10|150|0|26|0|124|82.7", "2026-12-11|30|0|10|15|5|16.7",
                                                      "2026-12-12|0|100|-22|0|-78|78", "2026-12-13|0|0|0|5|-5|0"}
                                       << "4|180|100|14|20|46|177.4";
        // Stock below zero is valued below zero: Cherry's -2 at 5 is -10, so the value adds up to
        // 12 + 0 - 10 + 20 = 22.
        QTest::newRow("current-stock") << "current-stock" << ReportFilters{.sort = "product", .ascending = true}
                                       << QStringList{"Apple||3|4|12", "Banana||0|10|0", "Cherry||-2|5|-10",
                                                      "Durian||10|2|20"}
                                       << "4|11|21|22";
        // The fourth cell is what is missing up to the minimum: 5 - 3 = 2 for Apple, 1 - (-2) = 3
        // for Cherry. Banana has nothing on hand and a minimum of 0 and is listed all the same.
        // Durian, with 10, is left out.
        QTest::newRow("low-stock") << "low-stock" << ReportFilters{.sort = "product", .ascending = true}
                                   << QStringList{"Apple|3|5|2|" + t("Low"), "Banana|0|0|0|" + t("Out of Stock"),
                                                  "Cherry|-2|1|3|" + t("Out of Stock")}
                                   << "3|1|6|5";
        // Counting from 2026-12-16, the batch of 12-13 is 3 days past its date and inside the
        // grace of 7, while the one of 12-06 is 10 days past and dropped.
        QTest::newRow("near-expiry: grace 7") << "near-expiry" << ReportFilters{.sort = "expiry_date", .ascending = true, .graceDays = 7}
                                       << QStringList{"Apple|1||2026-12-13|-3|30|" + t("Expired"),
                                                      "Apple|1||2027-01-05|20|30|" + t("Near Expiry")}
                                       << "2|2|17|60";
        // Without grace the expired batches disappear and just the coming one remains.
        QTest::newRow("near-expiry: grace 0") << "near-expiry" << ReportFilters{.graceDays = 0}
                                              << QStringList{"Apple|1||2027-01-05|20|30|" + t("Near Expiry")} << "1|1|20|30";
        // The limit is inclusive: a batch exactly 10 days past its date is kept with a grace of
        // 10. Days left add up to -10 - 3 + 20 = 7.
        QTest::newRow("near-expiry: grace 10, by days left")
            << "near-expiry" << ReportFilters{.sort = "days_left", .ascending = true, .graceDays = 10}
            << QStringList{"Apple|1||2026-12-06|-10|30|" + t("Expired"), "Apple|1||2026-12-13|-3|30|" + t("Expired"),
                           "Apple|1||2027-01-05|20|30|" + t("Near Expiry")}
            << "3|3|7|90";
        // Ordered by the amount due, largest first. The first customer owes 70 without any sale,
        // so the dues total 150 although the documents account for 180 - 100 = 80.
        QTest::newRow("customer-due: the positive balances")
            << "customer-due" << ReportFilters{} << QStringList{"Opening Only|||0|0|70", "Customer One||0100|150|100|50",
                                                              "Customer Two|||30|0|30"}
            << "3|180|100|150";
        QTest::newRow("supplier-due") << "supplier-due" << ReportFilters{} << QStringList{"Supplier One|||200|120"}
                                      << "1|200|120";
        // The closing amount is computed: 100 + 100 + 20 - 15 = 205.
        QTest::newRow("cash-register") << "cash-register" << ReportFilters{}
                                       << QStringList{"2026-12-10|admin name|100|100|20|15|205"} << "1|100|100|20|15|205";
        // Newest first. An expense without a number or a category shows a dash in that cell.
        QTest::newRow("expense") << "expense" << ReportFilters{}
                                 << QStringList{"2026-12-13|-|Tea|-|" + t("Card") + "|5", "2026-12-11|" + numbering::formatExpenseNumber(1) + "|Rent|Office|" + cash + "|15"}
                                 << "2|20";
        // The amounts chain from left to right: 193 + 7 = 200, and less the 11 returned 189
        // remain.
        QTest::newRow("purchase: received only, numbered by id")
            << "purchase" << ReportFilters{} << QStringList{"2026-12-09|" + numbering::formatPurchaseNumber(1) + "|Supplier One|193|7|200|11|189"}
            << "1|193|7|200|11|189";
        // All three returns fall on the same day, so the order 3, 2, 1 comes from the id as
        // tie-breaker. The return without an invoice gets fixed labels in place of an invoice
        // number and a customer.
        QTest::newRow("sales-return: all") << "sales-return" << ReportFilters{.returns = ReturnInvoice::All}
                                           << QStringList{"2026-12-12|" + numbering::formatSaleReturnNumber(3) + "|" + t("Without Invoice") + "|" +
                                                              t("Walk-in customer") + "|2|20",
                                                          "2026-12-12|" + numbering::formatSaleReturnNumber(2) + "|" + numbering::formatInvoiceNumber(1) +
                                                              "|Customer One|1|40",
                                                          "2026-12-12|" + numbering::formatSaleReturnNumber(1) + "|" + numbering::formatInvoiceNumber(1) +
                                                              "|Customer One|1|60"}
                                           << "3|4|120";
        // No direction is given, so sorting by refund puts 60 before 40.
        QTest::newRow("sales-return: with invoice") << "sales-return" << ReportFilters{.sort = "refund", .returns = ReturnInvoice::Invoiced}
                                                    << QStringList{"2026-12-12|" + numbering::formatSaleReturnNumber(1) + "|" +
                                                                   numbering::formatInvoiceNumber(1) + "|Customer One|1|60",
                                                                   "2026-12-12|" + numbering::formatSaleReturnNumber(2) + "|" +
                                                                   numbering::formatInvoiceNumber(1) + "|Customer One|1|40"}
                                                    << "2|2|100";
        QTest::newRow("sales-return: without invoice") << "sales-return" << ReportFilters{.returns = ReturnInvoice::WithoutInvoice}
                                                       << QStringList{"2026-12-12|" + numbering::formatSaleReturnNumber(3) + "|" +
                                                                      t("Without Invoice") + "|" + t("Walk-in customer") + "|2|20"}
                                                       << "1|2|20";
        // Both spellings of "no method" land in one Deferred row with 2 transactions. Each method
        // keeps 40 of the 80 net, hence a share of 50 for both.
        QTest::newRow("payment-methods: NULL and '' are Deferred")
            << "payment-methods" << ReportFilters{.sort = "transactions"}
            << QStringList{t("Deferred") + "|2|80|40|40|50", cash + "|1|100|60|40|50"} << "2|3|180|100|80|100";
        QTest::newRow("deliveries") << "deliveries" << ReportFilters{} << QStringList{"Driver One|0777|1|30|0|30"} << "1|1|30|0|30";
        QTest::newRow("marketers: a sale returned in full adds no profit")
            << "marketers" << ReportFilters{} << QStringList{"Marketer One|0555|12.5%|1|100|0|5|2|3|95"} << "1|1|100|0|5|2|3|95";
        QTest::newRow("partners") << "partners" << ReportFilters{} << QStringList{"Partner One|-|12.5%|1|50|46|3|0|3"}
                                  << "1|1|50|46|3|0|3";
        QTest::newRow("representatives") << "representatives" << ReportFilters{}
                                         << QStringList{"admin name|-|10%|1|30|0|30|20|3|0|3"} << "1|1|30|0|30|20|3|0|3";
        // The offer applied to two lines of one sale: 2 lines, 4 pieces, 1 order. An offer that
        // sold nothing is still listed, with zeros.
        QTest::newRow("offers: two lines of one sale, one order")
            << "offers" << ReportFilters{}
            << QStringList{"December Ten|" + t("Percentage Discount") + "|10%|2026-12-01 00:00|2026-12-31 23:59|" + t("Live") +
                               "|2|4|1|100|8",
                           "November Deal|" + t("Fixed Discount") + "|- 5|2026-11-01 00:00|2026-11-30 23:59|" + t("Expired") +
                               "|0|0|0|0|0"}
            << "2|2|4|1|100|8";
        // The period decides which offers are listed, so the November one drops out, but it does
        // not cut the figures: December Ten shows the same 100 and 8 as without a period.
        QTest::newRow("offers: listed by overlap, figures whatever the date")
            << "offers" << ReportFilters{.from = QDate(2026, 12, 11), .to = QDate(2026, 12, 31)}
            << QStringList{"December Ten|" + t("Percentage Discount") + "|10%|2026-12-01 00:00|2026-12-31 23:59|" + t("Live") +
                           "|2|4|1|100|8"}
            << "1|2|4|1|100|8";
        // Numbers inside names are compared as numbers, so table 2 comes before table 10; plain
        // text order would turn them round.
        QTest::newRow("tables: natural order") << "tables" << ReportFilters{.sort = "table", .ascending = true}
                                               << QStringList{"2|" + t("Busy") + "|0|0|0", "10|" + t("Available") + "|1|50|0",
                                                              "Patio|" + t("Available") + "|0|0|0"}
                                               << "3|1|50|0";
    }
    // Checks one report three ways: the complete run, the first one-row page with totals, and the
    // second page without them. The pages must be slices of the complete run.
    void reportRows()
    {
        QFETCH(QString, id);
        QFETCH(ReportFilters, filters);
        QFETCH(QStringList, expected);
        QFETCH(QString, expectedSums);
        // Built anew for each data row, so documents added elsewhere cannot shift these figures.
        ReportFixture fx;
        const QStringList fields = fieldsOf(id);
        const ReportRows all = ReportRunner::runReport(id, filters);
        QCOMPARE(render(all, fields), expected);

        // The braces are page size, offset and whether to work out totals. The total and the sums
        // cover the whole filtered report, though just one row is returned.
        const ReportResult first = ReportRunner::loadReportPage(id, filters, {1, 0, true});
        QCOMPARE(first.total, qint64(expected.size()));
        QCOMPARE(render(first.data, fields), expected.mid(0, 1));
        QStringList summed;
        // Margins are not totalled columns, but they are summed as well, so percent columns are
        // added to the check.
        for (const ReportColumn &column : ReportCatalog::definition(id, {}).columns)
            if (column.isTotalled() || column.type == ReportColumnType::Percent)
                summed.append(column.field);
        QCOMPARE(sums(first.aggregates, summed), expectedSums);
        // Reports computed in memory hand back their rows with the page; those read by SQL do not.
        QCOMPARE(first.cached.has_value(), ReportCatalog::isInMemory(id));
        if (expected.size() > 1) {
            const ReportResult second = ReportRunner::loadReportPage(id, filters, {1, 1, false});
            QCOMPARE(render(second.data, fields), expected.mid(1, 1));
        }
    }

    // Compares reports with plain SQL over the same tables, and with each other, so a wrong
    // hand-worked figure and a wrong query cannot agree by accident.
    void crossChecks()
    {
        ReportFixture fx;
        // Daily totals are the completed sales; the methods add up to them.
        const SqlRows completed = QueryBuilder::open()->select(
            "SELECT COUNT(*) AS n, SUM(grand_total) AS total FROM sales WHERE status = 'completed'");
        const ReportAggregates daily = ReportRunner::loadReportPage("daily-sales", {}, {10, 0, true}).aggregates;
        QCOMPARE(daily.sums.value("total"), completed.first().toDouble("total"));
        QCOMPARE(daily.sums.value("invoices"), completed.first().toDouble("n"));
        const ReportAggregates methods = ReportRunner::loadReportPage("payment-methods", {}, {10, 0, true}).aggregates;
        // The payment methods split the same completed sales, so their amounts must add up to the
        // same total.
        QCOMPARE(methods.sums.value("amount"), completed.first().toDouble("total"));
        // Customer due without branches: exactly the positive balances.
        QStringList positive;
        for (const SqlRow &row : QueryBuilder::open()->select(
                 "SELECT name FROM contacts WHERE type = 'customer' AND balance > 0 ORDER BY name"))
            positive.append(row.text("name"));
        // Sorted by name to match the ORDER BY of the query above.
        QStringList listed = render(ReportRunner::runReport("customer-due", {.sort = "customer", .ascending = true}), {"customer"});
        QCOMPARE(listed, positive);
        // Cash register rows are the shifts as stored.
        QueryBuilder::table("shifts").where("id", fx.shift).update({{"cash_out", 16}});
        // One more unit of cash out lowers the computed closing from 205 to 204, so the report
        // follows the stored shift and keeps no copy of its own.
        QCOMPARE(ReportRunner::runReport("cash-register", {}).first().value("closing").toDouble(), 204.0);
    }

    // The totals read with the page and those read on their own (a page past the last row)
    // are the same, for every report paged in SQL.
    void totalsWhereverThePage()
    {
        ReportFixture fx;
        for (const ReportDescriptor &report : ReportCatalog::reports()) {
            // In-memory reports build all their rows before a page is cut, so the two ways of
            // reading totals do not arise for them.
            if (ReportCatalog::isInMemory(report.id))
                continue;
            const ReportResult first = ReportRunner::loadReportPage(report.id, {}, {1, 0, true});
            // An offset of 1000 lies beyond every row of this shop, so no row is left to carry the
            // totals along.
            const ReportResult past = ReportRunner::loadReportPage(report.id, {}, {1, 1000, true});
            QVERIFY2(past.data.isEmpty(), qPrintable(report.id));
            QVERIFY2(first.total == past.total && first.aggregates.count == past.aggregates.count, qPrintable(report.id));
            // Compared by name first: value() gives 0 for a missing key, which would otherwise
            // pass for a true zero.
            QVERIFY2(first.aggregates.sums.keys() == past.aggregates.sums.keys(), qPrintable(report.id));
            // The sums are doubles that may be added up in another order, so a tiny difference is
            // allowed.
            for (auto it = first.aggregates.sums.cbegin(); it != first.aggregates.sums.cend(); ++it)
                QVERIFY2(qAbs(it.value() - past.aggregates.sums.value(it.key())) < 1e-9, qPrintable(report.id + " " + it.key()));
        }
    }

    // An unknown id is answered with nothing, both as a full run and as a page, and does not
    // throw.
    void unknownReportIsEmpty()
    {
        ReportFixture fx;
        QVERIFY(ReportRunner::runReport("nope", {}).isEmpty());
        const ReportResult result = ReportRunner::loadReportPage("nope", {}, {10, 0, true});
        QVERIFY(result.data.isEmpty());
        QCOMPARE(result.total, qint64(0));
    }

    // A range written as comparisons on the column keeps exactly the days DATE() would.
    void dayBoundaries()
    {
        ReportFixture fx;
        // These two sales are one second apart around midnight: the first is the last moment of
        // 12-11, the second the first moment of 12-12.
        ReportFixture::sale("2026-12-11 23:59:59", 7, 7, "cash");
        ReportFixture::sale("2026-12-12 00:00:00", 9, 9, "cash");
        const ReportFilters oneDay{.from = QDate(2026, 12, 11), .to = QDate(2026, 12, 11)};
        const ReportRows rows = ReportRunner::runReport("daily-sales", oneDay);
        // The shop's own sale of 30 on 12-11 plus the 7 just added gives 2 invoices and 37. The 9
        // of midnight must stay out.
        QCOMPARE(render(rows, {"date", "invoices", "total"}), QStringList{"2026-12-11|2|37"});
        const SqlRows bare = QueryBuilder::open()->select(
            "SELECT SUM(grand_total) AS total FROM sales WHERE status = 'completed' AND DATE(invoice_date) >= ? AND "
            "DATE(invoice_date) <= ?",
            {"2026-12-11", "2026-12-11"});
        QCOMPARE(rows.first().value("total").toDouble(), bare.first().toDouble("total"));
        const ReportRows next = ReportRunner::runReport("daily-sales", {.from = QDate(2026, 12, 12), .sort = "date", .ascending = true});
        // With no end date the range runs on from 12-12, and the midnight sale is the one invoice
        // found there.
        QCOMPARE(render(next, {"date", "invoices", "total"}), (QStringList{"2026-12-12|1|9"}));
    }

    // Product sales over a period, read from the kept per-day summary (short periods by day,
    // long ones in product order): a product is listed by its sales in the period, returns
    // count on their own day whatever the sale's, a cancelled sale counts nothing, and the
    // branch is the document's.
    void productSalesOverPeriods_data()
    {
        QTest::addColumn<ReportFilters>("filters");
        QTest::addColumn<QStringList>("expected"); // product|qty|sales|returns|cost|net|profit
        // The whole period: the shop's Apple and Banana plus the Cherry sale the test adds. The
        // long-period rows reuse these three lines in other orders.
        const QStringList all{"Apple|4|110|60|4|50|46", "Banana|2|70|40|10|30|20", "Cherry|2|32|0|10|32|22"};
        // Apple's cost is 16 on the day of sale and 4 over the whole period, because the returns
        // of 12-12 bring 12 of it back.
        QTest::newRow("one day") << ReportFilters{.from = QDate(2026, 12, 10), .to = QDate(2026, 12, 10)}
                                 << QStringList{"Apple|4|110|0|16|110|94", "Banana|1|40|0|10|40|30"};
        // Banana sold 30 on these days and got 40 back, which is a net of -10. Its cost of 10 sold
        // and 10 returned cancels out, so the profit is -10 too.
        QTest::newRow("a return of an earlier sale") << ReportFilters{.from = QDate(2026, 12, 11), .to = QDate(2026, 12, 12)}
                                                     << QStringList{"Cherry|2|32|0|10|32|22", "Banana|1|30|40|0|-10|-10"};
        QTest::newRow("branch 1") << ReportFilters{.from = QDate(2026, 12, 11), .to = QDate(2026, 12, 12), .branchId = 1}
                                  << QStringList{"Banana|1|30|40|0|-10|-10"};
        QTest::newRow("branch 2") << ReportFilters{.from = QDate(2026, 12, 11), .to = QDate(2026, 12, 12), .branchId = 2}
                                  << QStringList{"Cherry|2|32|0|10|32|22"};
        // Returns alone do not list a product; it needs a sale inside the period.
        QTest::newRow("returns only") << ReportFilters{.from = QDate(2026, 12, 12)} << QStringList{};
        QTest::newRow("up to a day") << ReportFilters{.to = QDate(2026, 12, 10)}
                                     << QStringList{"Apple|4|110|0|16|110|94", "Banana|1|40|0|10|40|30"};
        // Ascending by profit: Banana 20, Cherry 22, Apple 46.
        QTest::newRow("a long period, by profit") << ReportFilters{.from = QDate(2026, 9, 1), .to = QDate(2026, 12, 31), .sort = "profit", .ascending = true}
                                                  << QStringList{all.at(1), all.at(2), all.at(0)};
        QTest::newRow("a long period, searched") << ReportFilters{.from = QDate(2026, 1, 1), .to = QDate(2026, 12, 31), .search = "an"}
                                                 << QStringList{all.at(1)};
        // With no direction given the names run backwards, from Cherry to Apple.
        QTest::newRow("a long period, by name") << ReportFilters{.from = QDate(2026, 1, 1), .to = QDate(2026, 12, 31), .sort = "product"}
                                                << QStringList{all.at(2), all.at(1), all.at(0)};
        // Past the summary's day limit: the summary read in product order.
        QTest::newRow("a long period, a return of an earlier sale")
            << ReportFilters{.from = QDate(2026, 12, 11), .to = QDate(2027, 3, 31)}
            << QStringList{"Cherry|2|32|0|10|32|22", "Banana|1|30|40|0|-10|-10"};
        QTest::newRow("a long period, branch 2")
            << ReportFilters{.from = QDate(2026, 1, 1), .to = QDate(2026, 12, 31), .branchId = 2} << QStringList{"Cherry|2|32|0|10|32|22"};
        QTest::newRow("a long period of returns only")
            << ReportFilters{.from = QDate(2026, 12, 12), .to = QDate(2027, 6, 30)} << QStringList{};
        // The end date is set but invalid. It counts as no end at all, so everything from 12-01 on
        // is listed.
        QTest::newRow("an end that is no day: from the first day on")
            << ReportFilters{.from = QDate(2026, 12, 1), .to = QDate::fromString("soon", Qt::ISODate)} << all;
    }
    // Adds two documents to the shop: a cancelled Apple sale that must leave every figure as it
    // was, and a Cherry sale in a second branch. Each period is then read as a full run and as a
    // one-row page.
    void productSalesOverPeriods()
    {
        QFETCH(ReportFilters, filters);
        QFETCH(QStringList, expected);
        ReportFixture fx;
        ReportFixture::insert("branches", {{"id", 2}, {"name", "Second"}});
        // If this sale were counted, Apple would show 6 pieces and 190 in place of 4 and 110.
        const qint64 cancelled = ReportFixture::sale("2026-12-11 12:30:00", 80, 80, "cash", {}, "cancelled");
        ReportFixture::line(cancelled, fx.apple, 2, 4, 80);
        // Two Cherries at a cost of 5 sold for 32: cost 10, profit 22, all of it in branch 2.
        const qint64 other = ReportFixture::sale("2026-12-11 13:00:00", 32, 32, "cash", {{"branch_id", 2}});
        ReportFixture::line(other, fx.cherry, 2, 5, 32);
        const QStringList fields{"product", "qty", "sales", "returns", "cost", "net", "profit"};
        QCOMPARE(render(ReportRunner::runReport("product-sales", filters), fields), expected);
        const ReportResult page = ReportRunner::loadReportPage("product-sales", filters, {1, 0, true});
        QCOMPARE(page.total, qint64(expected.size()));
        // The page's row is named after its own product, however the names reach it.
        QCOMPARE(render(page.data, {"product", "sales"}), expected.isEmpty() ? QStringList{}
                                                                              : QStringList{expected.first().section('|', 0, 0) + "|" +
                                                                                            expected.first().section('|', 2, 2)});
        // Adds the sales cell of every expected row. The page holds one row at most, so the match
        // shows that its sums cover the whole period.
        double sales = 0;
        for (const QString &row : expected)
            sales += row.section('|', 2, 2).toDouble();
        QCOMPARE(page.aggregates.sums.value("sales"), sales);
    }

    // The stock reports per branch and for all of them, a variation parent by its variants.
    void stockByBranch_data()
    {
        // An invalid QVariant stands for all branches.
        QTest::addColumn<QVariant>("branch");
        QTest::addColumn<QStringList>("stock"); // product|qty
        QTest::addColumn<QStringList>("low");
        // Over all branches the stocks are added: Durian 10 + 4 = 14, Shirt 4 - 1 = 3. Durian is
        // well stocked here and is missing from the low list.
        QTest::newRow("all branches") << QVariant() << QStringList{"Apple|3", "Banana|0", "Cherry|-2", "Durian|14", "Shirt|3"}
                                      << QStringList{"Apple|3", "Banana|0", "Cherry|-2", "Shirt|3"};
        QTest::newRow("branch 1") << QVariant(1) << QStringList{"Apple|3", "Banana|0", "Cherry|-2", "Durian|10", "Shirt|4"}
                                  << QStringList{"Apple|3", "Banana|0", "Cherry|-2", "Shirt|4"};
        // Products that never moved in this branch are still listed, at 0. Durian's 4 pieces are
        // low here, although its 10 in branch 1 are not.
        QTest::newRow("branch 2") << QVariant(2) << QStringList{"Apple|0", "Banana|0", "Cherry|0", "Durian|4", "Shirt|-1"}
                                  << QStringList{"Apple|0", "Banana|0", "Cherry|0", "Durian|4", "Shirt|-1"};
    }
    void stockByBranch()
    {
        QFETCH(QVariant, branch);
        QFETCH(QStringList, stock);
        QFETCH(QStringList, low);
        ReportFixture fx;
        ReportFixture::insert("branches", {{"id", 2}, {"name", "Second"}});
        ReportFixture::insert("stock_movements", {{"product_id", fx.durian}, {"type", "in"}, {"quantity", 4}, {"unit_cost", 3},
                                                  {"branch_id", 2}, {"occurred_at", "2026-12-02 09:00:00"}});
        // The parent gets a minimum level but no movements of its own, so the quantity shown for
        // Shirt can come solely from its variants.
        const qint64 shirt = ReportFixture::insert("products", {{"name", "Shirt"}, {"product_type", "variation"}, {"allow_stock", 1},
                                                                {"is_active", 1}, {"min_stock_level", 5}});
        // One variant per branch. Movements store a positive quantity with a direction, so -1 is
        // written as "out" with 1.
        for (const auto &[name, qty, where] : {std::tuple{"Shirt S", 4, 1}, std::tuple{"Shirt M", -1, 2}}) {
            const qint64 variant = ReportFixture::insert("products", {{"name", name}, {"parent_id", shirt}, {"product_type", "single"},
                                                                      {"allow_stock", 1}, {"is_active", 1}});
            ReportFixture::insert("stock_movements", {{"product_id", variant}, {"type", qty > 0 ? "in" : "out"},
                                                      {"quantity", std::abs(qty)}, {"unit_cost", 2}, {"branch_id", where},
                                                      {"occurred_at", "2026-12-02 10:00:00"}});
        }
        ReportFilters filters{.sort = "product", .ascending = true};
        // Left unset for all branches, since the filter is optional.
        if (branch.isValid())
            filters.branchId = branch.toLongLong();
        QCOMPARE(render(ReportRunner::runReport("current-stock", filters), {"product", "qty"}), stock);
        // The page is limited to two rows while the total must still count all five products.
        QCOMPARE(ReportRunner::loadReportPage("current-stock", filters, {2, 0, true}).total, qint64(stock.size()));
        QCOMPARE(render(ReportRunner::runReport("low-stock", filters), {"product", "qty"}), low);
    }

    // Products that keep their own stock and combos (by their sets) are listed side by side,
    // the search applied to both.
    void lowStockOfEveryKind_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("low"); // product|qty|min
        // Fruit Box stands between the others by name, so the two kinds are merged before sorting
        // and not listed one after the other.
        QTest::newRow("everything") << QString() << QStringList{"Apple|3|5", "Banana|0|0", "Cherry|-2|1", "Fruit Box|1|2"};
        // Durian holds an "r" too, but with 10 on hand it is not low, so the search does not bring
        // it in.
        QTest::newRow("searched in both") << "r" << QStringList{"Cherry|-2|1", "Fruit Box|1|2"};
        QTest::newRow("the combo alone") << "box" << QStringList{"Fruit Box|1|2"};
        QTest::newRow("nothing of the combo") << "an" << QStringList{"Banana|0|0"};
    }
    void lowStockOfEveryKind()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, low);
        ReportFixture fx;
        // 2 Apple (3 on hand) and 1 Durian (10) a set: one set, under its level of 2.
        const qint64 box = ReportFixture::insert("products", {{"name", "Fruit Box"}, {"product_type", "combo"}, {"allow_stock", 1},
                                                              {"is_active", 1}, {"min_stock_level", 2}});
        // The set count is the smallest whole number any component allows: 3 / 2 gives 1 and 10 /
        // 1 gives 10, so 1.
        ReportFixture::insert("product_combo_items", {{"combo_product_id", box}, {"component_product_id", fx.apple}, {"quantity", 2}});
        ReportFixture::insert("product_combo_items", {{"combo_product_id", box}, {"component_product_id", fx.durian}, {"quantity", 1}});
        const ReportFilters filters{.search = search, .sort = "product", .ascending = true};
        QCOMPARE(render(ReportRunner::runReport("low-stock", filters), {"product", "qty", "min"}), low);
        QCOMPARE(ReportRunner::loadReportPage("low-stock", filters, {1, 0, true}).total, qint64(low.size()));
    }

    // Under a branch filter the dues are worked out from that branch's documents, not from the
    // balance stored on the contact. Each contact added here covers one case of that sum.
    void branchesScopeTheDues()
    {
        ReportFixture fx;
        ReportFixture::insert("branches", {{"id", 2}, {"name", "Second"}});
        // Bought 100 on account in branch 2 and gave it all back on account there.
        const qint64 returned = fx.contact("customer", "Returned All", 0);
        // Nothing paid and no method, so the full 100 is owed until the return below cancels it.
        // This customer must not appear among the dues.
        const qint64 bought = ReportFixture::sale("2026-12-14 10:00:00", 100, 0, QVariant(),
                                                  {{"customer_id", returned}, {"branch_id", 2}});
        ReportFixture::saleReturn(bought, "2026-12-14 11:00:00", 100, QVariant(),
                                  {{"customer_id", returned}, {"branch_id", 2}, {"paid_amount", 0}});
        // Owes 80 - 30 = 50 in branch 2. The stored balance is set to the same 50, so the customer
        // also counts in the list over all branches.
        const qint64 owing = fx.contact("customer", "Owes In Two", 50);
        ReportFixture::sale("2026-12-14 12:00:00", 80, 30, "cash", {{"customer_id", owing}, {"branch_id", 2}});
        const qint64 supplierTwo = fx.contact("supplier", "Supplier Two", 0);
        ReportFixture::insert("purchases", {{"supplier_id", supplierTwo}, {"purchase_date", "2026-12-14 09:00:00"},
                                            {"status", "received"}, {"grand_total", 60}, {"paid_amount", 0}, {"branch_id", 2}});
        // Of the 25 returned, 5 came back in money, so the debt falls by 20: 60 - 20 = 40 is still
        // due.
        ReportFixture::insert("purchase_returns", {{"supplier_id", supplierTwo}, {"return_date", "2026-12-14 10:00:00"},
                                                   {"grand_total", 25}, {"paid_amount", 5}, {"branch_id", 2}});

        QCOMPARE(render(ReportRunner::runReport("customer-due", {.branchId = 2}), {"customer", "total", "paid", "due"}),
                 QStringList{"Owes In Two|80|30|50"});
        QCOMPARE(render(ReportRunner::runReport("customer-due", {.sort = "due", .branchId = 1}), {"customer", "due"}),
                 (QStringList{"Customer One|50", "Customer Two|30"})); // the opening balance is not a branch's
        QCOMPARE(render(ReportRunner::runReport("supplier-due", {.branchId = 2}), {"supplier", "total", "due"}),
                 QStringList{"Supplier Two|60|40"});
        // Not a usable branch: all branches.
        for (const std::optional<qint64> branch : {std::optional<qint64>(), std::optional<qint64>(0), std::optional<qint64>(-3)})
            QCOMPARE(ReportRunner::runReport("customer-due", {.branchId = branch}).size(), 4);
        // A branch of 0 adds no condition to the SQL. A real one is passed as a bound value
        // instead of being written into the text.
        QCOMPARE(ReportQueries::branchClause("s.branch_id", 0).sql, QString());
        QCOMPARE(ReportQueries::branchClause("s.branch_id", 2).values, QVariantList{qint64(2)});
        // Both branch 2 sales fall on one day, 100 + 80 = 180, and the fully returned one still
        // counts as an invoice.
        QCOMPARE(render(ReportRunner::runReport("daily-sales", {.branchId = 2}), {"date", "invoices", "total"}),
                 QStringList{"2026-12-14|2|180"});
    }

    // A report's search takes what a list's search takes: past 200 characters or with a
    // control character it is refused, never handed to SQLite's pattern matcher.
    void searchesAsInTheLists_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code");
        // This letter takes two bytes in UTF-8, so 200 of them are 400 bytes: the limit counts
        // characters, not bytes.
        QTest::newRow("200 characters") << QString(200, QChar(0x0634)) << QString();
        QTest::newRow("201 characters") << QString(201, QChar(0x0634)) << "SEARCH_TOO_LONG";
        QTest::newRow("100,000 characters") << QString(100000, QLatin1Char('a')) << "SEARCH_TOO_LONG";
        // The length is given because a NUL would otherwise end the string after "te".
        QTest::newRow("a NUL") << QString::fromUtf16(u"te\u0000a", 4) << "SEARCH_CONTROL";
        QTest::newRow("a tab inside") << QStringLiteral("te\ta") << "SEARCH_CONTROL";
    }
    // Tries the text on each report that offers a search. An accepted text must find nothing and a
    // refused one must raise the expected code, so an empty code means no refusal.
    void searchesAsInTheLists()
    {
        QFETCH(QString, text);
        QFETCH(QString, code);
        ReportFixture fx;
        const ReportFilters filters{.search = text};
        QStringList searched;
        for (const ReportDescriptor &report : ReportCatalog::reports()) {
            if (!ReportCatalog::definition(report.id, {}).search)
                continue;
            searched.append(report.id);
            // Asked with and without totals, so the refusal does not hang on whether the sums are
            // wanted.
            for (const bool withTotals : {true, false}) {
                QString answered;
                try {
                    const ReportResult result = ReportRunner::loadReportPage(report.id, filters, {10, 0, withTotals});
                    QVERIFY2(result.data.isEmpty(), qPrintable(report.id)); // nothing of the shop holds such a text
                } catch (const AppError &error) {
                    answered = error.code();
                }
                // Nothing thrown leaves the answer empty, which equals the empty code of the
                // accepted row.
                QVERIFY2(answered == code, qPrintable(report.id + ": " + answered));
            }
        }
        // Guards the loop itself: with no searchable report it would pass without testing
        // anything.
        QVERIFY(searched.contains("product-sales") && searched.contains("purchase") && searched.contains("expense"));
    }

    // The more columns, the smaller the print. Six fit upright at 12px, seven turn the page to
    // landscape at 10px, and nine go down to 9px with the tightest padding.
    void printLook_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<int>("fontPx");
        QTest::addColumn<QString>("padding");
        QTest::newRow("9 columns") << 9 << true << 9 << "4px 5px";
        QTest::newRow("7 columns") << 7 << true << 10 << "5px 6px";
        QTest::newRow("6 columns") << 6 << false << 12 << "7px 9px";
    }
    // Prints a report that has columns but no rows, which also shows the empty state: a "No Data"
    // text and no totals line. The title holds markup characters to prove that they are escaped.
    void printLook()
    {
        QFETCH(int, columns);
        QFETCH(bool, landscape);
        QFETCH(int, fontPx);
        QFETCH(QString, padding);
        ReportData data;
        data.title = "Sales <b> & more";
        data.fileName = "Sales - All Dates";
        for (int i = 0; i < columns; ++i)
            data.columns.append({QStringLiteral("f%1").arg(i), QStringLiteral("H%1").arg(i), i == 0 ? ReportColumnType::Text : ReportColumnType::Money, false, {}});
        const QString html = ReportPrintDocument::html(data, false, {});
        QVERIFY(html.contains(QStringLiteral("font-size: %1px").arg(fontPx)));
        QVERIFY(html.contains(QStringLiteral("padding: %1").arg(padding)));
        QVERIFY(html.contains("Sales &lt;b&gt; &amp; more"));
        QVERIFY(html.contains(t("No Data")));
        QVERIFY(!html.contains(t("Total"))); // no rows, no totals
        const PrintLayout layout = ReportPrintDocument::layout(data);
        QCOMPARE(layout.page->isLandscape(), landscape);
        QCOMPARE(layout.documentName, QStringLiteral("Sales - All Dates"));
        double sum = 0;
        // Each width is text ending in a percent sign, which is cut off before adding. Rounded
        // widths may miss 100 by a little, hence the tolerance.
        for (const QString &width : ReportPrintDocument::columnWidths(data.columns))
            sum += width.chopped(1).toDouble();
        QVERIFY(qAbs(sum - 100) < 0.05);
    }

    // Checks how single values are written for print, then a one-row document whose text,
    // direction and amounts can be found in the HTML.
    void printCells()
    {
        ReportMeta meta;
        meta.currency = "EGP";
        meta.digits = 2;
        // Formats one value as a cell of the given type, with the currency and the two digits set
        // above.
        const auto text = [&](ReportColumnType type, const QVariant &value) {
            return ReportPrintDocument::cellText({"f", "F", type, false, {}}, value, meta);
        };
        QCOMPARE(text(ReportColumnType::Money, 12.5), QStringLiteral("12.50 EGP"));
        // Quantities drop trailing zeros, while money keeps its two digits. A plain number has no
        // decimals, so 2.5 is written as 3.
        QCOMPARE(text(ReportColumnType::Qty, 2.50), QStringLiteral("2.5"));
        QCOMPARE(text(ReportColumnType::Number, 2.5), QStringLiteral("3"));
        QCOMPARE(text(ReportColumnType::Percent, 12.5), QStringLiteral("12.5%"));
        // A missing amount prints as an empty cell, not as 0.00.
        QCOMPARE(text(ReportColumnType::Money, QVariant()), QString());
        ReportData data;
        data.title = "T";
        data.columns = {{"name", "Name", ReportColumnType::Text, false, {}}, {"amount", "Amount", ReportColumnType::Money, false, {}},
                        {"share", "Share", ReportColumnType::Percent, false, {}}};
        data.rows = {{{"name", "<script>"}, {"amount", 3.0}, {"share", 100.0}}};
        data.totals = {{"amount", 3.0}};
        data.totalsLabel = "Total";
        data.meta = meta;
        // Right-to-left is set here while "en" is passed below, so the page direction has to come
        // from the meta data.
        data.meta.rtl = true;
        const QString html = ReportPrintDocument::html(data, false, "en");
        QVERIFY(html.contains("dir=\"rtl\""));
        QVERIFY(html.contains("'Tajawal', Tahoma"));
        QVERIFY(html.contains("&lt;script&gt;"));
        QVERIFY(html.contains("<b>3.00 EGP</b>"));
    }

    // Tests the SQL helpers on their own: the search condition, the ordering and the in-memory
    // sort. Nothing is read from a database here.
    void pieces()
    {
        // The text is trimmed, and its % and _ are escaped so that they match themselves. One
        // bound value is made for each column, both holding the same pattern.
        const ReportClause search = ReportQueries::searchClause({"p.name", "p.sku"}, "  50%_off ");
        // A server reads a backslash in a literal as an escape: it writes the escape doubled.
        const QString escape = isMysql() ? QStringLiteral("'\\\\'") : QStringLiteral("'\\'");
        QCOMPARE(search.sql, QStringLiteral(" AND (p.name LIKE ? ESCAPE %1 OR p.sku LIKE ? ESCAPE %1)").arg(escape));
        QCOMPARE(search.values, (QVariantList{"%50\\%\\_off%", "%50\\%\\_off%"}));
        // A search of blanks adds no condition.
        QVERIFY(ReportQueries::searchClause({"p.name"}, "   ").sql.isEmpty());
        const ReportQueries::Whitelist list{{"name", "c.name"}, {"due", "x.due"}};
        QCOMPARE(ReportQueries::orderBy({.sort = "name", .ascending = true}, list, "due", "c.id"),
                 QStringLiteral("ORDER BY c.name ASC, c.id ASC"));
        // A sort key is looked up in the whitelist and does not reach the SQL as typed. An unknown
        // one falls back to the default column, here descending, and the id follows in the same
        // direction to keep equal rows in a fixed order.
        QCOMPARE(ReportQueries::orderBy({.sort = "name; DROP TABLE x"}, list, "due", "c.id"),
                 QStringLiteral("ORDER BY x.due DESC, c.id DESC"));

        // Mixed case, an accent, numbers within names and a text in a numeric column, for the two
        // sorts below.
        ReportRows rows{{{"name", "Table 10"}, {"n", 3.0}}, {{"name", "table 2"}, {"n", "x"}}, {{"name", "Étoile"}, {"n", 1.0}}};
        ReportQueries::sortRows(rows, {.sort = "name", .ascending = true}, {"name", "n"}, "n");
        // The accented letter sorts as an e, case is ignored and 2 comes before 10.
        QCOMPARE(render(rows, {"name"}), (QStringList{"Étoile", "table 2", "Table 10"}));
        // "bogus" is not among the allowed fields, so the rows are sorted by n, largest first: 3,
        // 1, then the text.
        ReportQueries::sortRows(rows, {.sort = "bogus"}, {"name", "n"}, "n");
        QCOMPARE(render(rows, {"name"}), (QStringList{"Table 10", "Étoile", "table 2"})); // text counts as 0
    }
};

// Printing is checked as HTML text and layout values, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestReports)
#include "tst_Reports.moc"
