/*
 * These tests pin the arithmetic that ties documents, payments and contact balances together: the
 * credit limit check, the balance adjustment, the sign of each document kind and the threshold
 * under which nothing is due. Most are table driven, with a _data slot feeding rows to the slot of
 * the same name. A test builds a LedgerFixture, writes contacts and documents straight into its
 * database, calls the balance or payments functions, and reads the rows again. Fixed signs matter
 * because adding and removing a payment must cancel out exactly.
 */
#include "LedgerFixture.h"

#include "app/data/QueryBuilder.h"
#include "app/i18n/Translator.h"
#include "app/payments/ContactBalance.h"
#include "app/payments/CreditLimitError.h"
#include "app/payments/CreditLimitText.h"
#include "app/payments/DocumentPayments.h"
#include "app/shell/SettingStore.h"

#include "support/RefusalText.h"

#include <QtTest>

// Every writer moves balances by the same signs; this test holds them in one table.
class TestContactBalance : public QObject
{
    Q_OBJECT

private slots:
    // A limit that is empty, zero or negative means no limit at all, so even 1e9 passes. With a
    // positive limit the comparison is strict: reaching 100 is allowed, 100.01 is not.
    void creditLimit_data()
    {
        QTest::addColumn<QVariant>("limit");
        QTest::addColumn<QVariant>("balance");
        QTest::addColumn<double>("newBalance");
        QTest::addColumn<bool>("refused");

        QTest::newRow("no limit") << QVariant(0.0) << QVariant(50.0) << 1e9 << false;
        QTest::newRow("empty limit") << QVariant() << QVariant(50.0) << 1e9 << false;
        QTest::newRow("negative limit") << QVariant(-10.0) << QVariant(0.0) << 1e9 << false;
        QTest::newRow("equal to the limit passes") << QVariant(100.0) << QVariant(50.0) << 100.0 << false;
        QTest::newRow("a cent above is refused") << QVariant(100.0) << QVariant(50.0) << 100.01 << true;
        // Here the stored balance is NULL and counts as 0, so the refused amount reported is 150 -
        // 0 = 150.
        QTest::newRow("empty balance reads as 0") << QVariant(100.0) << QVariant() << 150.0 << true;
    }
    void creditLimit()
    {
        QFETCH(QVariant, limit);
        QFETCH(QVariant, balance);
        QFETCH(double, newBalance);
        QFETCH(bool, refused);
        LedgerFixture fx;
        // The row is inserted directly because addContact takes plain doubles and could not store
        // the NULL limit and balance that some rows need.
        const qint64 id = QueryBuilder::table("contacts")
                              .insert({{"type", "customer"}, {"name", "Nour"}, {"contact_number", 1},
                                       {"credit_limit", limit}, {"balance", balance}})
                              .lastInsertId;
        try {
            // The check returns nothing and refuses by throwing, so the line after it is reached
            // only when the balance was accepted.
            balance::assertCreditLimit(balance::findContact(id), newBalance);
            QVERIFY(!refused);
        } catch (const CreditLimitError &error) {
            QVERIFY(refused);
            QCOMPARE(error.code(), QStringLiteral("CREDIT_LIMIT_EXCEEDED"));
            // The message is the bare code, not a sentence for the user; creditLimitText builds
            // that from the error's figures.
            QCOMPARE(error.message(), QStringLiteral("CREDIT_LIMIT_EXCEEDED"));
            QCOMPARE(error.contactName(), QStringLiteral("Nour"));
            QCOMPARE(error.limit(), limit.toDouble());
            QCOMPARE(error.balance(), balance.toDouble());
            // The amount due is the change that was attempted, not the excess over the limit: for
            // 100.01 on a balance of 50 it is 50.01.
            QCOMPARE(error.due(), newBalance - balance.toDouble());
        }
    }

