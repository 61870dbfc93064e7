/*
 * Checks the dashboard's figures, lists, chart days, greeting and date line against the small shop
 * of DashboardFixture. Each test that reads the store builds its own fixture, chooses whether
 * branches are in use and which one is active, then queries DashboardStore with explicit dates.
 * The expected numbers follow from the seeded rows, so a change to the seed shifts several tests
 * at once. The banner tests need no database, only fixed dates and times.
 */
#include "DashboardFixture.h"

#include "app/core/Clock.h"
#include "app/i18n/Translator.h"
#include "app/reports/DashboardBanner.h"
#include "app/reports/DashboardStore.h"
#include "app/shell/BranchStore.h"

#include <QSet>
#include <QtTest>

class TestDashboard : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every test and every data row, so that no test depends on a locale left by an
    // earlier one.
    void init() { Translator::instance().setLocale("en"); }
    void figures_data();
    void figures();
    void topProductsNetOfReturns();
    void sevenDaysOfChart();
    void listsNeedSalesList();
    void latestSalesLimit();
    void greeting_data();
    void greeting();
    void dateLine();
};

void TestDashboard::figures_data()
{
    QTest::addColumn<bool>("branches");
    QTest::addColumn<QList<double>>("expected"); // sales, invoices, returns, profit, month, month invoices, low
    // Branch 1 alone: 230 - 30 today; profit 230 - 110 - 20 - 30 + 10; month 230 + 100 + 90 - 30 - 90.
    QTest::newRow("branches on, active branch 1") << true << QList<double>{200, 1, 30, 80, 300, 3, 2};
    // Every branch: branch 2's 70 (cost 40) too; A's stock is 4 in all, F counts again.
    QTest::newRow("branches off") << false << QList<double>{270, 2, 30, 110, 370, 4, 3};
}

// Branch 1 is made active in both rows; with branches off the setting has no effect and the
// figures cover the whole shop.
void TestDashboard::figures()
{
    QFETCH(bool, branches);
    QFETCH(QList<double>, expected);
    DashboardFixture fx;
    fx.setAllowBranches(branches);
    fx.session->branches().setActive(1);
    const DashboardKpis k =
        fx.session->store<DashboardStore>().kpis(DashboardFixture::today(), QDate(2026, 12, 1));
    // The order of these checks must match the order of the values in figures_data(); counts are
    // stored as doubles there and cast back.
    QCOMPARE(k.todaySales, expected[0]);
    QCOMPARE(k.todayInvoices, int(expected[1]));
    QCOMPARE(k.todayReturns, expected[2]);
    QCOMPARE(k.todayProfit, expected[3]);
    QCOMPARE(k.monthSales, expected[4]);
    QCOMPARE(k.monthInvoices, int(expected[5]));
    QCOMPARE(k.lowStock, int(expected[6]));
}

void TestDashboard::topProductsNetOfReturns()
{
    DashboardFixture fx;
    fx.setAllowBranches(true);
    fx.session->branches().setActive(1);
    // B came back whole; E too, although its returned line is worth 90 against 100 sold.
    const QList<DashboardTopProduct> top =
        fx.session->store<DashboardStore>().topProducts(QDate(2026, 12, 1), DashboardFixture::today());
    QCOMPARE(top.size(), 2);
    QCOMPARE(top[0].product, QString("A"));
    // Still 2: the piece of A returned without a sale is not taken off.
    QCOMPARE(top[0].qty, 2.0);
    QCOMPARE(top[0].sales, 200.0);
    QCOMPARE(top[1].product, QString("C"));
    QCOMPARE(top[1].sales, 100.0);

    fx.setAllowBranches(false);
    const QList<DashboardTopProduct> all =
        fx.session->store<DashboardStore>().topProducts(QDate(2026, 12, 1), DashboardFixture::today());
    QCOMPARE(all.size(), 2);
    // C over both branches: 100 + 70. A stays first with 200, so C keeps index 1.
    QCOMPARE(all[1].sales, 170.0);
}

