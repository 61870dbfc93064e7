/*
 * These tests check that a payment, its document's paid amount, the contact's balance and the open
 * shift's cash move together or not at all. The first group calls the payments functions directly,
 * and a long random run compares the database with totals recomputed from scratch. The second
 * group goes through PaymentStore, which adds the shift and the cashier to the same operations.
 * Documents are read again before most calls, since each payment changes their paid amount, and a
 * few tests pass an old record on purpose.
 */
#include "LedgerFixture.h"

#include "app/core/AppError.h"
#include "app/data/QueryBuilder.h"
#include "app/operations/ShiftStore.h"
#include "app/payments/ContactBalance.h"
#include "app/payments/DocumentPayments.h"
#include "app/payments/PaymentFormRules.h"
#include "app/payments/PaymentStore.h"

#include "app/core/Numbers.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

// Adds up payment rows only, so an amount paid when the document was created is not included.
// COALESCE turns the NULL that SUM gives for no rows into 0.
double sumPayments(const QString &kind, qint64 id)
{
    return QueryBuilder::open()
        ->select("SELECT COALESCE(SUM(amount), 0) AS s FROM payments WHERE payable_type = ? AND payable_id = ?", {kind, id})
        .first()
        .toDouble("s");
}

} // namespace

// Each slot builds its own LedgerFixture with its own session, so ids, balances and shifts do not
// carry over between tests.
class TestDocumentPayments : public QObject
{
    Q_OBJECT

private slots:
    void overpaymentRecordsWhatIsDue()
    {
        LedgerFixture fx;
        const qint64 customer = LedgerFixture::addContact("customer", 100);
        const qint64 id = LedgerFixture::addDocument("sale", customer, 100, 0);
        // The 150 offered is cut to the 100 due instead of being refused, and the balance falls by
        // the recorded amount: 100 - 100 = 0, not -50.
        const PaymentResult result = payments::addPayment(DocumentKind::Sale, LedgerFixture::document("sale", id), 150, "cash", {}, {});
        QCOMPARE(result.amount, 100.0);
        QCOMPARE(result.paidAmount, 100.0);
        QCOMPARE(LedgerFixture::document("sale", id).toDouble("paid_amount"), 100.0);
        QCOMPARE(LedgerFixture::balanceOf(customer), 0.0);
        // Cutting has a lower end: once nothing is due there is no amount to record, and the same
        // call becomes an error.
        QCOMPARE(LedgerFixture::errorOf([&] { payments::addPayment(DocumentKind::Sale, LedgerFixture::document("sale", id), 1, "cash", {}, {}); }),
                 QStringLiteral("Nothing due to pay"));
    }

    // The record a list holds may be stale: the fresh paid amount decides.
    void staleRecordClampsOnFreshFigures()
    {
        LedgerFixture fx;
        const qint64 id = LedgerFixture::addDocument("sale", {}, 100, 0);
        const SqlRow stale = LedgerFixture::document("sale", id);
        payments::addPayment(DocumentKind::Sale, stale, 70, "cash", {}, {});
        // The record still says 0 paid, which would allow another 70 and bring the total to 140.
        // The amount is worked out from the stored row instead: 100 - 70 = 30.
        const PaymentResult second = payments::addPayment(DocumentKind::Sale, stale, 70, "cash", {}, {});
        QCOMPARE(second.amount, 30.0);
        QCOMPARE(second.paidAmount, 100.0);
        QCOMPARE(LedgerFixture::document("sale", id).toDouble("paid_amount"), 100.0);
    }

    void nothingDueWithinAMillionth()
    {
        LedgerFixture fx;
        // A remainder of 0.0000005 is left by arithmetic rather than owed by someone, so it must
        // not open the way for a payment row.
        const qint64 id = LedgerFixture::addDocument("sale", {}, 100, 100 - 5e-7);
        const QString error =
            LedgerFixture::errorOf([&] { payments::addPayment(DocumentKind::Sale, LedgerFixture::document("sale", id), 1, "cash", {}, {}); });
        QCOMPARE(error, QStringLiteral("Nothing due to pay"));
        QCOMPARE(sumPayments("sale", id), 0.0);
    }

