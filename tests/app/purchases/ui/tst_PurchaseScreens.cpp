/*
 * Drives the purchase screens with real dialogs over a test shop and checks both what they show
 * and what reaches the database. A fixture signs an admin in and allows deferred payment, and
 * small helpers insert products and suppliers or store a purchase. Some tests build a dialog
 * directly on the session; others show the window, go to the purchases page and let it open the
 * dialog, which is how sizes and parents are covered. The layout tests run in Arabic and English
 * and save pictures on the way.
 */
#include "app/catalog/ui/ProductFormDialog.h"
#include "app/contacts/ui/ContactsRoutes.h"
#include "app/core/Clock.h"
#include "app/data/QueryBuilder.h"
#include "app/i18n/Translator.h"
#include "app/operations/ShiftStore.h"
#include "app/purchases/PurchaseReturnStore.h"
#include "app/purchases/PurchaseStore.h"
#include "app/purchases/ui/PurchaseFormDialog.h"
#include "app/purchases/ui/PurchaseLinePages.h"
#include "app/purchases/ui/PurchaseLinesModel.h"
#include "app/purchases/ui/PurchaseRefundDialog.h"
#include "app/purchases/ui/PurchaseReturnsPage.h"
#include "app/purchases/ui/PurchasesPage.h"
#include "app/purchases/ui/PurchasesRoutes.h"
#include "app/purchases/ui/QuickSupplierDialog.h"
#include "app/shell/ListStore.h"
#include "app/shell/ScanSession.h"
#include "app/shell/ui/BarcodeScanButton.h"
#include "app/shell/ui/FormContactSelect.h"
#include "app/shell/ui/FormInput.h"
#include "app/shell/ui/FormNumber.h"
#include "app/shell/ui/FormSelect.h"
#include "app/shell/ui/Paginator.h"
#include "app/shell/ui/QuantityStepper.h"
#include "app/shell/ui/ScanOverlay.h"
#include "app/shell/ui/ToastService.h"
#include "app/shell/ui/ToastWindow.h"
#include "app/shell/ui/layout/RouterView.h"
#include "support/ScreenFixture.h"
#include "support/Screenshots.h"
#include "support/WidgetTestCase.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTableWidget>
#include <QToolButton>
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
    // Counts on through the whole run and not per test, so two suppliers added here never share a
    // contact number.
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
    // The discount is for the whole line, not for one unit: the refund test below spreads a
    // discount of 20 over 10 units.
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
        // Deferred payment has to be allowed before a form is built, since a test picks it as the
        // method there.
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
        // A method is named only when money changes hands, so an unpaid purchase is sent with an
        // empty one. The invoice number is likewise given to received purchases only, and drafts
        // go in without it.
        form.paymentMethod = paid > 0 ? "cash" : "";
        form.discount = discount;
        form.invoiceNumber = status == QLatin1String("received") ? QStringLiteral("S-1001") : QString();
        return session->store<PurchaseStore>().createOrUpdate(form);
    }
};

// The rows of `view` wholly inside its viewport.
int wholeRows(const QTableView *view)
{
    int whole = 0;
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        if (view->isRowHidden(row))
            continue;
        // Only the vertical fit counts: the test strip is one pixel wide at the left edge, so
        // columns scrolled aside do not matter. In a viewport 190 high with rows of 40, four rows
        // count; the fifth runs from 160 to 199 and is cut off.
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        whole += view->viewport()->rect().contains(QRect(0, rect.top(), 1, rect.height())) ? 1 : 0;
    }
    return whole;
}

// `widget` wholly inside `window`, as drawn.
bool inside(const QWidget *widget, const QWidget *window)
{
    return widget->isVisible() && window->rect().contains(QRect(widget->mapTo(window, QPoint()), widget->size()));
}

QString named(const QString &locale, const char *arabic, const char *english)
{
    return locale == QLatin1String("ar") ? QString::fromUtf8(arabic) : QString::fromLatin1(english);
}

ProductFormDialog *openProductForm(const QWidget *parent)
{
    // A closed form can remain a child of its parent for a while, so hidden ones are passed over.
    // That lets callers wait for null to know that a form has gone before they open the next one.
    for (ProductFormDialog *dialog : parent->findChildren<ProductFormDialog *>())
        if (dialog->isVisible())
            return dialog;
    return nullptr;
}

} // namespace

