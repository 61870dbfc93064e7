#include "VoucherFixture.h"

#include "app/core/AppError.h"
#include "app/data/DocumentNumbers.h"
#include "app/data/QueryBuilder.h"
#include "app/operations/ShiftStore.h"
#include "app/payments/ContactBalance.h"
#include "app/payments/PaymentStore.h"
#include "app/shell/SettingStore.h"
#include "app/vouchers/VoucherFlow.h"
#include "app/vouchers/VoucherOperations.h"
#include "app/vouchers/VoucherStore.h"

#include <QtTest>

namespace {

void trigger(const QString &timing)
{
    QueryBuilder::open()->execute(TestDataDir::triggerSql(QStringLiteral("CREATE TRIGGER fault %1 BEGIN SELECT RAISE(ABORT, 'injected fault'); END")
                                      .arg(timing)),
                                  {});
}

} // namespace

class TestVouchers : public QObject
{
    Q_OBJECT

private slots:
    void allocation_data()
    {
        QTest::addColumn<QList<double>>("totals");
        QTest::addColumn<QList<double>>("paid");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QList<double>>("applied");
        QTest::addColumn<double>("remaining");

        QTest::newRow("oldest first, nothing left") << QList<double>{100, 200} << QList<double>{0, 0} << 250.0
                                                    << QList<double>{100, 150} << 0.0;
        QTest::newRow("kept on account") << QList<double>{300} << QList<double>{0} << 500.0 << QList<double>{300} << 200.0;
        QTest::newRow("a millionth left open is skipped")
            << QList<double>{100, 50} << QList<double>{100 - 5e-7, 0} << 20.0 << QList<double>{0, 20} << 0.0;
        QTest::newRow("overpaid document gives nothing") << QList<double>{100, 50} << QList<double>{120, 0} << 60.0
                                                         << QList<double>{0, 50} << 10.0;
        QTest::newRow("tiny remainder stays") << QList<double>{10} << QList<double>{0} << 10.0000008 << QList<double>{10}
                                              << 0.0000008;
    }
    void allocation()
    {
        QFETCH(QList<double>, totals);
        QFETCH(QList<double>, paid);
        QFETCH(double, amount);
        QFETCH(QList<double>, applied);
        QFETCH(double, remaining);
        QList<OpenDocument> documents;
        for (qsizetype i = 0; i < totals.size(); ++i)
            documents.append({i + 1, totals.at(i), paid.at(i)});
        const AllocationPlan plan = vouchers::allocateAmount(documents, amount);
        QList<double> got(totals.size(), 0.0);
        for (const VoucherAllocation &allocation : plan.allocations)
            got[allocation.document.id - 1] = allocation.applied;
        QCOMPARE(got, applied);
        QVERIFY2(qAbs(plan.remaining - remaining) < 1e-12, qPrintable(QString::number(plan.remaining, 'g', 17)));
    }

