#include "LedgerFixture.h"

#include "app/i18n/Translator.h"
#include "app/payments/DocumentPayments.h"
#include "app/payments/PaymentStore.h"
#include "app/shell/SettingStore.h"
#include "support/TableChecksums.h"

#include <QtTest>

#include <limits>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

// What the payments store accepts on a sale of 100 owed in full, made by transfer, which the
// shop has since switched off along with cards. Refused: its message and every table as it
// was; accepted: stored exactly.
class TestPaymentRefusals : public QObject
{
    Q_OBJECT
private slots:
    void payments_data();
    void payments();
    void editKeepsItsOwnMethod();
};

void TestPaymentRefusals::payments_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("notes");
    QTest::addColumn<QString>("error");
    QTest::addColumn<double>("stored");
    const QString tooLarge = QStringLiteral("The Amount field may not be greater than 1,000,000,000,000.");
    const QString positive = QStringLiteral("Amount must be a number greater than zero.");
    QTest::newRow("part") << 40.0 << "cash" << 0 << "" << 40.0;
    QTest::newRow("overpaid is cut to the due") << 250.0 << "cash" << 0 << "" << 100.0;
    QTest::newRow("the limit is cut to the due") << 1e12 << "cash" << 0 << "" << 100.0;
    QTest::newRow("one past the limit") << 1e12 + 0.01 << "cash" << 0 << tooLarge << 0.0;
    QTest::newRow("1e300") << 1e300 << "cash" << 0 << tooLarge << 0.0;
    QTest::newRow("infinity") << kInf << "cash" << 0 << tooLarge << 0.0;
    QTest::newRow("NaN") << kNaN << "cash" << 0 << "Amount must be a number." << 0.0;
    QTest::newRow("0") << 0.0 << "cash" << 0 << positive << 0.0;
    QTest::newRow("-0") << -0.0 << "cash" << 0 << positive << 0.0;
    QTest::newRow("-5") << -5.0 << "cash" << 0 << positive << 0.0;
    QTest::newRow("a cent") << 0.01 << "cash" << 0 << "" << 0.01;
    QTest::newRow("below a cent") << 0.004 << "cash" << 0 << positive << 0.0;
    QTest::newRow("method bitcoin") << 10.0 << "bitcoin" << 0 << "The payment method Bitcoin is not enabled" << 0.0;
    QTest::newRow("deferred pays nothing") << 10.0 << "deferred" << 0 << "The payment method Deferred is not enabled" << 0.0;
    QTest::newRow("switched off") << 10.0 << "card" << 0 << "The payment method Card is not enabled" << 0.0;
    QTest::newRow("the sale's own, switched off") << 10.0 << "transfer" << 0 << "" << 10.0;
    QTest::newRow("notes at 500") << 10.0 << "cash" << 500 << "" << 10.0;
    QTest::newRow("notes of 501") << 10.0 << "cash" << 501 << "Notes may not be longer than 500 characters." << 0.0;
}

void TestPaymentRefusals::payments()
{
    QFETCH(double, amount);
    QFETCH(QString, method);
    QFETCH(int, notes);
    QFETCH(QString, error);
    QFETCH(double, stored);
    LedgerFixture fx;
    Translator::instance().setLocale(QStringLiteral("en"));
    fx.session->settings().set("allow_payment_card", false);
    fx.session->settings().set("allow_payment_transfer", false);
    const qint64 customer = LedgerFixture::addContact("customer", 100);
    const qint64 sale = LedgerFixture::addDocument("sale", customer, 100, 0, {}, "transfer");
    PaymentStore &store = fx.session->store<PaymentStore>();
    const TableChecksums before = TableChecksums::take();
    QCOMPARE(LedgerFixture::errorOf([&] {
                 store.create(DocumentKind::Sale, LedgerFixture::document("sale", sale), amount, method, QString(notes, QLatin1Char('n')));
             }),
             error);
    if (!error.isEmpty()) {
        QCOMPARE(TableChecksums::take().changedSince(before), QStringList());
        return;
    }
    QCOMPARE(QueryBuilder::table("payments").first().first().toDouble("amount"), stored);
    QCOMPARE(LedgerFixture::document("sale", sale).toDouble("paid_amount"), stored);
    QCOMPARE(LedgerFixture::balanceOf(customer), 100 - stored);
}

void TestPaymentRefusals::editKeepsItsOwnMethod()
{
    LedgerFixture fx;
    Translator::instance().setLocale(QStringLiteral("en"));
    const qint64 customer = LedgerFixture::addContact("customer", 100);
    const qint64 sale = LedgerFixture::addDocument("sale", customer, 100, 0);
    PaymentStore &store = fx.session->store<PaymentStore>();
    const PaymentResult paid = store.create(DocumentKind::Sale, LedgerFixture::document("sale", sale), 30, "card", {});
    fx.session->settings().set("allow_payment_card", false);
    store.update(DocumentKind::Sale, LedgerFixture::document("sale", sale), payments::findPayment(paid.id), 50, "card", {});
    QCOMPARE(payments::findPayment(paid.id).toDouble("amount"), 50.0);
    QCOMPARE(LedgerFixture::errorOf([&] { store.create(DocumentKind::Sale, LedgerFixture::document("sale", sale), 5, "card", {}); }),
             QStringLiteral("The payment method Card is not enabled"));
}

QTEST_GUILESS_MAIN(TestPaymentRefusals)
#include "tst_PaymentRefusals.moc"
