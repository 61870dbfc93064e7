/*
 * Checks which documents, payments and vouchers reach a contact's account statement, in what
 * order, and how they move the running balance. The table-driven test inserts one scenario's rows,
 * builds the statement for a period and compares it as text lines, then checks the totals against
 * those same rows. A debit raises what a customer owes, while a credit raises what is owed to a
 * supplier. The ledger test skips the database and hands entries straight to the function that
 * sorts and sums them.
 */
#include "app/payments/LedgerFixture.h"

#include "app/contacts/AccountStatement.h"
#include "app/core/Clock.h"
#include "app/data/QueryBuilder.h"
#include "app/i18n/Translator.h"
#include "app/payments/PaymentStore.h"

#include <QtTest>

namespace {

// Going around the stores means no totals, numbers or paid amounts are worked out on the way in; a
// scenario has to give consistent values itself.
qint64 insertRow(const QString &table, const SqlRecord &record)
{
    return QueryBuilder::table(table).insert(record).lastInsertId;
}

// The paid amount is money taken with the sale, and no payments row is written for it. The
// statement still has to show it: a sale of 100 with 30 paid gives a Payment line of 30 at the
// invoice's own date.
qint64 sale(qint64 customer, int number, const QString &date, double total, double paid,
            const QString &status = QStringLiteral("completed"))
{
    return insertRow("sales", {{"customer_id", customer}, {"invoice_number", number}, {"invoice_date", date},
                               {"grand_total", total}, {"paid_amount", paid}, {"status", status}, {"payment_method", "cash"}});
}

// The caller keeps the split right: the unallocated part plus the payments made from the voucher
// must equal its amount, as in 200 = 50 + 150.
qint64 voucher(qint64 contact, int number, const QString &type, const QString &kind, double amount, double unallocated,
               const QString &date, const QString &status = QStringLiteral("active"))
{
    return insertRow("vouchers", {{"voucher_number", number}, {"type", type}, {"contact_id", contact}, {"payable_type", kind},
                                  {"status", status}, {"amount", amount}, {"unallocated_amount", unallocated},
                                  {"voucher_date", date}});
}

// A payment the voucher writer made: paid_amount moves with it.
void voucherPayment(qint64 voucherId, qint64 contact, const QString &kind, qint64 documentId, double amount,
                    const QString &paidAt)
{
    // The type supplies both the payment's direction and the table to update, so the helper is not
    // tied to sales.
    const PayableType &type = PayableType::ofStored(kind);
    insertRow("payments", {{"payable_type", kind}, {"payable_id", documentId}, {"contact_id", contact},
                           {"direction", type.direction}, {"amount", amount}, {"voucher_id", voucherId}, {"paid_at", paidAt}});
    // Read afresh because earlier steps may have raised it; in the "partial" scenario the
    // voucher's 10 comes on top of the till's 30 and the later 50.
    const double paid = LedgerFixture::document(kind, documentId).toDouble("paid_amount");
    QueryBuilder::table(type.table).where("id", documentId).update({{"paid_amount", paid + amount}});
}

// A later payment through the payments store, at `when`.
void payLater(PageSession &session, const QString &kind, qint64 documentId, double amount, const QString &when)
{
    // create() takes no date, so the payment's time has to come from the clock. The scope is
    // declared after the clock and therefore ends before the clock is destroyed.
    FakeClock clock(QDateTime::fromString(when, "yyyy-MM-dd HH:mm:ss"));
    ScopedClock scoped(clock);
    session.store<PaymentStore>().create(documentKindOf(kind).value(), LedgerFixture::document(kind, documentId), amount, "cash", {});
}

// Two fixed decimals make the amounts comparable as text, with no rounding noise from doubles.
QString money(double value)
{
    return QString::number(value, 'f', 2);
}

// Flattens each row to "date | title | number | debit | credit | balance". Titles pass through the
// translator, so the expected lines match only while the locale is English.
QStringList rowsOf(const AccountStatement &statement)
{
    QStringList lines;
    for (const StatementRow &row : statement.rows)
        lines.append(QStringList{row.date, t(row.title), row.number, money(row.debit), money(row.credit), money(row.balance)}
                         .join(" | "));
    return lines;
}

} // namespace

