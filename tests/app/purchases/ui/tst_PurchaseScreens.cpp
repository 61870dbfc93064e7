#include "app/contacts/ui/ContactsPages.h"
#include "app/data/QueryBuilder.h"
#include "app/i18n/Translator.h"
#include "app/operations/ShiftStore.h"
#include "app/purchases/PurchaseReturnStore.h"
#include "app/purchases/PurchaseStore.h"
#include "app/purchases/ui/PurchaseFormDialog.h"
#include "app/purchases/ui/PurchaseLinesModel.h"
#include "app/purchases/ui/PurchaseRefundDialog.h"
#include "app/purchases/ui/PurchaseReturnsPage.h"
#include "app/purchases/ui/PurchasesPage.h"
#include "app/purchases/ui/PurchasesPages.h"
#include "app/purchases/ui/QuickSupplierDialog.h"
#include "app/shell/ListStore.h"
#include "app/shell/ui/FormContactSelect.h"
#include "app/shell/ui/FormInput.h"
#include "app/shell/ui/FormNumber.h"
#include "app/shell/ui/FormSelect.h"
#include "app/shell/ui/ToastService.h"
#include "app/shell/ui/ToastWindow.h"
#include "app/shell/ui/layout/RouterView.h"
#include "support/ScreenFixture.h"
#include "support/Screenshots.h"
#include "support/WidgetTestCase.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

namespace {

qint64 addProduct(const QString &name, double cost, const QVariant &barcode = {}, const QVariant &sku = {})
{
    return QueryBuilder::table("products")
        .insert({{"name", name}, {"cost_price", cost}, {"barcode", barcode}, {"sku", sku}})
        .lastInsertId;
}

qint64 addSupplier(const QString &name, const QVariant &mobile = {}, double balance = 0)
{
    static int number = 0;
    return QueryBuilder::table("contacts")
        .insert({{"type", "supplier"}, {"name", name}, {"mobile", mobile}, {"contact_number", ++number}, {"balance", balance}})
        .lastInsertId;
}

PurchaseLine lineOf(qint64 product, double quantity, double cost, double discount = 0)
{
    PurchaseLine line;
    line.productId = product;
    line.quantity = quantity;
    line.unitCost = cost;
    line.discount = discount;
    return line;
}

struct PurchaseScreen : ScreenFixture
{
    explicit PurchaseScreen(const QString &locale) : ScreenFixture(locale)
    {
        registerContactsPages();
        registerPurchasesPages();
        signInOnboardedAdmin();
        session->settings().set("allow_payment_deferred", true);
        session->settings().load(true);
    }
    SqlRow purchase(const QList<PurchaseLine> &lines, const QVariant &supplier, double paid, const QString &status = "received",
                    double discount = 0)
    {
        PurchaseForm form;
        form.lines = lines;
        form.supplierId = supplier;
        form.status = status;
        form.paidAmount = paid;
        form.paymentMethod = paid > 0 ? "cash" : "";
        form.discount = discount;
        form.invoiceNumber = status == QLatin1String("received") ? QStringLiteral("S-1001") : QString();
        return session->store<PurchaseStore>().createOrUpdate(form);
    }
};

} // namespace