    void editCeilingIsDuePlusOld()
    {
        LedgerFixture fx;
        const qint64 customer = LedgerFixture::addContact("customer", 50);
        const qint64 id = LedgerFixture::addDocument("sale", customer, 100, 50);
        const PaymentResult first = payments::addPayment(DocumentKind::Sale, LedgerFixture::document("sale", id), 40, "cash", {}, {});
        QCOMPARE(LedgerFixture::balanceOf(customer), 10.0);
        // The payment's old 40 is free to be reassigned, so the most it can become is 10 due + 40
        // = 50, and 80 is cut to that. The balance moves only by the difference, 10, and ends at
        // 0.
        const PaymentResult edited = payments::updatePayment(DocumentKind::Sale, LedgerFixture::document("sale", id),
                                                             payments::findPayment(first.id), 80, "card", "late");
        QCOMPARE(edited.amount, 50.0);
        QCOMPARE(edited.paidAmount, 100.0);
        QCOMPARE(LedgerFixture::balanceOf(customer), 0.0);
        const SqlRow payment = payments::findPayment(first.id);
        QCOMPARE(payment.text("payment_method"), QStringLiteral("card"));
        QCOMPARE(payment.text("notes"), QStringLiteral("late"));
        // An amount above the ceiling is cut, but zero is refused: a payment of nothing should be
        // removed, not kept as an empty row.
        QCOMPARE(LedgerFixture::errorOf([&] {
                     payments::updatePayment(DocumentKind::Sale, LedgerFixture::document("sale", id), payment, 0, "cash", {});
                 }),
                 QStringLiteral("Amount must be greater than zero"));
        QCOMPARE(payments::findPayment(first.id).toDouble("amount"), 50.0);
    }

    void documentWithoutContactTakesPayments()
    {
        LedgerFixture fx;
        const qint64 id = LedgerFixture::addDocument("purchase_return", {}, 60, 0);
        // Without a contact there is no balance to adjust, and the payment still goes through. The
        // empty method is stored as NULL, not as an empty string.
        const PaymentResult result =
            payments::addPayment(DocumentKind::PurchaseReturn, LedgerFixture::document("purchase_return", id), 60, "", "", {});
        QCOMPARE(result.paidAmount, 60.0);
        QVERIFY(payments::findPayment(result.id).isNull("contact_id"));
        QVERIFY(payments::findPayment(result.id).isNull("payment_method"));
    }

