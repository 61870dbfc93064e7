/*
 * Tests how commissions are worked out, recorded and paid, for marketers, representatives and
 * partners. The calculation and label tests pass in rows built in memory. The payment tests set up
 * a LedgerFixture first, insert contacts, users and sales through QueryBuilder, pay through the
 * commission functions or CommissionPayForm, and then read the tables again to compare what was
 * stored. Owed amounts are written straight into the sale rows, so payment is tested apart from
 * the rate calculation.
 */
#include "app/payments/LedgerFixture.h"

#include "app/contacts/CommissionLedger.h"
#include "app/contacts/CommissionPayForm.h"
#include "app/contacts/CommissionRules.h"
#include "app/contacts/CommissionStatus.h"
#include "app/core/AppError.h"
#include "app/core/Numbers.h"
#include "app/data/QueryBuilder.h"

#include <QtTest>

namespace {

// Builds a row that exists only in memory, with the two columns the rate and label functions are
// tested on. The values are matched to the column names by position, so both lists must keep the
// same order.
SqlRow person(const QString &type, double value)
{
    return SqlRow(std::make_shared<SqlRowShape>(QStringList{"commission_type", "commission_value"}),
                  {QVariant(type), QVariant(value)});
}

// Stores a marketer without a commission_type, leaving that column to its default, and returns the
// new id. The static counter is raised before use, so the first marketer gets 101 and later calls
// in the same run never repeat a number.
qint64 addMarketer(double value = 10)
{
    static int number = 100;
    return QueryBuilder::table("contacts")
        .insert({{"type", "marketer"}, {"name", "Marketer"}, {"contact_number", ++number}, {"commission_value", value}})
        .lastInsertId;
}

// Stores a sale whose owed and paid commission are exactly the figures given; no rate is applied.
// A marketer id of 0 is stored as null, which makes a sale without a marketer. The invoice number
// keeps counting across the tests of one run.
qint64 addSale(qint64 marketer, double owed, double paid, const QString &date, const QString &status = "completed")
{
    static int number = 0;
    return QueryBuilder::table("sales")
        .insert({{"invoice_number", ++number}, {"marketer_id", marketer ? QVariant(marketer) : QVariant()}, {"marketer_commission", owed},
                 {"paid_marketer_commission", paid}, {"invoice_date", date}, {"status", status},
                 {"representative_id", QVariant()}})
        .lastInsertId;
}

// Reads the sale from the table on each call, so a test sees what a payment wrote and not a row it
// fetched earlier. The sale must exist, because the first row is taken unchecked.
double paidOf(qint64 sale)
{
    return QueryBuilder::table("sales").findById(sale).first().toDouble("paid_marketer_commission");
}


} // namespace

// QtTest runs the private slots as tests. A slot ending in _data fills a table for its namesake,
// which then runs once per row.
class TestCommissions : public QObject
{
    Q_OBJECT

private slots:
    void rates_data()
    {
        QTest::addColumn<QString>("basis");
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("profit");
        QTest::addColumn<double>("marketer");
        QTest::addColumn<double>("representative");

        // Profit is 115 - 80 = 35, and 10 % of it is 3.5 for either role.
        QTest::newRow("10 % of 115 - 80") << "percent" << 10.0 << 115.0 - 80.0 << 3.5 << 3.5;
        // A percentage of a loss is 0, not a negative commission, whereas the fixed amount two
        // rows down is still owed in full at the same loss.
        QTest::newRow("percent below cost") << "percent" << 10.0 << -20.0 << 0.0 << 0.0;
        QTest::newRow("fixed 5") << "amount" << 5.0 << 35.0 << 5.0 << 5.0;
        QTest::newRow("fixed 5 below cost") << "amount" << 5.0 << -20.0 << 5.0 << 5.0;
        // 1 % of 0.50 is 0.005, exactly half a cent, and must go up to 0.01.
        QTest::newRow("cents round half up") << "percent" << 1.0 << 0.5 << 0.01 << 0.01;
        // The one row where the roles differ: for a marketer "none" is still worked out as a
        // percentage, 10 % of 100 = 10, while a representative gets 0.
        QTest::newRow("none") << "none" << 10.0 << 100.0 << 10.0 << 0.0;
    }
    void rates()
    {
        QFETCH(QString, basis);
        QFETCH(double, rate);
        QFETCH(double, profit);
        QFETCH(double, marketer);
        QFETCH(double, representative);
        LedgerFixture fx;
        const SqlRow record = person(basis, rate);
        QCOMPARE(commission::marketerCommission(record, profit), marketer);
        QCOMPARE(commission::representativeCommission(record, profit), representative);
        // A sale may have no marketer or representative; the missing person earns 0 and raises no
        // error.
        QCOMPARE(commission::marketerCommission(std::nullopt, profit), 0.0);
        QCOMPARE(commission::representativeCommission(std::nullopt, profit), 0.0);
    }

