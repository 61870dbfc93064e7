#include "ReportFixture.h"

#include "app/core/Numbers.h"
#include "app/i18n/Translator.h"
#include "app/operations/ShiftLedger.h"
#include "app/reports/ReportCatalog.h"
#include "app/reports/ReportRunner.h"

#include <QtTest>

namespace {

QStringList render(const ReportRows &rows, const QStringList &fields)
{
    QStringList out;
    for (const ReportRow &row : rows) {
        QStringList cells;
        for (const QString &field : fields) {
            const QVariant value = row.value(field);
            cells.append(value.typeId() == QMetaType::Double ? num::shortest(value.toDouble()) : value.toString());
        }
        out.append(cells.join(QLatin1Char('|')));
    }
    return out;
}

// A small shop whose figures are worked out by hand below:
//
//   stock   Flour 10 in at 3 (value 30), Sugar 4 in at 5 (value 20); the combo "Baking Box"
//           is 2 Flour + 1 Sugar: min(10 / 2, 4 / 1) = 4 sets at 2 x 3 + 1 x 5 = 11 a set
//   sales   S1 12-10 cash 100, 60 paid at checkout, 25 paid later (paid_amount 85 as the
//              payment leaves it): cash took 60, 40 stayed open
//           S2 12-10 deferred 50, nothing paid
//           S3 12-11 card 30, paid in full
//           S4 12-11 cash 70 paid 90 (change given): cash took 70
//   returns R1 12-12 of S1, cash 20
class FigureShop : public ShellFixture
{
public:
    FigureShop() : m_clock(ReportShop::now()), m_scoped(m_clock)
    {
        signInAdmin();
        const qint64 admin = session->auth().userId().value();
        shift = ReportShop::insert("shifts", {{"shift_number", 1}, {"user_id", admin}, {"start_time", "2026-12-10 08:00:00"},
                                              {"status", "open"}, {"opening_balance", 0}, {"branch_id", 1}});
        flour = product("Flour", 3);
        sugar = product("Sugar", 5);
        combo = product("Baking Box", 0, "combo");
        ReportShop::insert("product_combo_items", {{"combo_product_id", combo}, {"component_product_id", flour}, {"quantity", 2}});
        ReportShop::insert("product_combo_items", {{"combo_product_id", combo}, {"component_product_id", sugar}, {"quantity", 1}});
        ReportShop::movement(flour, "in", 10, 3);
        ReportShop::movement(sugar, "in", 4, 5);

        const qint64 s1 = ReportShop::sale("2026-12-10 10:00:00", 100, 85, "cash", {{"shift_id", shift}});
        ReportShop::insert("payments", {{"payable_type", "sale"}, {"payable_id", s1}, {"direction", "in"}, {"amount", 25},
                                        {"payment_method", "cash"}, {"paid_at", "2026-12-13 09:00:00"}, {"branch_id", 1}});
        ReportShop::sale("2026-12-10 11:00:00", 50, 0, QVariant(), {{"shift_id", shift}});
        ReportShop::sale("2026-12-11 10:00:00", 30, 30, "card", {{"shift_id", shift}});
        ReportShop::sale("2026-12-11 12:00:00", 70, 90, "cash", {{"shift_id", shift}});
        ReportShop::saleReturn(s1, "2026-12-12 09:00:00", 20, "cash", {{"shift_id", shift}});
    }

    static qint64 product(const QString &name, double cost, const QString &type = QStringLiteral("single"))
    {
        return ReportShop::insert("products", {{"name", name}, {"cost_price", cost}, {"sale_price", cost * 2}, {"allow_stock", 1},
                                               {"is_active", 1}, {"product_type", type}});
    }

    qint64 shift = 0, flour = 0, sugar = 0, combo = 0;

private:
    FakeClock m_clock;
    ScopedClock m_scoped;
};

QString totals(const ReportAggregates &aggregates, const QStringList &fields)
{
    QStringList out{num::shortest(double(aggregates.count))};
    for (const QString &field : fields)
        out.append(num::shortest(num::roundCents(aggregates.sums.value(field))));
    return out.join(QLatin1Char('|'));
}

} // namespace

