/*
 * Runs a hundred random steps through the real cart, checkout, return, voucher, stock and backup
 * code on one database, and has LedgerInvariants look at the result after each step that acts. A
 * fake clock moves on by hours between steps, so documents fall on different days. Two lists, the
 * sales that can be returned and the vouchers that can be cancelled, follow what the database
 * holds, and a restore must set them back together with it. The seed is fixed, so a failing step
 * number can be reached again. Counts at the end prove that the rarer kinds of step took place.
 */
#include "support/LedgerInvariants.h"
#include "support/ShellFixture.h"

#include "app/backups/BackupOperations.h"
#include "app/core/Clock.h"
#include "app/catalog/StockMovementStore.h"
#include "app/core/AppError.h"
#include "app/data/QueryBuilder.h"
#include "app/operations/ShiftStore.h"
#include "app/pos/Cart.h"
#include "app/pos/CheckoutContext.h"
#include "app/pos/SaleCheckout.h"
#include "app/pos/SaleLookup.h"
#include "app/sales/SaleReturnStore.h"
#include "app/shell/SettingStore.h"
#include "app/vouchers/VoucherStore.h"

#include <QRandomGenerator>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

qint64 addProduct(const QString &name, double price, int allowStock, const QString &type = QStringLiteral("single"))
{
    return QueryBuilder::table("products")
        .insert({{"name", name}, {"product_type", type}, {"sale_price", price}, {"allow_stock", allowStock}, {"is_active", 1}})
        .lastInsertId;
}

// The balance and the opening balance start equal, so an account without documents already adds
// up: Salem begins at 30 owing to no sale.
qint64 addCustomer(const QString &name, double opening)
{
    static int number = 0;
    return QueryBuilder::table("contacts")
        .insert({{"type", "customer"},
                 {"name", name},
                 {"contact_number", ++number},
                 {"balance", opening},
                 {"opening_balance", opening}})
        .lastInsertId;
}

} // namespace