    // Follows partner shares from calculation to part payment: rows are built for the active
    // partners, stored, listed with the partner's name, and one share is then paid in part.
    void partnerRowsAndStates()
    {
        LedgerFixture fx;
        // The contact numbers come from the values, 21, 3 and 1, so the three partners stay
        // distinct although they share a name.
        for (const auto &[type, value] : QList<QPair<QString, double>>{{"percent", 20}, {"amount", 2}, {"percent", 0}})
            QueryBuilder::table("contacts").insert({{"type", "partner"}, {"name", "P"}, {"contact_number", int(value) + 1},
                                                    {"commission_type", type}, {"commission_value", value}});
        // An inactive partner must get no row, which is why three rows are expected below and not
        // four.
        QueryBuilder::table("contacts").insert({{"type", "partner"}, {"name", "Gone"}, {"contact_number", 9}, {"is_active", 0}});
        const qint64 sale = addSale(0, 0, 0, "2026-03-01 10:00:00");
        QueryBuilder::table("sales").where("id", sale).update({{"marketer_id", QVariant()}});
        // With 50 as the base, the shares are 20 % = 10, a fixed 2, and 0 % = 0. The zero share
        // still gets its own row.
        const QList<SqlRecord> rows = commission::salePartnerRows(commission::listActivePartners(), sale, 50, "2026-03-01 10:00:00");
        QCOMPARE(rows.size(), 3);
        QueryBuilder::table("sale_partners").pulckInsert(rows);
        const SqlRows shares = commission::listSalePartners(sale);
        QCOMPARE(shares.at(0).toDouble("commission"), 10.0);
        QCOMPARE(shares.at(1).toDouble("commission"), 2.0);
        QCOMPARE(shares.at(2).toDouble("commission"), 0.0);
        QCOMPARE(shares.at(0).text("partner_name"), QStringLiteral("P"));
        // A share that owes nothing counts as paid at once, so it never shows up as pending.
        QCOMPARE(CommissionStatus::ofPartnerShare(shares.at(2)).value, QStringLiteral("paid"));
        QCOMPARE(CommissionStatus::ofPartnerShare(shares.at(0)).value, QStringLiteral("pending"));
        // Without a marketer there is no status at all, which differs from a status of paid.
        QVERIFY(!CommissionStatus::ofSaleMarketer(QueryBuilder::table("sales").findById(sale).first()));

        const auto partner = shares.at(0).value("partner_id");
        // 4 of the 10 owed is paid, leaving a balance of 6 and a share that is neither pending nor
        // paid.
        const CommissionPayout payout = commission::payPartnerCommissions(partner, 4);
        QCOMPARE(payout.sales, 1);
        QCOMPARE(commission::partnerCommissionTotals(partner).balance, 6.0);
        QCOMPARE(CommissionStatus::ofPartnerShare(commission::listSalePartners(sale).at(0)).value, QStringLiteral("partial"));
    }

    void status_data()
    {
        QTest::addColumn<double>("owed");
        QTest::addColumn<double>("paid");
        QTest::addColumn<QString>("state");
        QTest::newRow("nothing owed") << 0.0 << 0.0 << "paid";
        QTest::newRow("pending") << 5.0 << 0.0 << "pending";
        QTest::newRow("partial") << 5.0 << 1.0 << "partial";
        // The paid figure falls 1e-10 short of 5 and still counts as paid, so a tiny
        // floating-point remainder does not leave a sale partial.
        QTest::newRow("within a thousand-millionth") << 5.0 << 5.0 - 1e-10 << "paid";
    }
    void status()
    {
        QFETCH(double, owed);
        QFETCH(double, paid);
        QFETCH(QString, state);
        QCOMPARE(CommissionStatus::of(owed, paid).value, state);
    }