class TestPurchaseScreens : public WidgetTestCase
{
    Q_OBJECT

private slots:
    void scanToSavedPurchase()
    {
        PurchaseScreen fx("en");
        const qint64 tea = addProduct("Tea", 12, "620001");
        const qint64 supplier = addSupplier("Nile Traders");
        PurchaseFormDialog form(*fx.session);
        QCOMPARE(form.statusField()->value().toString(), QStringLiteral("received"));
        QCOMPARE(form.scanCode(" ").message, QStringLiteral("No results found"));
        QCOMPARE(form.scanCode("620001").message, QStringLiteral("Tea - 620001"));
        QCOMPARE(form.scanCode("620001").message, QStringLiteral("Tea - 620001 × 2"));
        QCOMPARE(form.lines()->rowCount(), 1); // the empty first line took it, then one line grew
        QCOMPARE(form.lines()->entry(0).line.unitCost, 12.0);
        // The paid amount follows the total until typed; deferred pays nothing.
        QCOMPARE(form.paidField()->value().toDouble(), 24.0);
        form.methodField()->setValue("deferred");
        QCOMPARE(form.paidField()->value().toDouble(), 0.0);
        QVERIFY(!form.paidField()->isEnabled());
        QVERIFY(form.dueLabel()->text().contains(QStringLiteral("24")));
        form.supplierField()->setValue(supplier);
        QVERIFY(form.balanceLabel()->text().contains(QStringLiteral("Balance")));
        QVERIFY(form.submit());
        const SqlRows saved = QueryBuilder::table("purchases").get();
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved.first().toDouble("grand_total"), 24.0);
        QVERIFY(saved.first().isNull("payment_method"));
        QCOMPARE(saved.first().text("purchase_date").size(), 19);
        QCOMPARE(QueryBuilder::table("contacts").findById(supplier).first().toDouble("balance"), 24.0);
        QCOMPARE(PurchaseStore::findItems(saved.first().value("id")).first().toInt("product_id"), tea);
    }

    void formRefusals()
    {
        PurchaseScreen fx("en");
        addProduct("Tea", 10, "620001");
        PurchaseFormDialog form(*fx.session);
        QVERIFY(!form.submit());
        QCOMPARE(fx.toasts->toasts().last()->message().detail, QStringLiteral("Add at least one item"));
        form.scanCode("620001");
        form.discountField()->setValue(11);
        QVERIFY(!form.submit());
        QCOMPARE(fx.toasts->toasts().last()->message().detail, QStringLiteral("The discount cannot exceed the subtotal"));
        QCOMPARE(QueryBuilder::table("purchases").count(), 0);
    }

    void quickSupplier()
    {
        PurchaseScreen fx("en");
        const qint64 known = addSupplier("Known", "0555 123");
        QuickSupplierDialog dialog(*fx.session);
        SqlRows chosen;
        connect(&dialog, &QuickSupplierDialog::chosen, this, [&](const SqlRow &row) { chosen << row; });
        dialog.submit(); // both empty: nothing
        QCOMPARE(chosen.size(), 0);
        QTest::keyClicks(dialog.mobileField()->lineEdit(), "0555123");
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first().toInt("id"), known);
        QuickSupplierDialog second(*fx.session);
        SqlRows made;
        connect(&second, &QuickSupplierDialog::chosen, this, [&](const SqlRow &row) { made << row; });
        second.mobileField()->setValue("0999");
        second.submit();
        QCOMPARE(fx.toasts->toasts().last()->message().summary, QStringLiteral("Name"));
        second.nameField()->setValue("Fresh Farms");
        second.submit();
        QCOMPARE(made.size(), 1);
        QCOMPARE(made.first().text("name"), QStringLiteral("Fresh Farms"));
    }

    void refundCaps()
    {
        PurchaseScreen fx("en");
        const qint64 tea = addProduct("Tea", 10, "620001", "TEA-1");
        const qint64 salt = addProduct("Salt", 2, "620002");
        const SqlRow purchase = fx.purchase({lineOf(tea, 10, 10, 20), lineOf(salt, 2, 2)}, addSupplier("Nile"), 0);
        const qint64 teaLine = PurchaseStore::findItems(purchase.value("id")).first().value("id").toLongLong();
        PurchaseReturnRequest earlier;
        earlier.purchaseId = purchase.value("id");
        earlier.items = {{teaLine, 4}};
        fx.session->store<PurchaseReturnStore>().create(earlier);

        PurchaseRefundDialog dialog(*fx.session, *PurchaseStore::findWithJoins(purchase.value("id")));
        QCOMPARE(dialog.returnable(0), 6.0);
        QCOMPARE(dialog.scan("tea-1").message, QStringLiteral("Tea - 620001 × 1"));
        dialog.setReturnQuantity(0, 8); // typed above what is left
        QCOMPARE(dialog.totals().subtotal, 6 * 10 - 20 * 6 / 10.0);
        QCOMPARE(dialog.scan("620001").message, QStringLiteral("Tea - 620001 — Maximum return quantity reached (6)"));
        QCOMPARE(dialog.scan("nothing").message, QStringLiteral("No product matches \"nothing\""));
        dialog.setSearch("zzz");
        QVERIFY(!dialog.isLineVisible(0));
        QCOMPARE(dialog.emptyText(), QStringLiteral("No results found"));
        dialog.setSearch("");
        SqlRows saved;
        connect(&dialog, &PurchaseRefundDialog::saved, this, [&](const SqlRow &row) { saved << row; });
        dialog.submit();
        QCOMPARE(saved.size(), 1);
        const SqlRow made = saved.first();
        QCOMPARE(PurchaseReturnStore::findItems(made.value("id")).first().toDouble("quantity"), 6.0);
        QCOMPARE(made.toDouble("grand_total"), 48.0);

        PurchaseRefundDialog none(*fx.session, *PurchaseStore::findWithJoins(purchase.value("id")));
        QCOMPARE(none.scan("620001").message, QStringLiteral("Tea - 620001 — Already fully returned"));
        none.submit();
        QCOMPARE(fx.toasts->toasts().last()->message().detail, QStringLiteral("Select at least one item to return"));
    }

    void screens_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("ar") << "ar";
        QTest::newRow("en") << "en";
    }
    void screens()
    {
        QFETCH(QString, locale);
        PurchaseScreen fx(locale);
        const qint64 tea = addProduct(locale == "ar" ? QString::fromUtf8("شاي أخضر") : QStringLiteral("Green tea"), 12, "620001");
        const qint64 rice = addProduct(locale == "ar" ? QString::fromUtf8("أرز بسمتي") : QStringLiteral("Basmati rice"), 40, "620002");
        const qint64 supplier = addSupplier(locale == "ar" ? QString::fromUtf8("شركة النيل") : QStringLiteral("Nile Traders"));
        const SqlRow received = fx.purchase({lineOf(tea, 10, 12, 5), lineOf(rice, 3, 40)}, supplier, 50, "received", 5);
        fx.purchase({lineOf(rice, 1, 40)}, supplier, 0, "draft");
        const qint64 line = PurchaseStore::findItems(received.value("id")).first().value("id").toLongLong();
        PurchaseReturnRequest request;
        request.purchaseId = received.value("id");
        request.items = {{line, 2}};
        fx.session->store<PurchaseReturnStore>().create(request);

        RouterView &view = fx.show(QSize(1366, 768));
        QVERIFY(fx.session->router().push(QStringLiteral("purchases.index")));
        QTRY_VERIFY(fx.page<PurchasesPage>() != nullptr);
        PurchasesPage *page = fx.page<PurchasesPage>();
        QTRY_COMPARE(page->store()->total().value_or(-1), qint64(2));
        QApplication::processEvents();
        QVERIFY(Screenshots::save(Screenshots::grab(&view), QStringLiteral("purchases-page-%1").arg(locale)));

        const SqlRow row = page->store()->data().last();
        QDialog *details = page->openDetails(row);
        details->resize(900, 700);
        QVERIFY(Screenshots::save(Screenshots::grab(details), QStringLiteral("purchases-details-%1").arg(locale)));
        details->close();

        QDialog *form = page->openForm();
        QVERIFY(form);
        auto *purchaseForm = qobject_cast<PurchaseFormDialog *>(form);
        purchaseForm->scanCode("620001");
        purchaseForm->scanCode("620002");
        purchaseForm->addRows(1);
        purchaseForm->resize(1300, 720);
        QApplication::processEvents();
        QVERIFY(Screenshots::save(Screenshots::grab(form), QStringLiteral("purchases-form-%1").arg(locale)));
        form->close();

        QDialog *edit = page->openForm(page->store()->data().first());
        edit->resize(1300, 720);
        QApplication::processEvents();
        QVERIFY(Screenshots::save(Screenshots::grab(edit), QStringLiteral("purchases-edit-%1").arg(locale)));
        edit->close();

        QDialog *refund = page->openRefund(row);
        QVERIFY(refund);
        QApplication::processEvents();
        QVERIFY(Screenshots::save(Screenshots::grab(refund), QStringLiteral("purchases-refund-%1").arg(locale)));
        refund->close();

        QVERIFY(fx.session->router().push(QStringLiteral("purchases-returns.index")));
        QTRY_VERIFY(fx.page<PurchaseReturnsPage>() != nullptr);
        PurchaseReturnsPage *returns = fx.page<PurchaseReturnsPage>();
        QTRY_COMPARE(returns->store()->total().value_or(-1), qint64(1));
        QApplication::processEvents();
        QVERIFY(Screenshots::save(Screenshots::grab(&view), QStringLiteral("purchases-returns-page-%1").arg(locale)));
        QDialog *returnDetails = returns->openDetails(returns->store()->data().first());
        returnDetails->resize(900, 640);
        QVERIFY(Screenshots::save(Screenshots::grab(returnDetails), QStringLiteral("purchases-return-details-%1").arg(locale)));
        returnDetails->close();
    }
};

QTEST_MAIN(TestPurchaseScreens)
#include "tst_PurchaseScreens.moc"