// Random days at the till: sales of stocked, unstocked and combo products paid in every way,
// some dated another day at the till, returns against them hours or days later, receipt and
// payment vouchers and their cancellations, manual stock entries (every stock row through
// the one ledger writer), and restores of an earlier backup, straight or imported as a file,
// some holding a sale cancelled elsewhere. After each step the whole ledger holds: stock rows
// match the documents' lines, paid amounts their payments, each balance its account, each
// voucher what it settled, the shift its documents, the kept sales summary the documents.
class TestSaleLedgerSteps : public QObject
{
    Q_OBJECT

private slots:
    void randomStepsKeepTheLedger()
    {
        FakeClock clock(QDateTime(QDate(2026, 12, 1), QTime(9, 0)));
        // The clock is in place before the fixture is built and, as locals go in reverse order, is
        // removed after it; nothing in the fixture sees the real time.
        ScopedClock scoped(clock);
        ShellFixture fx;
        fx.session->settings().load();
        fx.signInAdmin();
        Cart cart(CartSettings::fromStore(fx.session->settings()));
        VoucherStore vouchers(*fx.session);
        auto &returns = fx.session->store<SaleReturnStore>();
        auto &entries = fx.session->store<StockMovementStore>();
        fx.session->store<ShiftStore>().start(200);
        // The shift starts before the loop, so every backup contains it and this id stays good
        // after a restore. The same goes for the products and customers below.
        const QVariant shift = fx.session->store<ShiftStore>().activeId();

        const qint64 tea = addProduct("Tea", 12, 1);
        const qint64 rice = addProduct("Rice", 7.5, 1);
        const qint64 wrapping = addProduct("Wrapping", 2, 0);
        const qint64 box = addProduct("Gift box", 40, 0, "combo");
        // One gift box stands for two teas and one wrapping, so 3 boxes use 6 teas. The box and
        // the wrapping keep no stock themselves.
        QueryBuilder::table("product_combo_items").insert({{"combo_product_id", box}, {"component_product_id", tea}, {"quantity", 2}});
        QueryBuilder::table("product_combo_items")
            .insert({{"combo_product_id", box}, {"component_product_id", wrapping}, {"quantity", 1}});
        const QList<qint64> products{tea, rice, wrapping, box};
        const QList<qint64> customers{addCustomer("Huda", 0), addCustomer("Salem", 30)};
        // The opening stock goes through the store instead of a direct insert, so these rows meet
        // the same checks as later ones.
        for (const qint64 product : {tea, rice}) {
            StockMovementForm in;
            in.productId = product;
            in.type = "in";
            in.quantity = 500;
            in.reason = "count";
            entries.createOrUpdate(in);
        }

        // Each run draws the same numbers. Adding or removing a single draw shifts all later
        // steps, which can change which cases occur.
        QRandomGenerator random(20261217);
        LedgerInvariants ledger;
        QList<qint64> sales;
        QList<qint64> active;
        // The backup taken last, with the lists as they stood then.
        struct Saved
        {
            QString name;
            QList<qint64> sales, active;
            // True when the stored copy holds a sale marked cancelled, although the live database
            // does not.
            bool cancelled = false;
        };
        std::optional<Saved> saved;
        // Passed to every check. It goes false once a backup with a cancelled sale is restored:
        // that status was written straight to the sale's row, without any program code adjusting
        // the totals kept elsewhere.
        bool runningTotals = true;
        int restores = 0, datedSales = 0;
        for (int step = 0; step < 100; ++step) {
            // Between 10 minutes and just under 8 hours 10 minutes, about 4 hours on average, so
            // 100 steps cover some 17 days and returns often fall on a later day than their sale.
            clock.advanceSecs(600 + random.bounded(8 * 3600));
            // 0 to 3 sell, 4 and 5 return, 6 and 7 write vouchers, 8 cancels one, 9 enters stock,
            // 10 backs up and 11 restores. A step that lacks what it needs turns into another: a
            // sale when there is no backup or no sale yet, a stock entry when no voucher is
            // active.
            const int action = random.bounded(12);
            QString what;
            if (action == 10) {
                // A backup; half of them of a shop where another till cancelled a sale (the
                // program itself never cancels one, so it is written straight and put back).
                Saved taken{{}, sales, active, !sales.isEmpty() && random.bounded(2)};
                // bounded(n) gives 0 to n - 1 and needs n above zero; the flag can only be true
                // when there are sales.
                const qint64 cancelled = taken.cancelled ? sales.at(random.bounded(int(sales.size()))) : 0;
                if (taken.cancelled)
                    QueryBuilder::table("sales").where("id", cancelled).update({{"status", "cancelled"}});
                taken.name = BackupOperations().createBackup().name;
                if (taken.cancelled) {
                    // The live sale is put back at once, so only the backup knows of the
                    // cancellation. The sale leaves the saved list too, because after a restore it
                    // must not be picked for a return.
                    QueryBuilder::table("sales").where("id", cancelled).update({{"status", "completed"}});
                    taken.sales.removeAll(cancelled);
                }
                saved = taken;
                what = QStringLiteral("backup %1%2").arg(taken.name, taken.cancelled ? " with a cancelled sale" : "");
            } else if (action == 11 && saved) {
                QString name = saved->name;
                // Half the restores first read the backup's content and import it under a new
                // name; the step number keeps those names apart.
                if (random.bounded(2)) {
                    const BackupOperations operations;
                    name = operations.importBackup(operations.readBackup(name), QStringLiteral("imported-%1.qbk").arg(step)).name;
                }
                BackupOperations().restoreBackup(name);
                // Later sales and vouchers are gone from the restored database. With the old
                // lists, a return or a cancellation could pick an id that no longer exists.
                sales = saved->sales;
                active = saved->active;
                // Once off, it stays off: later backups are taken from this database and carry the
                // same totals.
                runningTotals = runningTotals && !saved->cancelled;
                ++restores;
                what = QStringLiteral("restore of %1").arg(name);
            } else if (action < 4 || action >= 10 || sales.isEmpty()) {
                for (int i = 0, n = 1 + random.bounded(3); i < n; ++i) {
                    cart.addToCart(*SaleLookup::findById(products.at(random.bounded(int(products.size())))));
                    // Sets the quantity, 1 to 3, on the last line of the cart.
                    cart.updateCartQuantity(int(cart.lines().size()) - 1, 1 + random.bounded(3));
                }
                const int way = random.bounded(4); // cash, card, on account, part paid in cash
                // Sales on account or part paid always get a customer, who has to carry the debt;
                // the fully paid ones are walk-in sales about half the time.
                const QVariant customer = way >= 2 || random.bounded(2) ? QVariant(customers.at(random.bounded(2))) : QVariant();
                cart.pos().customerId = customer;
                cart.pos().paymentMethod = way == 2 ? QVariant() : QVariant(way == 1 ? "card" : "cash");
                // Part payment is half the total rounded down: 7.5 pays 3 and leaves 4.5 owing.
                cart.pos().paidAmount = way == 2 ? 0.0 : way == 3 ? std::floor(cart.totalDue() / 2) : cart.totalDue();
                CheckoutContext context = CheckoutContext::fromSession(*fx.session);
                if (random.bounded(3) == 0) { // dated at the till a few days back
                    // The permission is set on this sale's own context, so the next sale starts
                    // without it. The date goes back 0 to 3 days, so some of these still carry
                    // today's.
                    context.allowEditInvoiceDate = true;
                    cart.pos().invoiceDate = clock.now().date().addDays(-random.bounded(4)).toString("yyyy-MM-dd");
                    ++datedSales;
                }
                const CompletedSale sale = SaleCheckout::complete(cart, context);
                // The paid amount is read back from the stored row, not taken from the cart, so
                // the ledger starts from what was written.
                ledger.created("sale", sale.id, QueryBuilder::table("sales").findById(sale.id).first().toDouble("paid_amount"));
                sales << sale.id;
                what = QStringLiteral("sale %1").arg(sale.id);
            } else if (action < 6) {
                const qint64 sale = sales.at(random.bounded(int(sales.size())));
                SaleReturnInput input;
                input.saleId = sale;
                input.paymentMethod = QStringList{"cash", "card", ""}.at(random.bounded(3));
                for (const SqlRow &line : SaleReturnStore::loadSaleItems(sale)) {
                    // What is left after earlier returns, so repeated returns against one sale
                    // cannot exceed what was sold.
                    const double left = SaleReturnStore::returnable(line);
                    if (left > 0 && random.bounded(2)) {
                        SaleReturnItemInput item;
                        item.saleItemId = line.value("id");
                        item.productId = line.toInt("product_id");
                        // With 1 left and 2 drawn, 1 is returned.
                        item.quantity = std::min(left, 1.0 + random.bounded(2));
                        input.items << item;
                    }
                }
                if (input.items.isEmpty())
                    continue;
                try {
                    const SqlRow made = returns.create(input);
                    ledger.created("sale_return", made.value("id").toLongLong(), made.toDouble("paid_amount"));
                    what = QStringLiteral("sale return %1").arg(made.value("id").toLongLong());
                } catch (const AppError &error) {
                    // A walk-in sale cannot be returned on account: refused without a write.
                    QVERIFY2(input.paymentMethod.isEmpty(), qPrintable(error.message()));
                    what = QStringLiteral("refused return");
                }
            } else if (action < 8) {
                VoucherInput input;
                input.type = action == 6 ? "receipt" : "payment";
                input.contactId = customers.at(random.bounded(2));
                // From 1 to 60, drawn without regard to what the customer owes.
                input.amount = 1 + random.bounded(60);
                input.paymentMethod = random.bounded(2) ? "cash" : "card";
                active << vouchers.save(input).id;
                what = QStringLiteral("%1 voucher %2").arg(input.type).arg(active.last());
            } else if (action == 8 && !active.isEmpty()) {
                // Taken off the list as it is picked, so no voucher is cancelled twice.
                const qint64 id = active.takeAt(random.bounded(int(active.size())));
                vouchers.cancel(*vouchers.findWithJoins(id), "mistake");
                what = QStringLiteral("cancelled voucher %1").arg(id);
            } else {
                StockMovementForm entry;
                // Only the two products that keep stock get manual entries.
                entry.productId = random.bounded(2) ? tea : rice;
                entry.type = random.bounded(2) ? "in" : "out";
                entry.quantity = 1 + random.bounded(5);
                entries.createOrUpdate(entry);
                what = QStringLiteral("stock %1").arg(entry.type);
            }
            // Checked after every step, so a fault is reported with the step that caused it and
            // not at the end of the run.
            const QStringList faults = ledger.check(shift, runningTotals);
            QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("step %1 (%2):\n").arg(step).arg(what) + faults.join('\n')));
        }
        // A random run could pass without ever reaching a case. These counts make it fail if
        // returns, vouchers, payments, cancellations, restores or dated sales stop occurring.
        for (const char *table : {"sale_returns", "vouchers", "payments"})
            QVERIFY2(QueryBuilder::table(table).count() > 0, table);
        QVERIFY(QueryBuilder::table("vouchers").where("status", "cancelled").count() > 0);
        QVERIFY(restores > 0 && datedSales > 0);
        // The first ten characters are the date, so this asks for at least one return made on
        // another day than its sale.
        QVERIFY(QueryBuilder::open()
                    ->select("SELECT COUNT(*) AS n FROM sale_returns r JOIN sales s ON s.id = r.sale_id WHERE "
                             "substr(r.return_date, 1, 10) <> substr(s.invoice_date, 1, 10)")
                    .first()
                    .toInt("n") > 0);
    }
};

QTEST_GUILESS_MAIN(TestSaleLedgerSteps)
#include "tst_SaleLedgerSteps.moc"