    // The worked case: limit 100, balance 50, a sale of 100 paid 30 leaves 70 due.
    void creditLimitTextOfRefusedSale()
    {
        LedgerFixture fx;
        fx.session->settings().load();
        Translator::instance().setLocale("en");
        const qint64 id = LedgerFixture::addContact("customer", 50, 100, "Nour");
        const auto contact = balance::findContact(id);
        try {
            // The caller passes the balance as it would become, 50 + 70 = 120, not the change
            // alone. That is above 100, so the check throws.
            balance::assertCreditLimit(contact, contact->toDouble("balance") + (100 - 30));
            QFAIL("not refused");
        } catch (const CreditLimitError &error) {
            QCOMPARE(error.due(), 70.0);
            QVERIFY2(creditLimitText(error).startsWith("Credit limit exceeded for Nour (limit 100.00"),
                     qPrintable(creditLimitText(error)));
        }
        // The check only compares; a refusal leaves the stored balance as it was.
        QCOMPARE(LedgerFixture::balanceOf(id), 50.0);
    }

    // A supplier's refusal names a supplier in Arabic; both read the same in English.
    void creditLimitTextNamesItsHolder_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("supplier");
        QTest::addColumn<QString>("start");
        QTest::newRow("customer, ar") << "ar" << false << QString::fromUtf8("تم تجاوز حد الائتمان للعميل Nour");
        QTest::newRow("supplier, ar") << "ar" << true << QString::fromUtf8("تم تجاوز حد الائتمان للمورد Nour");
        QTest::newRow("supplier, en") << "en" << true << "Credit limit exceeded for Nour (limit ";
    }

    void creditLimitTextNamesItsHolder()
    {
        QFETCH(QString, locale);
        QFETCH(bool, supplier);
        QFETCH(QString, start);
        LedgerFixture fx;
        fx.session->settings().load();
        Translator::instance().setLocale(locale);
        // The figures are name, limit, balance and due. Whether the holder is a customer or a
        // supplier is not among them, so it is given to creditLimitText separately.
        const CreditLimitError error("Nour", 100, 50, 70);
        const QString text = creditLimitText(error, supplier ? CreditHolder::Supplier : CreditHolder::Customer);
        // The translator is shared by the whole process, and a failed check returns from the slot
        // at once. Setting English back before the check keeps a failure here from changing the
        // language of later tests.
        Translator::instance().setLocale("en");
        QVERIFY2(text.startsWith(start), qPrintable(text));
    }

    // An unknown id and an empty id both give no contact, and without a contact there is no limit
    // to exceed. The last call has no check around it because an exception would fail the test by
    // itself.
    void missingContactNeverRefuses()
    {
        LedgerFixture fx;
        QVERIFY(!balance::findContact(4242));
        QVERIFY(!balance::findContact(QVariant()));
        balance::assertCreditLimit(std::nullopt, 1e12);
    }

    void adjustment_data()
    {
        QTest::addColumn<QVariant>("start");
        QTest::addColumn<double>("delta");
        QTest::addColumn<bool>("withContact");
        QTest::addColumn<QVariant>("expected");

        QTest::newRow("adds") << QVariant(10.0) << 5.5 << true << QVariant(15.5);
        QTest::newRow("empty balance ends with the delta") << QVariant() << 7.0 << true << QVariant(7.0);
        // Starting from NULL shows that the update was skipped: the column stays empty instead of
        // turning into 0.
        QTest::newRow("zero runs nothing") << QVariant() << 0.0 << true << QVariant();
        // A NaN added to a balance would spoil every later sum, so it is dropped just like a zero.
        QTest::newRow("not a number runs nothing") << QVariant() << std::nan("") << true << QVariant();
        QTest::newRow("no contact runs nothing") << QVariant(10.0) << 5.0 << false << QVariant(10.0);
    }
    void adjustment()
    {
        QFETCH(QVariant, start);
        QFETCH(double, delta);
        QFETCH(bool, withContact);
        QFETCH(QVariant, expected);
        LedgerFixture fx;
        // The old updated_at is a marker. A write refreshes it, so finding it unchanged shows that
        // no update ran, which the balance alone could not tell.
        const qint64 id = QueryBuilder::table("contacts")
                              .insert({{"type", "customer"}, {"name", "A"}, {"contact_number", 1}, {"balance", start},
                                       {"updated_at", "2000-01-01 00:00:00"}})
                              .lastInsertId;
        balance::adjustContactBalance(withContact ? QVariant(id) : QVariant(), delta);
        const SqlRow row = QueryBuilder::table("contacts").findById(id).first();
        // Emptiness is compared apart from the value, since a NULL read as a double would look the
        // same as a real 0.
        QCOMPARE(row.value("balance").isNull(), expected.isNull());
        if (!expected.isNull())
            QCOMPARE(row.toDouble("balance"), expected.toDouble());
        // A row expects a write when its balance ends non-empty and different from the start: NULL
        // to 7 ran, 10 to 10 did not.
        const bool ran = !expected.isNull() && expected != start;
        QCOMPARE(row.text("updated_at") != "2000-01-01 00:00:00", ran);
    }

    // The sign table: for each kind and state, what the document adds to its contact, what a
    // payment of 30 moves, which way the money goes, and what removing the payment restores.
    void signTable_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("status");
        QTest::addColumn<double>("effect");     // of a document of 100 paid 20
        QTest::addColumn<double>("payDelta");   // balance change of a payment of 30
        QTest::addColumn<QString>("direction");

        QTest::newRow("sale") << "sale" << "" << 80.0 << -30.0 << "in";
        QTest::newRow("received purchase") << "purchase" << "received" << 80.0 << -30.0 << "out";
        // Draft and cancelled purchases add nothing to the supplier's balance, yet a payment on
        // them still moves it by 30, because that money has changed hands.
        QTest::newRow("draft purchase") << "purchase" << "draft" << 0.0 << -30.0 << "out";
        QTest::newRow("cancelled purchase") << "purchase" << "cancelled" << 0.0 << -30.0 << "out";
        QTest::newRow("sales return") << "sale_return" << "" << -80.0 << 30.0 << "out";
        QTest::newRow("purchase return") << "purchase_return" << "" << -80.0 << 30.0 << "in";
    }
    void signTable()
    {
        QFETCH(QString, kind);
        QFETCH(QString, status);
        QFETCH(double, effect);
        QFETCH(double, payDelta);
        QFETCH(QString, direction);
        LedgerFixture fx;
        const PayableType &type = PayableType::ofStored(kind);
        QCOMPARE(type.direction, direction);
        // balanceSign is the sign of a payment, -30 / 30 = -1 for a sale. The document's own
        // unpaid part moves the balance the opposite way.
        QCOMPARE(double(type.balanceSign), payDelta / 30.0);

        const qint64 contact = LedgerFixture::addContact(type.contactKey == "customer_id" ? "customer" : "supplier", 500);
        const qint64 id = LedgerFixture::addDocument(kind, contact, 100, 20, {}, "cash", status);
        // previousBalance takes the contact's balance from the document row itself, under a column
        // name that depends on the side, so the query has to add it as customer_balance or
        // supplier_balance.
        SqlRow doc = QueryBuilder::table(type.table)
                         .select({"*", QString("(SELECT balance FROM contacts WHERE id = %1) AS %2")
                                           .arg(contact)
                                           .arg(type.contactKey == "customer_id" ? "customer_balance" : "supplier_balance")})
                         .where("id", id)
                         .first()
                         .first();
        QCOMPARE(balance::balanceEffect(doc, kind), effect);
        // The balance before the document is today's balance less its effect: 500 - 80 = 420 for a
        // sale, 500 + 80 = 580 for a return.
        QCOMPARE(*balance::previousBalance(doc, kind), 500 - effect);

        const PaymentResult paid = payments::addPayment(type.kind, doc, 30, "cash", {}, {});
        QCOMPARE(paid.amount, 30.0);
        QCOMPARE(LedgerFixture::balanceOf(contact), 500 + payDelta);
        const SqlRow payment = payments::findPayment(paid.id);
        QCOMPARE(payment.text("direction"), direction);
        QCOMPARE(payment.toInt("contact_id"), contact);

        // doc was read before the payment and still says 20 paid; the removal has to come out
        // right all the same, taking a sale's contact from 470 back to 500.
        payments::removePayment(type.kind, doc, payment);
        QCOMPARE(LedgerFixture::balanceOf(contact), 500.0);
        // The 20 paid at creation has no payment row, so removing the payment must return to 20
        // and not to 0.
        QCOMPARE(LedgerFixture::document(kind, id).toDouble("paid_amount"), 20.0);
    }

    void unknownKindAndEffects()
    {
        SqlRow empty;
        // balanceEffect answers 0 for a kind it does not know, while PayableType::ofStored throws,
        // so the two are not interchangeable as a validity check.
        QCOMPARE(balance::balanceEffect(empty, "voucher"), 0.0);
        // A row without the balance column gives no answer rather than 0, which would read as a
        // real balance.
        QVERIFY(!balance::previousBalance(empty, "sale"));
        QVERIFY_THROWS_EXCEPTION(AppError, PayableType::ofStored(u"voucher"));
        try {
            PayableType::ofStored(u"voucher");
        } catch (const AppError &error) {
            QCOMPARE(error.message(), QStringLiteral("Unknown payable type: voucher"));
        }
        // Read in the user's language, not the raw English text.
        const RefusalText refusal = RefusalText::of([] { PayableType::ofStored(u"nonsense"); });
        QCOMPARE(refusal.en, QStringLiteral("Unknown payable type: nonsense"));
        QVERIFY2(refusal.translated(), qPrintable(refusal.ar));
    }

    // Grand totals are kept unrounded: what is left after paying the rounded due is less
    // than half a unit of the last rounding digit, and that is nothing due, for the lists'
    // figure and for the payments that could be taken against it.
    void residueBelowTheLastDigitIsNothingDue_data()
    {
        // Half a unit of the last digit is 0.005 at 2 digits, 0.0005 at 3 and 0.5 at 0. A
        // remainder under it counts as nothing, while one equal to it is due in full, unrounded:
        // 13.505 - 13.5 gives 0.005.
        QTest::addColumn<int>("digits");
        QTest::addColumn<double>("grand");
        QTest::addColumn<double>("paid");
        QTest::addColumn<double>("due");
        QTest::newRow("0.004 at 2 digits") << 2 << 13.504 << 13.5 << 0.0;
        QTest::newRow("a hair below half a cent") << 2 << 13.50499 << 13.5 << 0.0;
        QTest::newRow("half a cent is due") << 2 << 13.505 << 13.5 << 0.005;
        QTest::newRow("a cent is due") << 2 << 13.51 << 13.5 << 0.01;
        QTest::newRow("0.004 at 3 digits is due") << 3 << 13.504 << 13.5 << 0.004;
        QTest::newRow("0.0004 at 3 digits") << 3 << 13.5004 << 13.5 << 0.0;
        QTest::newRow("0.4 at 0 digits") << 0 << 13.4 << 13.0 << 0.0;
        QTest::newRow("overpaid") << 2 << 13.5 << 14.0 << 0.0;
    }
    void residueBelowTheLastDigitIsNothingDue()
    {
        QFETCH(int, digits);
        QFETCH(double, grand);
        QFETCH(double, paid);
        QFETCH(double, due);
        LedgerFixture fx;
        fx.session->settings().set("rounding_digits", digits);
        const qint64 customer = LedgerFixture::addContact("customer", 0);
        const qint64 id = LedgerFixture::addDocument("sale", customer, grand, paid);
        const SqlRow doc = LedgerFixture::document("sale", id);
        // Subtracting decimals in binary leaves tiny errors, so the figures are compared within
        // 1e-9, well under the smallest due in the table.
        QVERIFY(qAbs(balance::amountDue(doc) - due) < 1e-9);
        QVERIFY(qAbs(balance::amountDue(grand, paid) - due) < 1e-9);
        QCOMPARE(balance::isDue(grand - paid), due > 0);
        // The attempted payment of 1 is larger than every due in the table. That alone is no
        // reason to refuse, as the amount is cut to the due; the call fails only when nothing is
        // due.
        const QString refused = LedgerFixture::errorOf([&] {
            payments::addPayment(DocumentKind::Sale, doc, 1, "cash", {}, {});
        });
        QCOMPARE(refused, due > 0 ? QString() : QStringLiteral("Nothing due to pay"));
    }

    void dueIsClampedOnlyByAmountDue()
    {
        LedgerFixture fx;
        const qint64 id = LedgerFixture::addDocument("sale", {}, 50, 80);
        const SqlRow doc = LedgerFixture::document("sale", id);
        // documentDue keeps the sign, 50 - 80 = -30, so an overpayment stays visible in sums,
        // while amountDue stops at 0.
        QCOMPARE(balance::documentDue(doc), -30.0);
        QCOMPARE(balance::amountDue(doc), 0.0);
    }
};

QTEST_MAIN(TestContactBalance)
#include "tst_ContactBalance.moc"
