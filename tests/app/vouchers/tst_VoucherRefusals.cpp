#include "VoucherFixture.h"

#include "app/shell/SettingStore.h"
#include "support/TableChecksums.h"

#include <QtTest>

#include <limits>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

// What the voucher store accepts, through the real store: a receipt from a customer. Refused:
// its message and every table as it was; accepted: stored exactly.
class TestVoucherRefusals : public QObject
{
    Q_OBJECT
private slots:
    void receipts_data();
    void receipts();
    void editKeepsASwitchedOffMethod();
};

void TestVoucherRefusals::receipts_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("date");
    QTest::addColumn<int>("reference");
    QTest::addColumn<int>("notes");
    QTest::addColumn<QString>("error");
    const QString tooLarge = QStringLiteral("The Amount field may not be greater than 1,000,000,000,000.");
    const QString positive = QStringLiteral("Amount must be a number greater than zero.");
    const QString badDate = QStringLiteral("Voucher Date must be a real date from 2000-01-01 to 2099-12-31.");
    QTest::newRow("plain") << 30.0 << "cash" << "2026-12-17" << 10 << 10 << "";
    QTest::newRow("at the limit") << 1e12 << "cash" << "" << 0 << 0 << "";
    QTest::newRow("one past the limit") << 1e12 + 0.01 << "cash" << "" << 0 << 0 << tooLarge;
    QTest::newRow("1e300") << 1e300 << "cash" << "" << 0 << 0 << tooLarge;
    QTest::newRow("infinity") << kInf << "cash" << "" << 0 << 0 << tooLarge;
    QTest::newRow("NaN") << kNaN << "cash" << "" << 0 << 0 << "Amount must be a number.";
    QTest::newRow("-0") << -0.0 << "cash" << "" << 0 << 0 << positive;
    QTest::newRow("a cent") << 0.01 << "cash" << "" << 0 << 0 << "";
    QTest::newRow("below a cent") << 0.004 << "cash" << "" << 0 << 0 << positive;
    QTest::newRow("-5") << -5.0 << "cash" << "" << 0 << 0 << positive;
    QTest::newRow("month 13") << 30.0 << "cash" << "2026-13-45" << 0 << 0 << badDate;
    QTest::newRow("year 1999") << 30.0 << "cash" << "1999-12-31" << 0 << 0 << badDate;
    QTest::newRow("reference at 191") << 30.0 << "cash" << "" << 191 << 0 << "";
    QTest::newRow("reference of 192") << 30.0 << "cash" << "" << 192 << 0
                                      << "Reference may not be longer than 191 characters.";
    QTest::newRow("notes of 501") << 30.0 << "cash" << "" << 0 << 501 << "Notes may not be longer than 500 characters.";
    QTest::newRow("method bitcoin") << 30.0 << "bitcoin" << "" << 0 << 0 << "The payment method Bitcoin is not enabled";
    QTest::newRow("deferred is no method here") << 30.0 << "deferred" << "" << 0 << 0
                                                << "The payment method Deferred is not enabled";
    QTest::newRow("switched off") << 30.0 << "card" << "" << 0 << 0 << "The payment method Card is not enabled";
}

void TestVoucherRefusals::receipts()
{
    QFETCH(double, amount);
    QFETCH(QString, method);
    QFETCH(QString, date);
    QFETCH(int, reference);
    QFETCH(int, notes);
    QFETCH(QString, error);
    VoucherFixture fx;
    fx.session->settings().set("allow_payment_card", false);
    const qint64 customer = LedgerFixture::addContact("customer", 100);
    VoucherInput input = VoucherFixture::input("receipt", customer, amount, method);
    input.voucherDate = date;
    input.reference = QString(reference, QLatin1Char('r'));
    input.notes = QString(notes, QLatin1Char('n'));
    const TableChecksums before = TableChecksums::take();
    QCOMPARE(LedgerFixture::errorOf([&] { fx.vouchers->save(input); }), error);
    if (!error.isEmpty()) {
        QCOMPARE(TableChecksums::take().changedSince(before), QStringList());
        return;
    }
    const SqlRow stored = QueryBuilder::table("vouchers").first().first();
    QCOMPARE(stored.toDouble("amount"), amount);
    QCOMPARE(LedgerFixture::balanceOf(customer), 100 - amount);
    QCOMPARE(stored.text("reference").size(), reference);
    if (!date.isEmpty())
        QCOMPARE(stored.text("voucher_date"), date);
}

void TestVoucherRefusals::editKeepsASwitchedOffMethod()
{
    VoucherFixture fx;
    const qint64 customer = LedgerFixture::addContact("customer", 100);
    const VoucherResult made = fx.vouchers->save(VoucherFixture::input("receipt", customer, 30, "card"));
    fx.session->settings().set("allow_payment_card", false);
    fx.vouchers->save(VoucherFixture::input("receipt", customer, 40, "card"), fx.voucher(made.id));
    QCOMPARE(fx.voucher(made.id).toDouble("amount"), 40.0);
    QCOMPARE(LedgerFixture::errorOf([&] { fx.vouchers->save(VoucherFixture::input("receipt", customer, 5, "card")); }),
             QStringLiteral("The payment method Card is not enabled"));
}

QTEST_GUILESS_MAIN(TestVoucherRefusals)
#include "tst_VoucherRefusals.moc"