    // The flows and the documents each offers: status, contact, open amount and age.
    void openDocumentsByKind()
    {
        VoucherFixture fx;
        const qint64 customer = LedgerFixture::addContact("customer");
        const qint64 supplier = LedgerFixture::addContact("supplier");
        const qint64 newer = VoucherFixture::addSale(customer, 200, 0, "2026-03-02 10:00:00");
        const qint64 older = VoucherFixture::addSale(customer, 100, 0, "2026-03-01 10:00:00");
        VoucherFixture::addSale(customer, 50, 0, "2026-01-01 10:00:00", "cancelled");
        VoucherFixture::addSale(customer, 100, 100 - 5e-7, "2026-01-01 10:00:00");
        VoucherFixture::addSale(customer, 13.504, 13.5, "2026-01-01 10:00:00"); // below half a cent: paid
        VoucherFixture::addSale(LedgerFixture::addContact("customer"), 70, 0, "2026-01-01 10:00:00");
        QueryBuilder::table("branches").insert({{"id", 2}, {"name", "Second"}});
        const qint64 otherBranch = QueryBuilder::table("sales")
                                       .insert({{"branch_id", 2}, {"customer_id", customer}, {"grand_total", 10},
                                                {"paid_amount", 0}, {"invoice_date", "2026-04-01"}})
                                       .lastInsertId;
        QList<qint64> ids;
        for (const OpenDocument &document : vouchers::openDocuments(DocumentKind::Sale, customer))
            ids << document.id;
        QCOMPARE(ids, (QList<qint64>{older, newer, otherBranch}));

        VoucherFixture::addPurchase(supplier, 100, 0, "2026-02-01", "draft");
        const qint64 received = VoucherFixture::addPurchase(supplier, 100, 40, "2026-02-02");
        QCOMPARE(vouchers::openDocuments(DocumentKind::Purchase, supplier).size(), 1);
        QCOMPARE(vouchers::openDocuments(DocumentKind::Purchase, supplier).first().id, received);
        VoucherFixture::addReturn("purchase_return", supplier, 30, 0, "2026-02-03");
        VoucherFixture::addReturn("sale_return", customer, 25, 5, "2026-02-03");
        QCOMPARE(vouchers::openDocuments(DocumentKind::PurchaseReturn, supplier).size(), 1);
        QCOMPARE(vouchers::openDocuments(DocumentKind::SaleReturn, customer).size(), 1);
        QVERIFY(vouchers::openDocuments(DocumentKind::Sale, {}).isEmpty());

        const OpenSummary summary = vouchers::contactOpenSummary(DocumentKind::Purchase, supplier);
        QCOMPARE(summary.openCount, 1);
        QCOMPARE(summary.openDue, 60.0);
        QCOMPARE(vouchers::contactOpenSummary(DocumentKind::Sale, {}).openCount, 0);
    }

    void receiptSpreadsOldestFirst_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("olderPaid");
        QTest::addColumn<double>("newerPaid");
        QTest::addColumn<double>("unallocated");
        QTest::addColumn<double>("balance");
        QTest::addColumn<int>("payments");