class TestAccountStatement : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after every test function and every data row, including failed ones, so
    // the English set in cases() does not leak into the next.
    void cleanup() { Translator::instance().setLocale(QStringLiteral("ar")); }

    void cases_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<double>("previous");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<double>("closing");

        QTest::newRow("cash sale paid in full")
            << "cash sale" << "" << "" << 0.0
            << QStringList{"2026-12-10 10:00:00 | Sales Invoice | INV-00001 | 100.00 | 0.00 | 100.00",
                           "2026-12-10 10:00:00 | Payment | INV-00001 | 0.00 | 100.00 | 0.00"}
            << 0.0;
        // The balance runs 100 - 30 = 70, then 70 - 50 = 20, then 20 - 10 = 10. The voucher is
        // fully allocated, so it adds no on-account line.
        QTest::newRow("paid 30 at the till, 50 later, 10 by voucher")
            << "partial" << "" << "" << 0.0
            << QStringList{"2026-12-10 10:00:00 | Sales Invoice | INV-00001 | 100.00 | 0.00 | 100.00",
                           "2026-12-10 10:00:00 | Payment | INV-00001 | 0.00 | 30.00 | 70.00",
                           "2026-12-12 09:00:00 | Payment | INV-00001 | 0.00 | 50.00 | 20.00",
                           "2026-12-13 09:00:00 | Receipt Voucher | VCH-00007 | 0.00 | 10.00 | 10.00"}
            << 10.0;
        // The unallocated 50 is dated by the voucher's bare date, which as text sorts before the
        // same day at 08:00, so it comes ahead of the allocated 150. The balance goes 150, 100,
        // -50: the customer is in credit.
        QTest::newRow("receipt voucher of 200, 150 allocated")
            << "on account" << "" << "" << 0.0
            << QStringList{"2026-12-10 10:00:00 | Sales Invoice | INV-00001 | 150.00 | 0.00 | 150.00",
                           "2026-12-11 | Receipt Voucher (On account) | VCH-00003 | 0.00 | 50.00 | 100.00",
                           "2026-12-11 08:00:00 | Receipt Voucher | VCH-00003 | 0.00 | 150.00 | -50.00"}
            << -50.0;
        // Here purchases and refunds are credits, payments and returns are debits: 500 + 80 - 80 -
        // 200 - 50 + 50 = 300. The draft of 300 would have doubled that.
        QTest::newRow("supplier: received purchase in credit, draft left out")
            << "supplier" << "" << "" << 0.0
            << QStringList{"2026-12-01 09:00:00 | Purchase | PUR-00001 | 0.00 | 500.00 | 500.00",
                           "2026-12-02 09:00:00 | Purchase | PUR-00042 | 0.00 | 80.00 | 580.00",
                           "2026-12-02 09:00:00 | Payment | PUR-00042 | 80.00 | 0.00 | 500.00",
                           "2026-12-03 12:00:00 | Payment | PUR-00001 | 200.00 | 0.00 | 300.00",
                           "2026-12-04 09:00:00 | Purchase Return | PRN-00001 | 50.00 | 0.00 | 250.00",
                           "2026-12-04 09:00:00 | Refund | PRN-00001 | 0.00 | 50.00 | 300.00"}
            << 300.0;
        // The previous balance is the opening 60 plus the sale of 5 made one second before the
        // period: 65. The two listed sales bring it to 95, and the sale of 40 one second after the
        // period changes nothing.
        QTest::newRow("period: the day before folds, the last day at 23:00 is listed")
            << "period" << "2026-12-10" << "2026-12-20 23:59:59" << 65.0
            << QStringList{"2026-12-10 00:00:00 | Sales Invoice | INV-00002 | 10.00 | 0.00 | 75.00",
                           "2026-12-20 23:00:00 | Sales Invoice | INV-00003 | 20.00 | 0.00 | 95.00"}
            << 95.0;
        QTest::newRow("no documents: the opening balance")
            << "empty" << "2026-12-01" << "2026-12-31 23:59:59" << 40.0 << QStringList{} << 40.0;
        // 100 - 30 - 20 + 20 = 70. The cancelled sale was fully paid, yet neither its invoice nor
        // its payment may appear.
        QTest::newRow("returns whatever their link, cancelled sales left out")
            << "returns" << "" << "" << 0.0
            << QStringList{"2026-12-05 10:00:00 | Sales Invoice | INV-00001 | 100.00 | 0.00 | 100.00",
                           "2026-12-06 10:00:00 | Sales Return | SRN-00001 | 0.00 | 30.00 | 70.00",
                           "2026-12-07 10:00:00 | Sales Return | SRN-00002 | 0.00 | 20.00 | 50.00",
                           "2026-12-07 10:00:00 | Refund | SRN-00002 | 20.00 | 0.00 | 70.00"}
            << 70.0;
    }
    void cases()
    {
        QFETCH(QString, scenario);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(double, previous);
        QFETCH(QStringList, rows);
        QFETCH(double, closing);
        LedgerFixture fx;
        Translator::instance().setLocale(QStringLiteral("en")); // the session boots in Arabic
        PageSession &session = *fx.session;
        const bool supplier = scenario == "supplier";
        const qint64 contact = LedgerFixture::addContact(supplier ? "supplier" : "customer");
        // Another contact's documents never show.
        const qint64 other = LedgerFixture::addContact(supplier ? "supplier" : "customer");
        // The large 999 would show up at once in the rows or totals if the contact filter failed.
        sale(other, 99, "2026-12-10 10:00:00", 999, 0);

        if (scenario == "cash sale") {
            sale(contact, 1, "2026-12-10 10:00:00", 100, 100);
        } else if (scenario == "partial") {
            const qint64 id = sale(contact, 1, "2026-12-10 10:00:00", 100, 30);
            payLater(session, "sale", id, 50, "2026-12-12 09:00:00");
            // The voucher goes in first because the payment needs its id. Its line in the
            // statement takes the payment's time, not the voucher's date.
            const qint64 v = voucher(contact, 7, "receipt", "sale", 10, 0, "2026-12-13");
            voucherPayment(v, contact, "sale", id, 10, "2026-12-13 09:00:00");
        } else if (scenario == "on account") {
            const qint64 id = sale(contact, 1, "2026-12-10 10:00:00", 150, 0);
            const qint64 v = voucher(contact, 3, "receipt", "sale", 200, 50, "2026-12-11");
            voucherPayment(v, contact, "sale", id, 150, "2026-12-11 08:00:00");
            voucher(contact, 4, "receipt", "sale", 70, 70, "2026-12-11", "cancelled"); // cancelled: nothing
        } else if (scenario == "supplier") {
            // No purchase number is stored here, yet the line must read PUR-00001; the later
            // purchase shows its stored 42 as PUR-00042, not the supplier's own invoice number.
            const qint64 received = insertRow("purchases", {{"supplier_id", contact}, {"purchase_date", "2026-12-01 09:00:00"},
                                                            {"status", "received"}, {"grand_total", 500}, {"paid_amount", 0}});
            insertRow("purchases", {{"supplier_id", contact}, {"purchase_date", "2026-12-01 10:00:00"}, {"status", "draft"},
                                    {"grand_total", 300}});
            insertRow("purchases", {{"supplier_id", contact}, {"purchase_number", 42}, {"purchase_date", "2026-12-02 09:00:00"},
                                    {"status", "received"}, {"grand_total", 80}, {"paid_amount", 80},
                                    {"invoice_number", "SUP-INV-9"}});
            // Raises the received purchase's paid amount from 0 to 200, and the statement must
            // show this once, at the payment's time.
            payLater(session, "purchase", received, 200, "2026-12-03 12:00:00");
            insertRow("purchase_returns", {{"supplier_id", contact}, {"return_number", 1}, {"return_date", "2026-12-04 09:00:00"},
                                           {"grand_total", 50}, {"paid_amount", 50}});
        } else if (scenario == "period") {
            // The opening balance lives on the contact, so it is set there rather than through a
            // document.
            QueryBuilder::table("contacts").where("id", contact).update({{"opening_balance", 60}});
            sale(contact, 1, "2026-12-09 23:59:59", 5, 0);
            sale(contact, 2, "2026-12-10 00:00:00", 10, 0);
            sale(contact, 3, "2026-12-20 23:00:00", 20, 0);
            sale(contact, 4, "2026-12-21 00:00:00", 40, 0); // after the period: not counted
        } else if (scenario == "empty") {
            QueryBuilder::table("contacts").where("id", contact).update({{"opening_balance", 40}});
        } else if (scenario == "returns") {
            const qint64 id = sale(contact, 1, "2026-12-05 10:00:00", 100, 0);
            sale(contact, 2, "2026-12-05 11:00:00", 60, 60, "cancelled");
            // Linked to the sale and with nothing paid back, so it gives a return line only. The
            // next one has no sale and was refunded in full, which adds a Refund line.
            insertRow("sale_returns", {{"customer_id", contact}, {"sale_id", id}, {"return_number", 1},
                                       {"return_date", "2026-12-06 10:00:00"}, {"grand_total", 30}});
            insertRow("sale_returns", {{"customer_id", contact}, {"return_number", 2}, {"return_date", "2026-12-07 10:00:00"},
                                       {"grand_total", 20}, {"paid_amount", 20}});
        }

        // The end of the period carries its time, 23:59:59, which is what keeps a sale at 23:00 on
        // the last day inside it.
        const AccountStatement statement = statement::buildAccountStatement(contact, {from, to});
        QCOMPARE(rowsOf(statement), rows);
        QCOMPARE(statement.previousBalance, previous);
        QCOMPARE(statement.closingBalance, closing);
        QCOMPARE(statement.isSupplier, supplier);
        QCOMPARE(statement.contact.value("id").toLongLong(), contact);
        // Totals cover the listed rows only, so the previous balance has to be added to reach the
        // closing one. For the supplier, credits of 630 less debits of 330 give 300; for the
        // period, 65 + 30 gives 95.
        double debit = 0;
        double credit = 0;
        for (const StatementRow &row : statement.rows) {
            debit += row.debit;
            credit += row.credit;
        }
        QCOMPARE(statement.totalDebit, debit);
        QCOMPARE(statement.totalCredit, credit);
        QCOMPARE(statement.closingBalance, statement.previousBalance + (supplier ? credit - debit : debit - credit));
    }

    // A null id must end in the same error as an id that matches no contact, not in an empty
    // statement.
    void unknownContact()
    {
        LedgerFixture fx;
        QCOMPARE(LedgerFixture::errorOf([] { statement::buildAccountStatement(4242); }), QStringLiteral("Contact not found"));
        QCOMPARE(LedgerFixture::errorOf([] { statement::buildAccountStatement(QVariant()); }), QStringLiteral("Contact not found"));
    }

    // Equal dates keep the order the entries were made in; the ledger swaps the columns for
    // suppliers only.
    void ledgerKeepsTheOrderOfEqualDates()
    {
        // Given out of date order on purpose: A is earliest but second in the list, while B and C
        // share a date and must stay in that order after sorting.
        const QList<StatementEntry> entries{{0, "2026-12-02", "B", "", 10, 0},
                                            {1, "2026-12-01", "A", "", 0, 4},
                                            {2, "2026-12-02", "C", "", 0, 3}};
        // From an opening 5 the balance runs 5 - 4 = 1 after A, 11 after B and 8 after C.
        const AccountStatement customer = statement::accountStatementLedger(entries, {5, {}, {}, false});
        QCOMPARE(customer.rows.size(), 3);
        QCOMPARE(customer.rows.at(0).title, QStringLiteral("A"));
        QCOMPARE(customer.rows.at(1).title, QStringLiteral("B"));
        QCOMPARE(customer.rows.at(2).title, QStringLiteral("C"));
        QCOMPARE(customer.rows.at(2).balance, 8.0);
        QCOMPARE(customer.rows.at(1).debit, 10.0);
        // The same entries for a supplier: B's 10 moves to the credit column and the debits become
        // 4 + 3 = 7, but the closing balance stays 8. An entry's first amount therefore raises the
        // balance for either kind of contact.
        const AccountStatement supplier = statement::accountStatementLedger(entries, {5, {}, {}, true});
        QCOMPARE(supplier.rows.at(1).credit, 10.0);
        QCOMPARE(supplier.totalDebit, 7.0);
        QCOMPARE(supplier.closingBalance, 8.0);
    }
};

QTEST_MAIN(TestAccountStatement)
#include "tst_AccountStatement.moc"