// Test methods declare their fixture before their dialogs, so the dialogs built on the stack are
// destroyed first and do not outlast the session they refer to.
class TestPurchaseScreens : public WidgetTestCase
{
    Q_OBJECT

private slots:
    // Walks one purchase from scan to stored rows without showing a window: the tea is scanned
    // twice, the payment deferred, the supplier chosen and the form submitted. The steps build on
    // each other, so the 24 due at the end is 2 units at 12.
    void scanToSavedPurchase()
    {
        PurchaseScreen fx("en");
        const qint64 tea = addProduct("Tea", 12, "620001");
        const qint64 supplier = addSupplier("Nile Traders");
        PurchaseFormDialog form(*fx.session);
        QCOMPARE(form.statusField()->value().toString(), QStringLiteral("received"));
        QCOMPARE(form.scanCode(" ").message, QStringLiteral("No results found"));
        QCOMPARE(form.scanCode("620001").message, QStringLiteral("Tea - 620001"));
        // A second scan of the same code raises the quantity to 2 in the same line, so the message
        // gains the count and the row count stays 1.
        QCOMPARE(form.scanCode("620001").message, QStringLiteral("Tea - 620001 × 2"));
        QCOMPARE(form.lines()->rowCount(), 1); // the empty first line took it, then one line grew
        QCOMPARE(form.lines()->entry(0).line.unitCost, 12.0);
        // The paid amount follows the total until typed; deferred pays nothing.
        QCOMPARE(form.paidField()->value().toDouble(), 24.0);
        // Deferring sets the paid amount to 0 and locks its field, so the whole 24 becomes due. It
        // is also why the payment method is null in the stored row further down.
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

    // A new purchase is dated by the clock in use, its day and time read together.
    void newPurchaseTakesTheClocksDate_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("stored");
        QTest::newRow("morning") << QDateTime(QDate(2031, 5, 6), QTime(8, 0, 0)) << "2031-05-06 08:00:00";
        QTest::newRow("last second of the day")
            << QDateTime(QDate(2031, 5, 6), QTime(23, 59, 59)) << "2031-05-06 23:59:59";
    }
    void newPurchaseTakesTheClocksDate()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, stored);
        // The clock is put in place before the fixture and the form exist, so whatever they read
        // at construction is already the fixed time. `clock` is declared first and so outlives the
        // scope object that uses it.
        const FakeClock clock(now);
        const ScopedClock installed(clock);
        PurchaseScreen fx("en");
        addProduct("Tea", 12, "620001");
        PurchaseFormDialog form(*fx.session);
        form.scanCode("620001");
        QVERIFY(form.submit());
        QCOMPARE(QueryBuilder::table("purchases").get().first().text("purchase_date"), stored);
    }

    void formRefusals()
    {
        PurchaseScreen fx("en");
        addProduct("Tea", 10, "620001");
        PurchaseFormDialog form(*fx.session);
        // An empty form is refused first; a discount of 11 on one tea at 10 is refused next.
        // Neither attempt may leave a row behind, which the count at the end checks for both.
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
        // The number is stored with a space and typed without one, so the match has to ignore the
        // spacing.
        const qint64 known = addSupplier("Known", "0555 123");
        QuickSupplierDialog dialog(*fx.session);
        SqlRows chosen;
        connect(&dialog, &QuickSupplierDialog::chosen, this, [&](const SqlRow &row) { chosen << row; });
        dialog.submit(); // both empty: nothing
        QCOMPARE(chosen.size(), 0);
        // No submit is called here: typing the full number is enough to choose the supplier, and
        // it must be announced once, not again on each key.
        QTest::keyClicks(dialog.mobileField()->lineEdit(), "0555123");
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first().toInt("id"), known);
        QuickSupplierDialog second(*fx.session);
        SqlRows made;
        connect(&second, &QuickSupplierDialog::chosen, this, [&](const SqlRow &row) { made << row; });
        // A number nobody has cannot make a supplier by itself. The first submit only asks for the
        // name; after it is filled in, the second one creates the contact, and the single entry in
        // `made` shows that the first announced nothing.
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
        // Ten teas at 10 with 20 off the line, and two salts. Four teas go back in an earlier
        // return, so 6 remain and the dialog must cap there.
        const SqlRow purchase = fx.purchase({lineOf(tea, 10, 10, 20), lineOf(salt, 2, 2)}, addSupplier("Nile"), 0);
        const qint64 teaLine = PurchaseStore::findItems(purchase.value("id")).first().value("id").toLongLong();
        PurchaseReturnRequest earlier;
        earlier.purchaseId = purchase.value("id");
        earlier.items = {{teaLine, 4}};
        fx.session->store<PurchaseReturnStore>().create(earlier);

        PurchaseRefundDialog dialog(*fx.session, *PurchaseStore::findWithJoins(purchase.value("id")));
        QCOMPARE(dialog.returnable(0), 6.0);
        // The code is matched against the SKU too and without regard to case: "tea-1" finds TEA-1,
        // and the message shows the barcode.
        QCOMPARE(dialog.scan("tea-1").message, QStringLiteral("Tea - 620001 × 1"));
        dialog.setReturnQuantity(0, 8); // typed above what is left
        // The 8 is cut to 6, and the line discount is shared by quantity: 6 x 10 = 60, less 20 x 6
        // / 10 = 12, leaves 48, which the stored return must show too.
        QCOMPARE(dialog.totals().subtotal, 6 * 10 - 20 * 6 / 10.0);
        QCOMPARE(dialog.scan("620001").message, QStringLiteral("Tea - 620001 — Maximum return quantity reached (6)"));
        QCOMPARE(dialog.scan("nothing").message, QStringLiteral("No product matches \"nothing\""));
        // A search hides lines without touching their quantities: the 6 set before it are still
        // there when the dialog is submitted.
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

        // The purchase is read again after the second return. With 4 and 6 back, no tea is left,
        // so the scan is refused, and as nothing else was chosen the submit has no line to send.
        PurchaseRefundDialog none(*fx.session, *PurchaseStore::findWithJoins(purchase.value("id")));
        QCOMPARE(none.scan("620001").message, QStringLiteral("Tea - 620001 — Already fully returned"));
        none.submit();
        QCOMPARE(fx.toasts->toasts().last()->message().detail, QStringLiteral("Select at least one item to return"));
    }

    // A laptop's screen: the form as it opens from the page, with long names, shows its
    // lines whole and their names unclipped, its buttons inside the screen, and pages lines
    // past 25.
    void formOnALaptop_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("ar") << "ar";
        QTest::newRow("en") << "en";
    }
    void formOnALaptop()
    {
        QFETCH(QString, locale);
        PurchaseScreen fx(locale);
        QList<QString> codes;
        for (int i = 0; i < 6; ++i) {
            codes << QStringLiteral("62100%1").arg(i);
            addProduct(named(locale, "أرز بسمتي هندي فاخر طويل الحبة", "Premium long grain basmati rice") + QString::number(i), 40,
                       codes.last());
        }
        fx.show(QSize(1366, 768));
        QVERIFY(fx.session->router().push(QStringLiteral("purchases.index")));
        QTRY_VERIFY(fx.page<PurchasesPage>() != nullptr);
        auto *form = qobject_cast<PurchaseFormDialog *>(fx.page<PurchasesPage>()->openForm());
        QVERIFY(form);
        // `ok` is optional: only an explicit false counts as a failed scan, an unset one passes.
        for (const QString &code : codes)
            QVERIFY(form->scanCode(code).ok.value_or(true));
        QApplication::processEvents();
        QTest::qWait(20);
        QVERIFY(Screenshots::save(Screenshots::grab(form), QStringLiteral("purchases-form-laptop-%1").arg(locale)));
        // The available area leaves out task bars and docks, and the frame includes the title bar,
        // so this checks that the window can be reached as a whole.
        const QRect screen = form->screen()->availableGeometry();
        QVERIFY2(screen.contains(form->frameGeometry()), qPrintable(QStringLiteral("%1 x %2").arg(form->width()).arg(form->height())));
        for (const char *name : {"savePurchase", "addItem", "purchaseCode"})
            QVERIFY2(inside(form->findChild<QWidget *>(name), form), name);
        QTableView *lines = form->view();
        QVERIFY2(wholeRows(lines) >= 6, qPrintable(QStringLiteral("%1 whole lines").arg(wholeRows(lines))));
        const int product = form->lines()->sectionOf(PurchaseLinesModel::Product);
        for (int row = 0; row < form->lines()->rowCount(); ++row) {
            const QString text = form->lines()->index(row, product).data().toString();
            // Twelve pixels are kept on top of the text's own width, so a name that only just fits
            // still fails.
            QVERIFY2(lines->fontMetrics().horizontalAdvance(text) + 12 <= lines->columnWidth(product), qPrintable(text));
            // Each line has its own "Add Product".
            QWidget *cell = lines->indexWidget(form->lines()->index(row, form->lines()->sectionOf(PurchaseLinesModel::Remove)));
            QVERIFY(cell && cell->findChild<QToolButton *>("lineAddProduct"));
        }
        QVERIFY(!form->linePaginator()->isVisible());

        // Past 25 lines they are paged; a new line shows its page, and a page past the
        // last line goes back.
        form->addRows(19);
        // Six scanned lines and 19 blank ones make 25, the most that fit one page, so there is
        // still nothing to page through.
        QCOMPARE(form->lines()->rowCount(), 25);
        QVERIFY(!form->linePaginator()->isVisible());
        // With 29 lines the first page holds rows 0 to 24 and the second starts at row 25. Adding
        // lines moves to the page they are on, so the top row is hidden at once.
        form->addRows(4);
        QTRY_VERIFY(form->linePaginator()->isVisible());
        QCOMPARE(form->linePages()->firstShown(), 25);
        QVERIFY(lines->isRowHidden(0));
        QVERIFY(!lines->isRowHidden(29));
        form->linePaginator()->goToPage(1);
        QVERIFY(!lines->isRowHidden(0));
        QVERIFY(lines->isRowHidden(25));
        form->linePaginator()->choosePerPage(50);
        QVERIFY(!lines->isRowHidden(29));
        form->linePaginator()->choosePerPage(25);
        form->linePaginator()->goToPage(2);
        // Taking 4 of 29 lines away from the end leaves 25, so the second page, which is on show,
        // has nothing left to hold. The view must fall back to row 0 and the paginator disappear.
        for (int i = 0; i < 4; ++i)
            form->lines()->removeLine(form->lines()->rowCount() - 1);
        QCOMPARE(form->linePages()->firstShown(), 0);
        QVERIFY(!lines->isRowHidden(0));
        QVERIFY(!form->linePaginator()->isVisible());
        QApplication::processEvents();
        QVERIFY(Screenshots::save(Screenshots::grab(form), QStringLiteral("purchases-form-many-%1").arg(locale)));

        // A line's "Add Product" puts the new product into that line.
        const qint64 fresh = addProduct(named(locale, "عدس أحمر", "Red lentils"), 9);
        // Row 10 is one of the blank lines, and not the first of them, which is row 6. The product
        // landing in row 10 therefore shows that the button remembers its own line.
        const int row = 10;
        QWidget *cell = lines->indexWidget(form->lines()->index(row, form->lines()->sectionOf(PurchaseLinesModel::Remove)));
        cell->findChild<QToolButton *>("lineAddProduct")->click();
        ProductFormDialog *productForm = nullptr;
        QTRY_VERIFY((productForm = openProductForm(form)) != nullptr);
        // The signal is sent by hand with the id of a product already inserted, so the test covers
        // what the purchase form does on saving without filling in the product form.
        emit productForm->saved(fresh);
        QCOMPARE(form->lines()->entry(row).line.productId, fresh);
        productForm->close();
        form->close();
    }

    // An unknown code, typed or seen by the camera, opens the product form with that code
    // for an owner, and is not also reported as missing; the camera closes first.
    void unknownCodeOpensTheProductForm()
    {
        PurchaseScreen fx("en");
        fx.show(QSize(1366, 768));
        QVERIFY(fx.session->router().push(QStringLiteral("purchases.index")));
        QTRY_VERIFY(fx.page<PurchasesPage>() != nullptr);
        auto *form = qobject_cast<PurchaseFormDialog *>(fx.page<PurchasesPage>()->openForm());
        QVERIFY(form);
        QList<ToastMessage> shown;
        connect(fx.toasts.get(), &ToastService::shown, this, [&](const ToastMessage &m) { shown << m; });
        QTest::keyClicks(form->codeEntry(), "4400123");
        QTest::keyClick(form->codeEntry(), Qt::Key_Return);
        ProductFormDialog *productForm = nullptr;
        QTRY_VERIFY((productForm = openProductForm(form)) != nullptr);
        QCOMPARE(productForm->field("barcode")->value().toString(), QStringLiteral("4400123"));
        for (const ToastMessage &m : shown)
            QVERIFY2(m.summary != QStringLiteral("Not Found"), qPrintable(m.detail));
        productForm->close();
        // The first form must be gone before the camera part, or the next search could find it in
        // place of the new one.
        QTRY_VERIFY(!openProductForm(form));

        BarcodeScanButton *camera = form->cameraButton();
        camera->open();
        QVERIFY(camera->isOpen());
        bool cameraClosedFirst = false;
        // The code is fed to the scan session directly, so no camera picture is needed. The state
        // of the camera is read as soon as the form is seen, which is how the test tells that the
        // overlay closed no later than the form opened.
        camera->overlay()->session()->decoded("4400999", 1000);
        QTRY_VERIFY((productForm = openProductForm(form)) != nullptr);
        cameraClosedFirst = !camera->isOpen();
        QVERIFY(cameraClosedFirst);
        QCOMPARE(productForm->field("barcode")->value().toString(), QStringLiteral("4400999"));
        productForm->close();
        form->close();
    }

    // The details dialog shows every line with all its columns, and the refund's quantity
    // steppers keep their keys inside their cells in both languages.
    void detailsAndRefundFit_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("ar") << "ar";
        QTest::newRow("en") << "en";
    }
    void detailsAndRefundFit()
    {
        QFETCH(QString, locale);
        PurchaseScreen fx(locale);
        // Four lines with quantities 5, 6, 7 and 8, left unpaid; the row count and the stepper
        // count below both rest on the 4.
        QList<PurchaseLine> bought;
        for (int i = 0; i < 4; ++i)
            bought << lineOf(addProduct(named(locale, "زيت زيتون بكر ممتاز", "Extra virgin olive oil") + QString::number(i), 30,
                                        QStringLiteral("6300%1").arg(i)),
                             5 + i, 30);
        const SqlRow purchase = fx.purchase(bought, addSupplier(named(locale, "شركة النيل", "Nile Traders")), 0);
        fx.show(QSize(1366, 768));
        QVERIFY(fx.session->router().push(QStringLiteral("purchases.index")));
        QTRY_VERIFY(fx.page<PurchasesPage>() != nullptr);
        PurchasesPage *page = fx.page<PurchasesPage>();
        QDialog *details = page->openDetails(purchase);
        QApplication::processEvents();
        QTest::qWait(20);
        QVERIFY(details->screen()->availableGeometry().contains(details->frameGeometry()));
        auto *subtitle = details->findChild<QLabel *>("dialogSubtitle");
        QVERIFY(subtitle && subtitle->isVisible());
        auto *items = details->findChild<QTableWidget *>("purchaseItemsTable");
        QVERIFY(items);
        QCOMPARE(wholeRows(items), 4);
        // A one-pixel-high strip as wide as the last column: it lies in the viewport only if the
        // table shows the column without sideways scrolling. The height is left out because the
        // rows were checked before.
        const QRect lastColumn(items->horizontalHeader()->sectionViewportPosition(items->columnCount() - 1), 0,
                               items->columnWidth(items->columnCount() - 1), 1);
        QVERIFY(items->viewport()->rect().contains(lastColumn));
        // The table is in view without scrolling the dialog.
        QWidget *body = details->findChild<QWidget *>("dialogBodyScroll");
        QVERIFY(body);
        QVERIFY(QRect(QPoint(), body->size()).contains(QRect(items->mapTo(body, QPoint()), items->size())));
        QVERIFY(Screenshots::save(Screenshots::grab(details), QStringLiteral("purchases-details-laptop-%1").arg(locale)));
        details->close();

        QDialog *refund = page->openRefund(purchase);
        QVERIFY(refund);
        QApplication::processEvents();
        QTest::qWait(20);
        QVERIFY(Screenshots::save(Screenshots::grab(refund), QStringLiteral("purchases-refund-laptop-%1").arg(locale)));
        const QList<QuantityStepper *> steppers = refund->findChildren<QuantityStepper *>();
        QCOMPARE(steppers.size(), 4);
        for (QuantityStepper *stepper : steppers) {
            QWidget *cell = stepper->parentWidget();
            const QRect placed(stepper->mapTo(cell, QPoint()), stepper->size());
            // The minus and plus keys are compared in the stepper's coordinates: each must lie
            // wholly inside it and clear of the number field, on whichever side the language
            // places it.
            for (QWidget *key : {static_cast<QWidget *>(stepper->minusButton()), static_cast<QWidget *>(stepper->plusButton())}) {
                const QRect keyRect(key->mapTo(stepper, QPoint()), key->size());
                QVERIFY(stepper->rect().contains(keyRect));
                QVERIFY(!keyRect.intersects(stepper->lineEdit()->geometry()));
            }
            QVERIFY(stepper->lineEdit()->width() >= 40);
            QVERIFY(placed.isValid());
        }
        QVERIFY(Screenshots::save(Screenshots::grab(refund), QStringLiteral("purchases-refund-laptop-%1").arg(locale)));
        refund->close();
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
        // The received purchase has line and invoice discounts and is paid in part, and the draft
        // beside it has neither payment nor invoice number, so the list shows both kinds. The
        // return of 2 teas gives the returns page its one row.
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
        // The list may load after the page appears, so its total is waited for; an unset total
        // reads as -1 and cannot match by accident.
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