    void voucherPaymentsAreRefused()
    {
        LedgerFixture fx;
        const qint64 customer = LedgerFixture::addContact("customer", 0);
        const qint64 id = LedgerFixture::addDocument("sale", customer, 100, 0);
        const qint64 voucher = QueryBuilder::table("vouchers")
                                   .insert({{"voucher_number", 7}, {"type", "receipt"}, {"payable_type", "sale"},
                                            {"contact_id", customer}, {"amount", 30}})
                                   .lastInsertId;
        // The payment is written directly because its voucher_id is what the test is about: that
        // link makes both edit and removal refuse. The sale's paid amount is left at 0, so the
        // refusals cannot come from the figures.
        const qint64 paymentId = QueryBuilder::table("payments")
                                     .insert({{"payable_type", "sale"}, {"payable_id", id}, {"direction", "in"},
                                              {"amount", 30}, {"voucher_id", voucher}})
                                     .lastInsertId;
        const SqlRow payment = payments::findPayment(paymentId);
        const SqlRow doc = LedgerFixture::document("sale", id);
        QCOMPARE(LedgerFixture::errorOf([&] { payments::updatePayment(DocumentKind::Sale, doc, payment, 10, "cash", {}); }),
                 QStringLiteral("Managed by its voucher from the Vouchers page"));
        QCOMPARE(LedgerFixture::errorOf([&] { payments::removePayment(DocumentKind::Sale, doc, payment); }),
                 QStringLiteral("Managed by its voucher from the Vouchers page"));
        // findPayment reads the row again; a present id shows that the refused removal deleted
        // nothing.
        QVERIFY(!payments::findPayment(paymentId).isNull("id"));

        // The listing also brings the voucher's number and type from its own table, so a list can
        // name the voucher that manages a payment.
        const SqlRows listed = payments::listPayments(DocumentKind::Sale, id);
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.first().toInt("voucher_number"), 7);
        QCOMPARE(listed.first().text("voucher_type"), QStringLiteral("receipt"));
    }

    // A payment of another document cannot be edited through this one.
    void foreignPaymentIsRefused()
    {
        LedgerFixture fx;
        // Both sales have the same total and no contact, so the only thing that can make the
        // removal fail is that the payment belongs to the other one.
        const qint64 a = LedgerFixture::addDocument("sale", {}, 100, 0);
        const qint64 b = LedgerFixture::addDocument("sale", {}, 100, 0);
        const PaymentResult paid = payments::addPayment(DocumentKind::Sale, LedgerFixture::document("sale", a), 10, "cash", {}, {});
        QVERIFY(!LedgerFixture::errorOf([&] {
                     payments::removePayment(DocumentKind::Sale, LedgerFixture::document("sale", b), payments::findPayment(paid.id));
                 }).isEmpty());
        // Both documents are checked, since a half-done removal could lower the wrong paid amount
        // or take the 10 off its rightful sale.
        QCOMPARE(LedgerFixture::document("sale", b).toDouble("paid_amount"), 0.0);
        QCOMPARE(LedgerFixture::document("sale", a).toDouble("paid_amount"), 10.0);
    }

    void listAndDeleteAll()
    {
        LedgerFixture fx;
        const qint64 id = LedgerFixture::addDocument("purchase", {}, 100, 0);
        // The second purchase guards the filter: listing and deleting must match the document's
        // id, not only its kind.
        const qint64 other = LedgerFixture::addDocument("purchase", {}, 100, 0);
        payments::addPayment(DocumentKind::Purchase, LedgerFixture::document("purchase", id), 10, "cash", {}, {});
        const PaymentResult newest =
            payments::addPayment(DocumentKind::Purchase, LedgerFixture::document("purchase", id), 20, "cash", {}, {});
        payments::addPayment(DocumentKind::Purchase, LedgerFixture::document("purchase", other), 5, "cash", {}, {});
        const SqlRows listed = payments::listPayments(DocumentKind::Purchase, id);
        QCOMPARE(listed.size(), 2);
        // Newest comes first, so callers may take the first row as the latest payment.
        QCOMPARE(listed.first().toInt("id"), newest.id);
        payments::deletePayments(DocumentKind::Purchase, id);
        QCOMPARE(payments::listPayments(DocumentKind::Purchase, id).size(), 0);
        QCOMPARE(payments::listPayments(DocumentKind::Purchase, other).size(), 1);
    }

    // A failing balance update undoes the whole payment.
    void failedBalanceUpdateLeavesNoTrace()
    {
        LedgerFixture fx;
        const qint64 customer = LedgerFixture::addContact("customer", 100);
        const qint64 id = LedgerFixture::addDocument("sale", customer, 100, 0);
        // The trigger makes the database itself refuse the balance change. The contact and the
        // non-zero amount are needed, as without either no balance update would run and the
        // trigger would not fire.
        QueryBuilder::open()->execute(TestDataDir::triggerSql("CREATE TRIGGER fail_balance BEFORE UPDATE OF balance ON contacts "
                                      "BEGIN SELECT RAISE(ABORT, 'balance refused'); END"));
        const QString error =
            LedgerFixture::errorOf([&] { payments::addPayment(DocumentKind::Sale, LedgerFixture::document("sale", id), 40, "cash", {}, {}); });
        QVERIFY2(error.contains("balance refused"), qPrintable(error));
        // The payment row and the paid amount share one transaction with the balance, so the abort
        // takes all of them back; a committed part would leave money recorded that the account
        // does not show.
        QCOMPARE(sumPayments("sale", id), 0.0);
        QCOMPARE(QueryBuilder::table("payments").count(), qint64(0));
        QCOMPARE(LedgerFixture::document("sale", id).toDouble("paid_amount"), 0.0);
        QCOMPARE(LedgerFixture::balanceOf(customer), 100.0);
    }

    // Inside a caller's transaction a payment joins it and goes when the caller rolls back.
    void composesInsideCallerTransaction()
    {
        LedgerFixture fx;
        const qint64 customer = LedgerFixture::addContact("customer", 100);
        const qint64 id = LedgerFixture::addDocument("sale", customer, 100, 0);
        // addPayment finishes without error here and only then does the caller throw. If it
        // committed on its own, the payment would survive the rollback and the count below would
        // be 1.
        QVERIFY_THROWS_EXCEPTION(AppError, QueryBuilder::transaction([&](QueuedConnection &) {
                                     payments::addPayment(DocumentKind::Sale, LedgerFixture::document("sale", id), 40, "cash", {}, {});
                                     throw AppError("caller failed");
                                 }));
        QCOMPARE(QueryBuilder::table("payments").count(), qint64(0));
        QCOMPARE(LedgerFixture::balanceOf(customer), 100.0);
    }

    // Random sales, purchases and returns with payments added, edited and removed: the paid
    // amounts stay within their totals and match the payments, and every balance equals the
    // account recomputed from scratch.
    void randomLedgerKeepsItsInvariants()
    {
        LedgerFixture fx;
        // The fixed seed gives the same sequence on each run, so a failure can be repeated.
        QRandomGenerator random(20261216);
        // The openings are not zero, which shows that the writers add to a balance instead of
        // overwriting it.
        const qint64 customer = LedgerFixture::addContact("customer", 25);
        const qint64 supplier = LedgerFixture::addContact("supplier", -10);
        struct Doc
        {
            DocumentKind kind;
            qint64 id;
            double total;
            // Kept apart because no payment row stands behind it; the stored paid amount should
            // equal this plus the sum of the payments.
            double paidAtCreation;
            bool counts; // received purchases and every other kind
        };
        QList<Doc> docs;
        const QList<DocumentKind> kinds{DocumentKind::Sale, DocumentKind::Purchase, DocumentKind::SaleReturn,
                                        DocumentKind::PurchaseReturn};
        for (int step = 0; step < 400; ++step) {
            // Draws 0 to 2 create a document, 3 to 6 add a payment, 7 and 8 edit one and 9 removes
            // one. An edit or removal on a document without payments turns into an addition, and
            // the first step has to create.
            const int action = random.bounded(10);
            if (docs.isEmpty() || action < 3) {
                const DocumentKind kind = kinds.at(random.bounded(kinds.size()));
                const PayableType &type = PayableType::of(kind);
                const qint64 contact = type.contactKey == "customer_id" ? customer : supplier;
                // Whole cents from 0.01 to 499.99, as the upper bound is exclusive.
                const double total = random.bounded(1, 50000) / 100.0;
                // About a third of the documents start fully paid, so that refusals for nothing
                // due come up as well. The others start with a part of the total, floored to the
                // cent so that it cannot exceed the total.
                const double paid = random.bounded(3) == 0 ? total : std::floor(random.bounded(total) * 100) / 100;
                // About one purchase in four stays a draft.
                const bool received = kind != DocumentKind::Purchase || random.bounded(4) != 0;
                const qint64 id = LedgerFixture::addDocument(kind, contact, total, paid, {}, "cash",
                                                             received ? "received" : "draft");
                // What the document writers add at creation, by the same signs.
                const double sign = type.balanceSign == -1 ? 1.0 : -1.0;
                // A draft adds nothing to the supplier's balance, and the expected totals below
                // leave it out by the same rule. For a received purchase of 100 paid 20 the
                // adjustment is +80.
                if (received)
                    balance::adjustContactBalance(contact, sign * (total - paid));
                docs.append({kind, id, total, paid, received});
                continue;
            }
            // The reference stays valid because this branch appends nothing to docs.
            const Doc &doc = docs.at(random.bounded(docs.size()));
            // Read again at each step, so the payments functions get current figures here; old
            // records have their own test.
            const SqlRow record = LedgerFixture::document(doc.kind, doc.id);
            const SqlRows existing = payments::listPayments(doc.kind, doc.id);
            try {
                // Offered amounts run up to 299.99 and often exceed the due, which exercises the
                // cutting. Edits may also draw 0, which is refused.
                if (action < 7 || existing.isEmpty())
                    payments::addPayment(doc.kind, record, random.bounded(1, 30000) / 100.0, "cash", {}, {});
                else if (action < 9)
                    payments::updatePayment(doc.kind, record, existing.at(random.bounded(existing.size())),
                                            random.bounded(0, 30000) / 100.0, "card", {});
                else
                    payments::removePayment(doc.kind, record, existing.at(random.bounded(existing.size())));
            } catch (const AppError &) {
                // Nothing due, or an edit to 0: refused without a write.
            }
        }
        // The accounts are rebuilt from the same openings using only the noted documents and the
        // payment rows, independently of the updates made along the way.
        double expectedCustomer = 25;
        double expectedSupplier = -10;
        for (const Doc &doc : docs) {
            const PayableType &type = PayableType::of(doc.kind);
            const double paid = LedgerFixture::document(doc.kind, doc.id).toDouble("paid_amount");
            // The two bounds have no tolerance: even a tiny excess over the total, or a paid
            // amount just under zero after removals, is a failure.
            QVERIFY(paid >= 0);
            QVERIFY(paid <= doc.total);
            const double payments = sumPayments(storedText(doc.kind), doc.id);
            // Many additions and subtractions of doubles leave small errors, so the sums are
            // compared within a millionth.
            QVERIFY2(qAbs(paid - (doc.paidAtCreation + payments)) < 1e-6, qPrintable(QString(storedText(doc.kind))));
            const double sign = type.balanceSign == -1 ? 1.0 : -1.0;
            double &account = type.contactKey == "customer_id" ? expectedCustomer : expectedSupplier;
            // Only the unpaid part at creation depends on this flag; payments on a draft still
            // count in the line after it.
            if (doc.counts)
                account += sign * (doc.total - doc.paidAtCreation);
            // For a sale of 100 with 20 paid at creation and one payment of 30, the account gets
            // +80 and then -1 * 30, which leaves 50 owed.
            account += type.balanceSign * payments;
        }
        QVERIFY(qAbs(LedgerFixture::balanceOf(customer) - expectedCustomer) < 1e-6);
        QVERIFY(qAbs(LedgerFixture::balanceOf(supplier) - expectedSupplier) < 1e-6);
    }

    // --- the payment store and the open shift ------------------------------------------

    void cashEffectOnTheOpenShift_data()
    {
        // Cash follows the direction of the money, not the kind of document: a sales return pays
        // out like a purchase, and a purchase return brings money in like a sale. Other methods
        // leave the drawer alone.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("method");
        QTest::addColumn<double>("cashIn");
        QTest::addColumn<double>("cashOut");

        QTest::newRow("cash on a sale") << "sale" << "cash" << 40.0 << 0.0;
        QTest::newRow("cash on a purchase") << "purchase" << "cash" << 0.0 << 40.0;
        QTest::newRow("cash on a sales return") << "sale_return" << "cash" << 0.0 << 40.0;
        QTest::newRow("cash on a purchase return") << "purchase_return" << "cash" << 40.0 << 0.0;
        QTest::newRow("card changes nothing") << "sale" << "card" << 0.0 << 0.0;
    }
    void cashEffectOnTheOpenShift()
    {
        QFETCH(QString, kind);
        QFETCH(QString, method);
        QFETCH(double, cashIn);
        QFETCH(double, cashOut);
        LedgerFixture fx;
        ShiftStore &shift = fx.session->store<ShiftStore>();
        PaymentStore &store = fx.session->store<PaymentStore>();
        // The shift has to be open before the payment is made, because the store stamps the
        // payment with the shift active at that moment.
        shift.start(100);
        const qint64 id = LedgerFixture::addDocument(kind, {}, 100, 0);
        const DocumentKind of = documentKindOf(kind).value();
        const PaymentResult added = store.create(of, LedgerFixture::document(kind, id), 40, method, {});
        QCOMPARE(shift.active()->toDouble("cash_in"), cashIn);
        QCOMPARE(shift.active()->toDouble("cash_out"), cashOut);
        // The stamp is what later decides whether an edit or a removal may touch the open shift's
        // totals.
        QCOMPARE(payments::findPayment(added.id).toInt("shift_id"), shift.activeId().toLongLong());
        QCOMPARE(payments::findPayment(added.id).text("cashier_name"), QStringLiteral("admin name"));

        // An edit replaces the payment's share instead of adding to it: 40 becomes 60, which is 40
        // * 1.5, and not 100. A column that was 0 stays 0.
        store.update(of, LedgerFixture::document(kind, id), payments::findPayment(added.id), 60, method, {});
        QCOMPARE(shift.active()->toDouble("cash_in"), cashIn * 1.5);
        QCOMPARE(shift.active()->toDouble("cash_out"), cashOut * 1.5);
        // Leaving cash withdraws the whole 60 although the amount is unchanged, so the method has
        // to be compared as well as the amount.
        store.update(of, LedgerFixture::document(kind, id), payments::findPayment(added.id), 60, "transfer", {});
        QCOMPARE(shift.active()->toDouble("cash_in"), 0.0);
        QCOMPARE(shift.active()->toDouble("cash_out"), 0.0);
        // Back to the row's own method first, so that the removal has a cash share to take out.
        // For the card row there is none, and the totals stay 0 throughout.
        store.update(of, LedgerFixture::document(kind, id), payments::findPayment(added.id), 60, method, {});
        store.remove(of, LedgerFixture::document(kind, id), payments::findPayment(added.id));
        QCOMPARE(shift.active()->toDouble("cash_in"), 0.0);
        QCOMPARE(shift.active()->toDouble("cash_out"), 0.0);
    }

    void earlierShiftPaymentLeavesOpenShiftAlone()
    {
        LedgerFixture fx;
        ShiftStore &shift = fx.session->store<ShiftStore>();
        PaymentStore &store = fx.session->store<PaymentStore>();
        shift.start(0);
        const qint64 id = LedgerFixture::addDocument("sale", {}, 100, 0);
        const PaymentResult added = store.create(DocumentKind::Sale, LedgerFixture::document("sale", id), 30, "cash", {});
        // Closing and starting again leaves the payment stamped with the first shift while a
        // second one is open.
        shift.closeActive();
        shift.start(0);
        // Counting this edit would put its difference of 20 into a drawer that never held the
        // money, and counting the removal below would take out cash the new shift did not receive.
        store.update(DocumentKind::Sale, LedgerFixture::document("sale", id), payments::findPayment(added.id), 50, "cash", {});
        QCOMPARE(shift.active()->toDouble("cash_in"), 0.0);
        store.remove(DocumentKind::Sale, LedgerFixture::document("sale", id), payments::findPayment(added.id));
        QCOMPARE(shift.active()->toDouble("cash_in"), 0.0);
    }

    void dialogRules()
    {
        LedgerFixture fx;
        // With no method given the form starts on cash; a given one is kept.
        QCOMPARE(paymentform::initialMethod({}), QStringLiteral("cash"));
        QCOMPARE(paymentform::initialMethod({"card"}), QStringLiteral("card"));
        const qint64 id = LedgerFixture::addDocument("sale", {}, 100, 50);
        const PaymentResult paid = payments::addPayment(DocumentKind::Sale, LedgerFixture::document("sale", id), 40, "cash", {}, {});
        const SqlRow doc = LedgerFixture::document("sale", id);
        // A new payment may take only what is left: 100 - 50 at creation - 40 paid = 10.
        QCOMPARE(paymentform::ceiling(doc, std::nullopt), 10.0);
        // Editing gives the old amount back first, 10 + 40 = 50, the same ceiling updatePayment
        // applies, so the form and the writer agree.
        const double ceiling = paymentform::ceiling(doc, payments::findPayment(paid.id));
        QCOMPARE(ceiling, 50.0);
        // The caller supplies the rounding, here two digits with halves going up, so the form
        // compares amounts as the user sees them.
        const auto round = [](double v) { return num::roundHalfUp(v, 2); };
        // The amount of 10 is valid here, so the missing method alone causes the error.
        QCOMPARE(paymentform::validate("", 10, ceiling, round)->key, QStringLiteral("validate.required"));
        QCOMPARE(paymentform::validate("cash", 0, ceiling, round)->key, QStringLiteral("validate.min.numeric"));
        // The form reports one cent too much and names the limit of 50, whereas the payments
        // functions would silently cut it. An amount equal to the ceiling passes, and an empty
        // result means no error.
        const auto above = paymentform::validate("cash", 50.01, ceiling, round);
        QCOMPARE(above->key, QStringLiteral("validate.max.numeric"));
        QCOMPARE(above->params.value("max").toDouble(), 50.0);
        QVERIFY(!paymentform::validate("cash", 50, ceiling, round));
        // A document without a contact gives an empty name, and a payment without a voucher gives
        // an empty key, so neither needs special handling before display.
        QCOMPARE(paymentform::partyName(doc), QString());
        QCOMPARE(paymentform::voucherTagKey(payments::listPayments(DocumentKind::Sale, id).first()), QString());
    }

    void withoutShiftNothingIsCounted()
    {
        LedgerFixture fx;
        PaymentStore &store = fx.session->store<PaymentStore>();
        const qint64 id = LedgerFixture::addDocument("sale", {}, 100, 0);
        // No shift was started, and the payment is still recorded. Its shift stays NULL, and the
        // due falls to 100 - 30 = 70 as usual.
        const PaymentResult added = store.create(DocumentKind::Sale, LedgerFixture::document("sale", id), 30, "cash", {});
        QVERIFY(payments::findPayment(added.id).isNull("shift_id"));
        QCOMPARE(PaymentStore::due(LedgerFixture::document("sale", id)), 70.0);
    }
};

QTEST_MAIN(TestDocumentPayments)
#include "tst_DocumentPayments.moc"