void TestDashboard::sevenDaysOfChart()
{
    DashboardFixture fx;
    fx.setAllowBranches(true);
    fx.session->branches().setActive(1);
    const QDate today = DashboardFixture::today();
    const QList<DashboardDay> totals = fx.session->store<DashboardStore>().dailySales(today.addDays(-6), today);
    // Yields one entry per day for the seven days ending today, with 0 for days without sales.
    const QList<DashboardDay> days = DashboardStore::chartDays(totals, today, "en");
    QCOMPARE(days.size(), 7);
    QCOMPARE(days.first().date, QString("2026-12-10"));
    QCOMPARE(days.last().date, QString("2026-12-16"));
    QList<double> values;
    QStringList labels;
    for (const DashboardDay &day : days) {
        values.append(day.total);
        labels.append(day.dayLabel);
    }
    // Index 4 is 14 December with its sale of 100; index 6 is today, 230 - 30. Index 1 is 0
    // because 90 was sold and 90 returned.
    QCOMPARE(values, (QList<double>{0, 0, 0, 0, 100, 0, 200}));
    QCOMPARE(labels, (QStringList{"Th", "Fr", "Sa", "Su", "Mo", "Tu", "We"}));
    QCOMPARE(days[1].invoices, 1); // the sale returned whole still counts as an invoice
    // Arabic keeps whole names: two letters would be the article of every day.
    const QList<DashboardDay> arabic = DashboardStore::chartDays(totals, today, "ar");
    QSet<QString> distinct;
    for (const DashboardDay &day : arabic)
        distinct.insert(day.dayLabel);
    QCOMPARE(distinct.size(), 7);
}

void TestDashboard::listsNeedSalesList()
{
    DashboardFixture fx;
    fx.addUser("viewer", "secret1", false, fx.addRole("Viewer", {"home.view", "products.list"}));
    // Replaces the administrator the fixture signed in with a user whose role lacks the sales list
    // permission.
    fx.session->auth().login("viewer", "secret1");
    DashboardStore &store = fx.session->store<DashboardStore>();
    const QDate today = DashboardFixture::today();
    QVERIFY(store.latestCompletedSales().isEmpty());
    QVERIFY(store.topProducts(QDate(2026, 12, 1), today).isEmpty());
    QVERIFY(store.dailySales(today.addDays(-6), today).isEmpty());
    // The figures are not held back as the lists are: both of today's completed sales count, one
    // per branch.
    QCOMPARE(store.kpis(today, QDate(2026, 12, 1)).todayInvoices, 2);
}

void TestDashboard::latestSalesLimit()
{
    DashboardFixture fx;
    const QList<DashboardRecentSale> six = fx.session->store<DashboardStore>().latestCompletedSales();
    QCOMPARE(six.size(), 5); // the cancelled one is left out
    // The newest sale is branch 2's at 11:00, an hour after branch 1's.
    QCOMPARE(six.first().invoiceDate, DashboardFixture::at(0, 11));
    // Fractions are cut off, but at least one row is returned: 0.4 gives 1 and 2.9 gives 2.
    QCOMPARE(fx.session->store<DashboardStore>().latestCompletedSales(0.4).size(), 1);
    QCOMPARE(fx.session->store<DashboardStore>().latestCompletedSales(2.9).size(), 2);
}

void TestDashboard::greeting_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    // The rows sit on the edges: morning lasts until 11:59, afternoon starts at 12:00 and evening
    // has begun by 18:00. Only the first name is used, leading spaces are ignored, and an empty
    // name drops the comma too.
    QTest::newRow("11:59") << QTime(11, 59) << "Sara Ahmed" << "Good Morning، Sara";
    QTest::newRow("12:00") << QTime(12, 0) << "  Sara" << "Good Afternoon، Sara";
    QTest::newRow("18:00, no name") << QTime(18, 0) << "" << "Good Evening";
}

void TestDashboard::greeting()
{
    QFETCH(QTime, time);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    // Must outlive the scope below, which makes it the current clock until the test ends.
    FakeClock clock(QDateTime(DashboardFixture::today(), time));
    ScopedClock scoped(clock);
    QCOMPARE(DashboardBanner::greeting(Clock::current().now(), name), expected);
}

void TestDashboard::dateLine()
{
    // The Arabic comma is expected in English as well, so an ASCII one would fail here.
    QCOMPARE(DashboardBanner::dateLine(DashboardFixture::today(), "en"), QString("Wednesday، 16 December 2026"));
    QVERIFY(DashboardBanner::dateLine(DashboardFixture::today(), "ar").startsWith(QString("الأربعاء، ")));
}

// Starts a QCoreApplication without a GUI, so tests here must not create widgets; the banner is
// used through static functions only.
QTEST_GUILESS_MAIN(TestDashboard)
#include "tst_Dashboard.moc"