    void representativeOnlyForRepresentatives()
    {
        LedgerFixture fx;
        const qint64 user = LedgerFixture::addUser("rep", "secret1", false);
        // The user exists but does not have the representative type yet, so the lookup comes back
        // empty. The update below changes only that user's type and rate, and the same id is then
        // found.
        QVERIFY(!commission::findRepresentative(user));
        QueryBuilder::table("users").where("id", user).update({{"type", "representative"}, {"commission_type", "percent"},
                                                               {"commission_value", 10}});
        QCOMPARE(commission::findRepresentative(user)->text("name"), QStringLiteral("rep name"));
        QVERIFY(!commission::findRepresentative(QVariant()));
        const qint64 sale = addSale(0, 0, 0, "2026-03-01");
        QueryBuilder::table("sales").where("id", sale).update({{"marketer_id", QVariant()}, {"representative_id", user},
                                                               {"representative_commission", 8}});
        // The balance expression is selected from users under the alias u. It must give 8 before
        // the payment, and the totals must give 0 after it.
        const SqlRow balance = QueryBuilder::table("users as u")
                                   .select(commission::representativeCommissionBalanceSql())
                                   .where("u.id", user)
                                   .first()
                                   .first();
        QCOMPARE(balance.toDouble("commission_balance"), 8.0);
        QCOMPARE(commission::payRepresentativeCommissions(user, 8).sales, 1);
        QCOMPARE(commission::representativeCommissionTotals(user).balance, 0.0);
    }

    // 5 (1 March), 10 (2 March) and 4 (2 March, later id): 12 pays 5 and 7.
    void payOldestFirst()
    {
        LedgerFixture fx;
        const qint64 marketer = addMarketer();
        const qint64 other = addMarketer();
        // Saved before the older sale a, so paying in id order would give a different result from
        // paying in date order.
        const qint64 b = addSale(marketer, 10, 0, "2026-03-02 09:00:00");
        const qint64 a = addSale(marketer, 5, 0, "2026-03-01 18:00:00");
        // Has the same date and time as b, so only the later id puts it behind b.
        const qint64 c = addSale(marketer, 4, 0, "2026-03-02 09:00:00");
        // This sale and the next are dated before the others and would take the whole 12 first if
        // cancelled sales or another marketer's sales were not left out.
        const qint64 cancelled = addSale(marketer, 100, 0, "2026-01-01", "cancelled");
        const qint64 foreign = addSale(other, 100, 0, "2026-01-01");
        const CommissionPayout payout = commission::payMarketerCommissions(marketer, 12);
        QCOMPARE(payout.sales, 2);
        QCOMPARE(payout.amount, 12.0);
        QCOMPARE(paidOf(a), 5.0);
        QCOMPARE(paidOf(b), 7.0);
        QCOMPARE(paidOf(c), 0.0);
        QCOMPARE(paidOf(cancelled), 0.0);
        QCOMPARE(paidOf(foreign), 0.0);
        const CommissionTotals totals = commission::marketerCommissionTotals(marketer);
        // 5 + 10 + 4 = 19, without the cancelled 100; less the 12 paid, 7 remains.
        QCOMPARE(totals.commission, 19.0);
        QCOMPARE(totals.paid, 12.0);
        QCOMPARE(totals.balance, 7.0);

        // The balance selected for a contact list must agree with the 7 from the totals function.
        const SqlRow listed = QueryBuilder::table("contacts as c")
                                  .select(commission::marketerCommissionBalanceSql())
                                  .where("c.id", marketer)
                                  .first()
                                  .first();
        QCOMPARE(listed.toDouble("commission_balance"), 7.0);

        // One cent over the remaining 7 is refused outright and not cut down to 7. The full 7 can
        // still be paid afterwards, so the refusal used up none of it.
        QCOMPARE(LedgerFixture::errorOf([&] { commission::payMarketerCommissions(marketer, 7.01); }),
                 QStringLiteral("Amount exceeds the unpaid commission"));
        QCOMPARE(LedgerFixture::errorOf([&] { commission::payMarketerCommissions(marketer, 0); }),
                 QStringLiteral("Amount must be greater than zero"));
        // The 7 is split into the 3 still open on b and the 4 on c, hence two sales.
        QCOMPARE(commission::payMarketerCommissions(marketer, 7).sales, 2);
        QCOMPARE(commission::marketerCommissionTotals(marketer).balance, 0.0);
    }