        QTest::newRow("250 over 100 and 200") << 250.0 << 100.0 << 150.0 << 0.0 << 50.0 << 2;
        QTest::newRow("500 over 300 keeps 200") << 500.0 << 100.0 << 200.0 << 200.0 << -200.0 << 2;
        QTest::newRow("60 pays part of the oldest") << 60.0 << 60.0 << 0.0 << 0.0 << 240.0 << 1;
    }
    void receiptSpreadsOldestFirst()
    {
        QFETCH(double, amount);
        QFETCH(double, olderPaid);
        QFETCH(double, newerPaid);
        QFETCH(double, unallocated);
        QFETCH(double, balance);
        QFETCH(int, payments);
        VoucherFixture fx;
        const qint64 customer = LedgerFixture::addContact("customer", 300);
        const qint64 newer = VoucherFixture::addSale(customer, 200, 0, "2026-03-02 10:00:00");
        const qint64 older = VoucherFixture::addSale(customer, 100, 0, "2026-03-01 10:00:00");
        const VoucherResult result = fx.vouchers->save(VoucherFixture::input("receipt", customer, amount));
        QCOMPARE(result.allocatedCount, payments);
        QCOMPARE(result.unallocated, unallocated);
        QCOMPARE(VoucherFixture::paidOf("sale", older), olderPaid);
        QCOMPARE(VoucherFixture::paidOf("sale", newer), newerPaid);
        QCOMPARE(LedgerFixture::balanceOf(customer), balance);
        const SqlRow voucher = fx.voucher(result.id);
        QCOMPARE(voucher.toInt("voucher_number"), 1);
        QCOMPARE(voucher.text("payable_type"), QStringLiteral("sale"));
        QCOMPARE(voucher.text("status"), QStringLiteral("active"));
        QCOMPARE(voucher.text("cashier_name"), QStringLiteral("admin name"));
        QCOMPARE(voucher.text("contact_type"), QStringLiteral("customer"));
        const SqlRows rows = QueryBuilder::table("payments").where("voucher_id", result.id).orderByAsc("id").get();
        QCOMPARE(rows.size(), qsizetype(payments));
        for (const SqlRow &row : rows) {
            QVERIFY(row.isNull("shift_id"));
            QCOMPARE(row.text("direction"), QStringLiteral("in"));
            QCOMPARE(row.text("cashier_name"), QStringLiteral("admin name"));
            QVERIFY(!row.isNull("paid_at"));
        }
        QCOMPARE(fx.vouchers->data().first().toInt("id"), result.id);
    }

    void tinyAmountsAtTheEdges()
    {
        VoucherFixture fx;
        const qint64 customer = LedgerFixture::addContact("customer");
        const qint64 nearlyPaid = VoucherFixture::addSale(customer, 100, 100 - 5e-7, "2026-01-01");
        const qint64 open = VoucherFixture::addSale(customer, 10, 0, "2026-01-02");
        const VoucherResult result =
            vouchers::createVoucher(VoucherFixture::input("receipt", customer, 10.0000008), PaymentCashier{});
        QCOMPARE(result.allocatedCount, 1);
        QVERIFY(qAbs(result.unallocated - 0.0000008) < 1e-12);
        QCOMPARE(VoucherFixture::paidOf("sale", nearlyPaid), 100 - 5e-7);
        QCOMPARE(VoucherFixture::paidOf("sale", open), 10.0);
    }

    // The contact's stored type chooses the flow; a caller's contact type cannot reverse it.
    void flowFollowsTheStoredContactType()
    {
        VoucherFixture fx;
        const qint64 customer = LedgerFixture::addContact("customer", 100);
        const qint64 sale = VoucherFixture::addSale(customer, 100, 0, "2026-01-01");
        const VoucherResult result = fx.vouchers->save(VoucherFixture::input("receipt", customer, 40, "card", "supplier"));
        QCOMPARE(fx.voucher(result.id).text("payable_type"), QStringLiteral("sale"));
        QCOMPARE(VoucherFixture::paidOf("sale", sale), 40.0);
        QCOMPARE(LedgerFixture::balanceOf(customer), 60.0);

        const qint64 agent = LedgerFixture::addContact("delivery");
        const QString before = VoucherFixture::snapshot();
        QCOMPARE(LedgerFixture::errorOf([&] { fx.vouchers->save(VoucherFixture::input("receipt", agent, 10, "cash", "customer")); }),
                 QStringLiteral("No voucher flow for receipt/delivery"));
        QCOMPARE(VoucherFixture::snapshot(), before);
        QCOMPARE(LedgerFixture::errorOf([] { VoucherFlow::of("refund", "customer"); }),
                 QStringLiteral("No voucher flow for refund/customer"));
    }

    void refusalsChangeNothing_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("error");

        QTest::newRow("create 0") << "create" << 0.0 << "Amount must be a number greater than zero.";
        QTest::newRow("create negative") << "create" << -5.0 << "Amount must be a number greater than zero.";
        QTest::newRow("create below a cent rounds to 0") << "create" << 0.004 << "Amount must be a number greater than zero.";
        QTest::newRow("edit 0") << "update" << 0.0 << "Amount must be a number greater than zero.";
        QTest::newRow("edit a cancelled voucher") << "update-cancelled" << 10.0 << "A cancelled voucher cannot be edited";
        QTest::newRow("cancel twice") << "cancel-cancelled" << 10.0 << "This voucher is already cancelled";
    }
    void refusalsChangeNothing()
    {
        QFETCH(QString, operation);
        QFETCH(double, amount);
        QFETCH(QString, error);
        VoucherFixture fx;
        const qint64 customer = LedgerFixture::addContact("customer", 100);
        VoucherFixture::addSale(customer, 100, 0, "2026-01-01");
        const VoucherResult made = fx.vouchers->save(VoucherFixture::input("receipt", customer, 30));
        if (operation.endsWith("-cancelled"))
            fx.vouchers->cancel(fx.voucher(made.id), "typo");
        const QString before = VoucherFixture::snapshot();
        const QString got = LedgerFixture::errorOf([&] {
            if (operation == "create")
                fx.vouchers->save(VoucherFixture::input("receipt", customer, amount));
            else if (operation.startsWith("update"))
                fx.vouchers->save(VoucherFixture::input("receipt", customer, amount), fx.voucher(made.id));
            else
                fx.vouchers->cancel(fx.voucher(made.id), "again");
        });
        QCOMPARE(got, error);
        QCOMPARE(VoucherFixture::snapshot(), before);
    }

    void cancelRestoresEverything()
    {
        VoucherFixture fx;
        fx.shifts().start(100);
        const QVariant shift = fx.shifts().activeId();
        const qint64 customer = LedgerFixture::addContact("customer", 300);
        const qint64 older = VoucherFixture::addSale(customer, 100, 20, "2026-03-01");
        const qint64 newer = VoucherFixture::addSale(customer, 200, 0, "2026-03-02");
        const VoucherResult result = fx.vouchers->save(VoucherFixture::input("receipt", customer, 250));
        QCOMPARE(VoucherFixture::shiftFigure(shift, "cash_in"), 250.0);
        QCOMPARE(fx.shifts().active()->toDouble("cash_in"), 250.0);
        // Someone lowers a settled document's paid amount meanwhile: the reversal stops at 0.
        QueryBuilder::table("sales").where("id", newer).update({{"paid_amount", 100}});
        fx.vouchers->cancel(fx.voucher(result.id), "  wrong customer  ");
        QCOMPARE(VoucherFixture::paidOf("sale", older), 20.0);
        QCOMPARE(VoucherFixture::paidOf("sale", newer), 0.0);
        QCOMPARE(LedgerFixture::balanceOf(customer), 300.0);
        QCOMPARE(VoucherFixture::shiftFigure(shift, "cash_in"), 0.0);
        QCOMPARE(QueryBuilder::table("payments").where("voucher_id", result.id).count(), 0);
        const SqlRow cancelled = fx.voucher(result.id);
        QCOMPARE(cancelled.text("status"), QStringLiteral("cancelled"));
        QCOMPARE(cancelled.text("cancel_reason"), QStringLiteral("wrong customer"));
        QVERIFY(!cancelled.isNull("cancelled_at"));
        QCOMPARE(fx.vouchers->data().first().text("status"), QStringLiteral("cancelled"));
        QCOMPARE(LedgerFixture::errorOf([&] { fx.vouchers->cancel(cancelled, "again"); }),
                 QStringLiteral("This voucher is already cancelled"));
    }

    void editMovesBothContacts()
    {
        VoucherFixture fx;
        fx.shifts().start(100);
        const QVariant shift = fx.shifts().activeId();
        const qint64 a = LedgerFixture::addContact("customer", 100, 0, "A");
        const qint64 b = LedgerFixture::addContact("customer", 80, 0, "B");
        const qint64 saleA = VoucherFixture::addSale(a, 100, 0, "2026-01-01");
        const qint64 saleB = VoucherFixture::addSale(b, 80, 0, "2026-01-01");
        const VoucherResult made = fx.vouchers->save(VoucherFixture::input("receipt", a, 60));
        QCOMPARE(LedgerFixture::balanceOf(a), 40.0);
        VoucherInput edit = VoucherFixture::input("receipt", b, 90, "card");
        edit.reference = "R-7";
        const VoucherResult edited = fx.vouchers->save(edit, fx.voucher(made.id));
        QCOMPARE(edited.id, made.id);
        QCOMPARE(edited.unallocated, 10.0);
        QCOMPARE(LedgerFixture::balanceOf(a), 100.0);
        QCOMPARE(LedgerFixture::balanceOf(b), -10.0);
        QCOMPARE(VoucherFixture::paidOf("sale", saleA), 0.0);
        QCOMPARE(VoucherFixture::paidOf("sale", saleB), 80.0);
        // Cash 60 became card 90: the drawer gives the 60 back.
        QCOMPARE(VoucherFixture::shiftFigure(shift, "cash_in"), 0.0);
        const SqlRow stored = fx.voucher(made.id);
        QCOMPARE(stored.toInt("voucher_number"), 1);
        QCOMPARE(stored.text("reference"), QStringLiteral("R-7"));
        QCOMPARE(stored.text("contact_name"), QStringLiteral("B"));
    }

    // Edits and cancels after the voucher's shift closed leave its figures as stored, and
    // never reach the shift open now.
    void closedShiftKeepsItsFigures_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("edit") << "edit";
        QTest::newRow("cancel") << "cancel";
    }
    void closedShiftKeepsItsFigures()
    {
        QFETCH(QString, operation);
        VoucherFixture fx;
        fx.shifts().start(100);
        const QVariant first = fx.shifts().activeId();
        const qint64 supplier = LedgerFixture::addContact("supplier", 100);
        VoucherFixture::addPurchase(supplier, 100, 0, "2026-01-01");
        const VoucherResult made = fx.vouchers->save(VoucherFixture::input("payment", supplier, 70));
        QCOMPARE(VoucherFixture::shiftFigure(first, "cash_out"), 70.0);
        fx.shifts().closeActive();
        const double closedOut = VoucherFixture::shiftFigure(first, "cash_out");
        fx.shifts().start(50);
        const QVariant second = fx.shifts().activeId();
        if (operation == "edit")
            fx.vouchers->save(VoucherFixture::input("payment", supplier, 20), fx.voucher(made.id));
        else
            fx.vouchers->cancel(fx.voucher(made.id), "duplicate");
        QCOMPARE(VoucherFixture::shiftFigure(first, "cash_out"), closedOut);
        QCOMPARE(VoucherFixture::shiftFigure(second, "cash_out"), 0.0);
        QCOMPARE(VoucherFixture::shiftFigure(second, "cash_in"), 0.0);
        QCOMPARE(LedgerFixture::balanceOf(supplier), operation == "edit" ? 80.0 : 100.0);
    }

    void allocationsNameTheirDocuments()
    {
        VoucherFixture fx;
        const qint64 supplier = LedgerFixture::addContact("supplier", 300);
        const qint64 typed = VoucherFixture::addPurchase(supplier, 100, 0, "2026-01-01", "received", "SUP-881");
        const qint64 bare = VoucherFixture::addPurchase(supplier, 100, 0, "2026-01-02");
        const qint64 gone = VoucherFixture::addPurchase(supplier, 100, 0, "2026-01-03");
        const VoucherResult result = fx.vouchers->save(VoucherFixture::input("payment", supplier, 300));
        QueryBuilder::open()->execute(TestDataDir::foreignKeysSql(false), {});
        QueryBuilder::table("purchases").where("id", gone).destroy();
        QueryBuilder::open()->execute(TestDataDir::foreignKeysSql(true), {});
        const QList<SettledDocument> settled = vouchers::voucherAllocations(result.id);
        QCOMPARE(settled.size(), 3);
        QCOMPARE(settled.at(0).docNumber, QStringLiteral("SUP-881"));
        QCOMPARE(settled.at(0).payableId, typed);
        QCOMPARE(settled.at(1).docNumber, numbering::formatPurchaseNumber(bare));
        QCOMPARE(settled.at(2).docNumber, QString());
        QCOMPARE(settled.at(2).amount, 100.0);

        const qint64 customer = LedgerFixture::addContact("customer");
        const qint64 sale = VoucherFixture::addSale(customer, 50, 0, "2026-01-01");
        const VoucherResult receipt = fx.vouchers->save(VoucherFixture::input("receipt", customer, 50));
        QCOMPARE(vouchers::voucherAllocations(receipt.id).first().docNumber,
                 numbering::formatInvoiceNumber(LedgerFixture::document("sale", sale).value("invoice_number")));
        const qint64 saleReturn = VoucherFixture::addReturn("sale_return", customer, 20, 0, "2026-01-01");
        const VoucherResult refund = fx.vouchers->save(VoucherFixture::input("payment", customer, 20));
        QCOMPARE(vouchers::voucherAllocations(refund.id).first().docNumber,
                 numbering::formatSaleReturnNumber(LedgerFixture::document("sale_return", saleReturn).value("return_number")));
    }

    void faultInjection_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("timing");

        const QStringList createFaults{"BEFORE INSERT ON vouchers", "BEFORE INSERT ON payments",
                                       "AFTER INSERT ON payments", "BEFORE UPDATE ON sales",
                                       "BEFORE UPDATE ON contacts", "BEFORE UPDATE ON shifts"};
        for (const QString &fault : createFaults)
            QTest::newRow(qPrintable("create: " + fault)) << "create" << fault;
        const QStringList changeFaults{"BEFORE DELETE ON payments", "BEFORE UPDATE ON sales", "BEFORE UPDATE ON contacts",
                                       "BEFORE UPDATE ON vouchers", "BEFORE INSERT ON payments", "BEFORE UPDATE ON shifts"};
        for (const QString &fault : changeFaults) {
            QTest::newRow(qPrintable("update: " + fault)) << "update" << fault;
            QTest::newRow(qPrintable("cancel: " + fault)) << "cancel" << fault;
        }
    }
    void faultInjection()
    {
        QFETCH(QString, operation);
        QFETCH(QString, timing);
        if (operation == "cancel" && timing == "BEFORE INSERT ON payments")
            QSKIP("a cancel inserts no payment");
        VoucherFixture fx;
        fx.shifts().start(100);
        const qint64 customer = LedgerFixture::addContact("customer", 300);
        VoucherFixture::addSale(customer, 100, 0, "2026-03-01");
        VoucherFixture::addSale(customer, 200, 0, "2026-03-02");
        std::optional<SqlRow> existing;
        if (operation != "create")
            existing = fx.voucher(fx.vouchers->save(VoucherFixture::input("receipt", customer, 150)).id);
        const double cashIn = fx.shifts().active()->toDouble("cash_in");
        const QString before = VoucherFixture::snapshot();
        trigger(timing);
        const QString error = LedgerFixture::errorOf([&] {
            if (operation == "create")
                fx.vouchers->save(VoucherFixture::input("receipt", customer, 250));
            else if (operation == "update")
                fx.vouchers->save(VoucherFixture::input("receipt", customer, 40), existing);
            else
                fx.vouchers->cancel(*existing, "fault");
        });
        QCOMPARE(error, QStringLiteral("injected fault"));
        QCOMPARE(VoucherFixture::snapshot(), before);
        QCOMPARE(fx.shifts().active()->toDouble("cash_in"), cashIn);
        QueryBuilder::open()->execute("DROP TRIGGER fault", {});
        // The next number is still the one the failed write would have taken.
        const VoucherResult next = fx.vouchers->save(VoucherFixture::input("receipt", customer, 1));
        QCOMPARE(fx.voucher(next.id).toInt("voucher_number"), operation == "create" ? 1 : 2);
    }

    void rightsAreCheckedInTheStore_data()
    {
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<QString>("operation");
        QTest::newRow("create without vouchers.create") << QStringList{"vouchers.list", "vouchers.edit"} << "create";
        QTest::newRow("edit without vouchers.edit") << QStringList{"vouchers.create"} << "update";
        QTest::newRow("cancel without vouchers.delete") << QStringList{"vouchers.create", "vouchers.edit"} << "cancel";
    }
    void rightsAreCheckedInTheStore()
    {
        QFETCH(QStringList, permissions);
        QFETCH(QString, operation);
        VoucherFixture fx;
        const qint64 customer = LedgerFixture::addContact("customer", 100);
        const SqlRow made = fx.voucher(fx.vouchers->save(VoucherFixture::input("receipt", customer, 10)).id);
        fx.session->auth().logout();
        fx.signInCashier(permissions);
        const QString before = VoucherFixture::snapshot();
        const QString error = LedgerFixture::errorOf([&] {
            if (operation == "create")
                fx.vouchers->save(VoucherFixture::input("receipt", customer, 10));
            else if (operation == "update")
                fx.vouchers->save(VoucherFixture::input("receipt", customer, 20), made);
            else
                fx.vouchers->cancel(made, "no right");
        });
        QCOMPARE(error, QStringLiteral("You do not have permission to perform this action"));
        QCOMPARE(VoucherFixture::snapshot(), before);
    }

    void listFiltersAndSearch()
    {
        VoucherFixture fx;
        const qint64 customer = LedgerFixture::addContact("customer", 0, 0, "Huda Market");
        const qint64 supplier = LedgerFixture::addContact("supplier", 0, 0, "Delta Foods");
        VoucherInput first = VoucherFixture::input("receipt", customer, 10);
        first.voucherDate = "2026-05-01";
        VoucherInput second = VoucherFixture::input("payment", supplier, 20, "transfer");
        second.voucherDate = "2026-05-03";
        second.notes = "monthly rent";
        const qint64 a = fx.vouchers->save(first).id;
        const qint64 b = fx.vouchers->save(second).id;
        fx.vouchers->cancel(fx.voucher(a), "typo");
        const auto ids = [&] {
            fx.vouchers->paginate();
            QList<qint64> got;
            for (const SqlRow &row : fx.vouchers->data())
                got << row.toInt("id");
            // the count follows every filter and search, the contact's name among them
            if (fx.vouchers->total() != qint64(got.size()))
                return QList<qint64>{-1};
            return got;
        };
        QCOMPARE(ids(), (QList<qint64>{b, a}));
        fx.vouchers->setFilter("type", "receipt");
        QCOMPARE(ids(), QList<qint64>{a});
        fx.vouchers->resetFilters();
        fx.vouchers->setFilter("status", "active");
        QCOMPARE(ids(), QList<qint64>{b});
        fx.vouchers->resetFilters();
        fx.vouchers->setFilter("payment_method", "transfer");
        QCOMPARE(ids(), QList<qint64>{b});
        fx.vouchers->resetFilters();
        fx.vouchers->setFilter("contact_id", customer);
        QCOMPARE(ids(), QList<qint64>{a});
        fx.vouchers->resetFilters();
        fx.vouchers->setFilter("date_range", QVariantList{QDate(2026, 5, 3), QDate(2026, 5, 3)});
        QCOMPARE(ids(), QList<qint64>{b});
        fx.vouchers->resetFilters();
        fx.vouchers->setSearch("huda");
        QCOMPARE(ids(), QList<qint64>{a});
        fx.vouchers->setSearch("rent");
        QCOMPARE(ids(), QList<qint64>{b});
    }

    // Each step's paid amount, balance and drawer, money from the ledger's own writers
    // (payments, vouchers) over documents as their writers leave them.
    void customerChain()
    {
        VoucherFixture fx;
        fx.session->settings().set("allow_shift", true);
        fx.shifts().start(100);
        const QVariant shift = fx.shifts().activeId();
        const qint64 c = LedgerFixture::addContact("customer");
        PaymentStore &payments = fx.session->store<PaymentStore>();
        // A cash sale of 100 paid 30, as checkout leaves it.
        const qint64 s1 = VoucherFixture::addSale(c, 100, 30, "2026-01-01 09:00:00", "completed", shift);
        QueryBuilder::table("contacts").where("id", c).update({{"balance", 70}});
        fx.shifts().recordSale(100, 30, "cash");
        QCOMPARE(VoucherFixture::shiftFigure(shift, "cash_sales_total"), 30.0);
        const PaymentResult paid = payments.create(DocumentKind::Sale, LedgerFixture::document("sale", s1), 50, "cash", {});
        QCOMPARE(VoucherFixture::paidOf("sale", s1), 80.0);
        QCOMPARE(LedgerFixture::balanceOf(c), 20.0);
        QCOMPARE(VoucherFixture::shiftFigure(shift, "cash_in"), 50.0);
        payments.update(DocumentKind::Sale, LedgerFixture::document("sale", s1), payments::findPayment(paid.id), 100, "cash", {});
        QCOMPARE(VoucherFixture::paidOf("sale", s1), 100.0);
        QCOMPARE(LedgerFixture::balanceOf(c), 0.0);
        QCOMPARE(VoucherFixture::shiftFigure(shift, "cash_in"), 70.0);
        // A deferred sale of 2 x 100.
        const qint64 s2 = VoucherFixture::addSale(c, 200, 0, "2026-01-01 10:00:00", "completed", shift);
        balance::adjustContactBalance(c, 200);
        QCOMPARE(LedgerFixture::balanceOf(c), 200.0);
        const VoucherResult receipt = fx.vouchers->save(VoucherFixture::input("receipt", c, 250));
        QCOMPARE(VoucherFixture::paidOf("sale", s2), 200.0);
        QCOMPARE(receipt.unallocated, 50.0);
        QCOMPARE(LedgerFixture::balanceOf(c), -50.0);
        QCOMPARE(VoucherFixture::shiftFigure(shift, "cash_in"), 320.0);
        // A deferred return of one unit of S2: 100 unpaid, as the return writer leaves it.
        QueryBuilder::table("sale_returns").insert({{"sale_id", s2}, {"customer_id", c}, {"grand_total", 100},
                                                   {"paid_amount", 0}, {"return_date", "2026-01-01 11:00:00"},
                                                   {"shift_id", shift}});
        balance::adjustContactBalance(c, -100);
        fx.shifts().recordSaleRefund(100, QString());
        QCOMPARE(LedgerFixture::balanceOf(c), -150.0);
        QCOMPARE(VoucherFixture::shiftFigure(shift, "total_sales_refunds"), 100.0);
        fx.vouchers->cancel(fx.voucher(receipt.id), "mistake");
        QCOMPARE(VoucherFixture::paidOf("sale", s2), 0.0);
        QCOMPARE(LedgerFixture::balanceOf(c), 100.0);
        QCOMPARE(VoucherFixture::shiftFigure(shift, "cash_in"), 70.0);
        // Opening 100 + cash sales 30 + cash in 70 - cash out 0.
        QCOMPARE(fx.shifts().closingSummary()->cashInSafe, 200.0);
    }

    void supplierChain()
    {
        VoucherFixture fx;
        fx.session->settings().set("allow_shift", true);
        fx.shifts().start(100);
        const QVariant shift = fx.shifts().activeId();
        const qint64 s = LedgerFixture::addContact("supplier");
        PaymentStore &payments = fx.session->store<PaymentStore>();
        // P1 received 10 x 10, 30 paid in cash, as the purchase writer leaves it.
        const qint64 p1 = QueryBuilder::table("purchases")
                              .insert({{"supplier_id", s}, {"grand_total", 100}, {"paid_amount", 30}, {"status", "received"},
                                       {"purchase_date", "2026-01-01"}, {"shift_id", shift}, {"payment_method", "cash"}})
                              .lastInsertId;
        balance::adjustContactBalance(s, 70);
        fx.shifts().applyTotals(ShiftTotals::cashEffect("out", "cash", 30));
        QCOMPARE(VoucherFixture::shiftFigure(shift, "cash_out"), 30.0);
        payments.create(DocumentKind::Purchase, LedgerFixture::document("purchase", p1), 40, "cash", {});
        QCOMPARE(VoucherFixture::paidOf("purchase", p1), 70.0);
        QCOMPARE(LedgerFixture::balanceOf(s), 30.0);
        QCOMPARE(VoucherFixture::shiftFigure(shift, "cash_out"), 70.0);
        // A deferred return of 4 units.
        const qint64 r = VoucherFixture::addReturn("purchase_return", s, 40, 0, "2026-01-02");
        balance::adjustContactBalance(s, -40);
        QCOMPARE(LedgerFixture::balanceOf(s), -10.0);
        const VoucherResult paidOut = fx.vouchers->save(VoucherFixture::input("payment", s, 50));
        QCOMPARE(VoucherFixture::paidOf("purchase", p1), 100.0);
        QCOMPARE(paidOut.unallocated, 20.0);
        QCOMPARE(LedgerFixture::balanceOf(s), -60.0);
        QCOMPARE(VoucherFixture::shiftFigure(shift, "cash_out"), 120.0);
        const VoucherResult received = fx.vouchers->save(VoucherFixture::input("receipt", s, 40));
        QCOMPARE(received.allocatedCount, 1);
        QCOMPARE(VoucherFixture::paidOf("purchase_return", r), 40.0);
        QCOMPARE(LedgerFixture::balanceOf(s), -20.0);
        QCOMPARE(VoucherFixture::shiftFigure(shift, "cash_in"), 40.0);
    }
};

QTEST_MAIN(TestVouchers)
#include "tst_Vouchers.moc"