// The stock and payment-method reports give the figures the ledger and the shift give.
class TestReportFigures : public QObject
{
    Q_OBJECT

private slots:
    void figures_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<ReportFilters>("filters");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("expectedTotals");
        const QString cash = t("Cash"), card = t("Card"), deferred = t("Deferred");
        const QStringList stock{"product", "qty", "cost", "value"};
        // The combo's sets at value 0; the totals are the ledger's 30 + 20.
        QTest::newRow("current stock: a combo is not valued again")
            << "current-stock" << ReportFilters{.sort = "product", .ascending = true} << stock
            << QStringList{"Baking Box|4|11|0", "Flour|10|3|30", "Sugar|4|5|20"} << "3|18|50";
        QTest::newRow("current stock: by value")
            << "current-stock" << ReportFilters{.sort = "value"} << stock
            << QStringList{"Flour|10|3|30", "Sugar|4|5|20", "Baking Box|4|11|0"} << "3|18|50";

        const QStringList methods{"method", "transactions", "amount", "returns", "net", "share"};
        // Cash took 60 + 70 = 130, less the 20 returned; Deferred holds S2's 50 and S1's open
        // 40; card 30. Nets 110 + 90 + 30 = 230: shares 47.8, 39.1, 13.
        QTest::newRow("payment methods: what each took at checkout")
            << "payment-methods" << ReportFilters{} << methods
            << QStringList{cash + "|2|130|20|110|47.8", deferred + "|1|90|0|90|39.1", card + "|1|30|0|30|13"}
            << "3|4|250|20|230";
        // 12-10 alone: cash 60 and Deferred 50 + 40; the return falls outside. Nets 150: 40 and 60.
        QTest::newRow("payment methods: the part-paid sale's day")
            << "payment-methods" << ReportFilters{.from = QDate(2026, 12, 10), .to = QDate(2026, 12, 10)} << methods
            << QStringList{deferred + "|1|90|0|90|60", cash + "|1|60|0|60|40"} << "2|2|150|0|150";
        // 12-11 alone: no sale left open, so no Deferred row; cash 70 of a 90 tendered.
        QTest::newRow("payment methods: change is not taken")
            << "payment-methods" << ReportFilters{.from = QDate(2026, 12, 11), .to = QDate(2026, 12, 11)} << methods
            << QStringList{cash + "|1|70|0|70|70", card + "|1|30|0|30|30"} << "2|2|100|0|100";
    }
    void figures()
    {
        QFETCH(QString, id);
        QFETCH(ReportFilters, filters);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, expected);
        QFETCH(QString, expectedTotals);
        FigureShop shop;
        QCOMPARE(render(ReportRunner::runReport(id, filters), fields), expected);
        const ReportResult page = ReportRunner::loadReportPage(id, filters, {1, 0, true});
        QCOMPARE(render(page.data, fields), expected.mid(0, 1));
        const QStringList summed = id == QLatin1String("current-stock") ? QStringList{"qty", "value"}
                                                                         : QStringList{"transactions", "amount", "returns", "net"};
        QCOMPARE(totals(page.aggregates, summed), expectedTotals);
    }

    // The report's cash is the shift's cash sales; every method together is every sale's total.
    void methodsAgreeWithTheShift()
    {
        FigureShop shop;
        const ShiftTotals shift = shiftledger::summarize(shop.shift);
        double cash = 0, card = 0, all = 0;
        for (const ReportRow &row : ReportRunner::runReport("payment-methods", {})) {
            const double amount = row.value("amount").toDouble();
            all += amount;
            if (row.value("method") == t("Cash"))
                cash = amount;
            if (row.value("method") == t("Card"))
                card = amount;
        }
        QCOMPARE(cash, shift.cashSalesTotal);
        QCOMPARE(card, shift.cardSalesTotal);
        QCOMPARE(all, shift.totalSales);
    }
};

QTEST_MAIN(TestReportFigures)
#include "tst_ReportFigures.moc"