    // The sale row a list holds may be stale; the fresh unpaid amount decides.
    void payOneSaleOnFreshFigures()
    {
        LedgerFixture fx;
        const qint64 marketer = addMarketer();
        const qint64 sale = addSale(marketer, 10, 0, "2026-03-01");
        // Fetched before any payment, so this row goes on saying that nothing has been paid.
        const SqlRow stale = QueryBuilder::table("sales").findById(sale).first();
        QCOMPARE(commission::payMarketerCommission(stale, 8), 8.0);
        // By the stale row 10 is open and 5 would fit; in the table only 10 - 8 = 2 is left, so
        // the payment is refused.
        QCOMPARE(LedgerFixture::errorOf([&] { commission::payMarketerCommission(stale, 5); }),
                 QStringLiteral("Amount exceeds the unpaid commission"));
        QCOMPARE(paidOf(sale), 8.0);
        QCOMPARE(commission::payMarketerCommission(stale, 2), 2.0);
        QCOMPARE(CommissionStatus::ofSaleMarketer(QueryBuilder::table("sales").findById(sale).first())->value,
                 QStringLiteral("paid"));
        QCOMPARE(LedgerFixture::errorOf([&] { commission::payMarketerCommission(stale, -1); }),
                 QStringLiteral("Amount must be greater than zero"));
    }

    void drawerModes()
    {
        LedgerFixture fx;
        const qint64 marketer = addMarketer();
        // 10.005 owed less 2 paid is 8.005, which rounds half up to 8.01.
        const qint64 sale = addSale(marketer, 10.005, 2, "2026-03-01");
        addSale(marketer, 5, 0, "2026-03-02");
        const auto round = [](double v) { return num::roundHalfUp(v, 2); };
        const SqlRow saleRow = QueryBuilder::table("sales").findById(sale).first();
        const CommissionPayForm one = CommissionPayForm::load(CommissionPayForm::Mode::Sale, saleRow, round);
        QCOMPARE(one.unpaid, 8.01);
        QCOMPARE(one.validate(0)->key, QStringLiteral("validate.min.numeric"));
        // The upper limit is the rounded unpaid amount: 8.01 passes and 8.02 does not.
        QCOMPARE(one.validate(8.02)->key, QStringLiteral("validate.max.numeric"));
        QVERIFY(!one.validate(8.01));
        // This local row hides the person() helper for the rest of the method.
        const SqlRow person = QueryBuilder::table("contacts").findById(marketer).first();
        const CommissionPayForm all = CommissionPayForm::load(CommissionPayForm::Mode::Marketer, person, round);
        // Sums come before rounding: 10.005 + 5 = 15.005 gives 15.01, and less the 2 paid, 13.005
        // gives 13.01.
        QCOMPARE(all.commission, 15.01);
        QCOMPARE(all.unpaid, 13.01);
        // The rounded figure the form shows must be payable as it stands and must leave nothing
        // open when the form is loaded again.
        QCOMPARE(all.pay(person, 13.01), 13.01);
        QCOMPARE(CommissionPayForm::load(CommissionPayForm::Mode::Marketer, person, round).unpaid, 0.0);
    }

    void labels()
    {
        LedgerFixture fx;
        QCOMPARE(commission::commissionLabel(person("percent", 12.5)), QStringLiteral("12.5%"));
        QCOMPARE(commission::commissionLabel(person("amount", 3)), QStringLiteral("3"));
        // The optional formatter is applied to a fixed amount, so a caller can add its currency
        // sign.
        QCOMPARE(commission::commissionLabel(person("amount", 3), [](double v) { return QString("$%1").arg(v); }),
                 QStringLiteral("$3"));
        // With "none" the stored value 3 is ignored and a dash is shown.
        QCOMPARE(commission::commissionLabel(person("none", 3)), QStringLiteral("-"));
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included below for
// the test to link.
QTEST_MAIN(TestCommissions)
#include "tst_Commissions.moc"
