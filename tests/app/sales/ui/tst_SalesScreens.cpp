/*
 * Drives the sales list, the returns list and both refund forms through their widgets, then checks
 * the database, the toasts and the print requests. SalesScreens signs an admin in and seeds the
 * shop; a test moves to a page through the router, triggers a button or menu entry, and finds the
 * dialog that opened among the application's top-level windows. Some pages and dialogs appear only
 * after the event loop has run, so those steps wait with the QTRY macros. Screenshots are saved
 * along the way, and the last test sends a return to a real print queue.
 */
#include "../../printing/HostPrinting.h"

#include "app/data/DocumentNumbers.h"
#include "app/pos/SaleRecords.h"
#include "app/pos/ui/PosRoutes.h"
#include "app/pos/ui/RecentInvoicesDialog.h"
#include "app/pos/ui/TillPage.h"
#include "app/pos/ui/TillRefundOpener.h"
#include "app/printing/PrintDispatch.h"
#include "app/sales/SaleReturnPrint.h"
#include "app/sales/SaleReturnStore.h"
#include "app/sales/ui/RefundDialog.h"
#include "app/sales/ui/RefundWithoutInvoiceDialog.h"
#include "app/sales/ui/SalesPage.h"
#include "app/sales/ui/SalesRoutes.h"
#include "app/sales/ui/SalesReturnsPage.h"
#include "app/shell/ui/DataTable.h"
#include "app/shell/ui/FormSelect.h"
#include "app/shell/ui/QuantityStepper.h"
#include "app/shell/ui/SelectPopup.h"
#include "support/ScreenFixture.h"
#include "support/Screenshots.h"
#include "support/TestPrinter.h"

#include <QAction>
#include <QLabel>
#include <QScreen>
#include <QMenu>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

namespace {

// A shop with the till and the sales pages, a customer, two products and one sale.
class SalesScreens : public ScreenFixture
{
public:
    // The pages are registered before the sign-in and before any test pushes a route. The toast
    // connection is made here too, so messages from the first action onwards are recorded.
    explicit SalesScreens(const QString &locale = QStringLiteral("en")) : ScreenFixture(locale)
    {
        registerPosPages();
        registerSalesPages();
        signInOnboardedAdmin();
        QObject::connect(toasts.get(), &ToastService::shown, toasts.get(), [this](const ToastMessage &m) { shown.append(m); });
        customer = QueryBuilder::table("contacts")
                       .insert({{"type", "customer"}, {"name", "Nour Salem"}, {"contact_number", 1}, {"balance", 40}, {"mobile", "0500000001"}})
                       .lastInsertId;
        tea = addProduct("Green tea", 12.5, "6281000000017");
        cups = addProduct("Paper cups", 4, "6281000000024");
        // The total is 2 × 12.5 + 2 × 4 = 33, of which 20 is paid. The customer's balance of 40 is
        // set by hand and is not derived from this sale.
        sale = QueryBuilder::table("sales")
                   .insert({{"invoice_number", 7}, {"customer_id", customer}, {"status", "completed"}, {"invoice_date", "2026-03-01 10:00:00"},
                            {"subtotal", 33}, {"grand_total", 33}, {"paid_amount", 20}, {"payment_method", "cash"}})
                   .lastInsertId;
        // Tea is inserted before cups, and the tests rely on that order: row 0 of the refund form
        // is tea and row 1 is cups.
        for (const auto &[product, quantity, price] : {std::tuple{tea, 2.0, 12.5}, std::tuple{cups, 2.0, 4.0}})
            QueryBuilder::table("sale_items")
                .insert({{"sale_id", sale}, {"product_id", product}, {"quantity", quantity}, {"unit_price", price}, {"unit_cost", price / 2},
                         {"line_total", quantity * price}});
        // A cancelled sale with a later date, so it stands above invoice 7 in lists that show the
        // newest first. It has no lines and cannot be refunded.
        QueryBuilder::table("sales").insert({{"invoice_number", 8}, {"status", "cancelled"}, {"grand_total", 9}, {"invoice_date", "2026-03-02 11:00:00"}});
    }

    static qint64 addProduct(const QString &name, double price, const QString &barcode)
    {
        // The product keeps stock and has 20 pieces in at half its price, so it has both a
        // quantity and a cost. The barcode is what the tests pass to scan().
        const qint64 id = QueryBuilder::table("products")
                              .insert({{"name", name}, {"product_type", "single"}, {"sale_price", price}, {"allow_stock", 1},
                                       {"barcode", barcode}, {"is_active", 1}})
                              .lastInsertId;
        QueryBuilder::table("stock_movements")
            .insert({{"branch_id", 1}, {"product_id", id}, {"type", "in"}, {"quantity", 20}, {"unit_cost", price / 2}, {"occurred_at", "2026-01-01 08:00:00"}});
        return id;
    }

    bool toasted(const QString &summary) const
    {
        // Looks for the exact summary among all toasts since the fixture was built, so a message
        // from an earlier step counts as well.
        for (const ToastMessage &m : shown)
            if (m.summary == summary)
                return true;
        return false;
    }

    // The sales list on a laptop's screen; none when the route gave no list.
    SalesPage *openSalesList()
    {
        // The window is sized before the route is pushed, so the page is laid out for that screen;
        // the events are then run before the page is asked for.
        show(QSize(1366, 768));
        if (!session->router().push(QStringLiteral("sales.index")))
            return nullptr;
        QApplication::processEvents();
        return page<SalesPage>();
    }

    template <class Dialog>
    static Dialog *openDialog()
    {
        // Takes the first visible window of the wanted type. The visibility check matters when a
        // form is opened twice in one test: the one already closed may still exist and must not be
        // found.
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<Dialog *>(widget); dialog && dialog->isVisible())
                return dialog;
        return nullptr;
    }

    // Ids of the seeded rows, filled by the constructor.
    qint64 customer = 0;
    qint64 tea = 0;
    qint64 cups = 0;
    qint64 sale = 0;
    QList<ToastMessage> shown;
};

} // namespace

// Each test builds its own SalesScreens, so data, toasts and settings do not carry over between
// tests through this class.
class TestSalesScreens : public QObject
{
    Q_OBJECT

private slots:
    // The till's latest invoices open the sale's refund; a scan takes one of a line, and the
    // saved return follows the invoice options' print mode ("stop": nothing printed).
    void refundFromTheTillsLatestInvoices()
    {
        SalesScreens f;
        f.session->settings().set("invoice_options", QJsonObject{{"print_mode", "stop"}});
        // The till opens the refund form through this opener, which has to be in place once the
        // fixture has registered its pages.
        QVERIFY(TillRefundOpener::installed());
        int printed = 0;
        // Counts requests for the print dialog; with the "stop" mode it must still be 0 after the
        // save.
        QObject::connect(&f.session->store<PrintDispatch>(), &PrintDispatch::dialogRequested, [&printed] { ++printed; });
        f.show(QSize(1366, 768));
        QVERIFY(f.session->router().push(QStringLiteral("pos.modern")));
        auto *till = f.page<TillPage>();
        QVERIFY(till);
        // The till page is the parent and deletes the dialog, so the test does not.
        auto *invoices = new RecentInvoicesDialog(*f.session, till);
        invoices->show();
        const QList<QPushButton *> buttons = invoices->refundButtons();
        QCOMPARE(buttons.size(), 2);
        QVERIFY(!buttons.at(0)->isEnabled()); // the cancelled sale
        buttons.at(1)->click();
        auto *refund = SalesScreens::openDialog<RefundDialog>();
        QVERIFY(refund);
        QVERIFY(refund->findChild<QLabel *>("refundSaleLine")->text().contains(numbering::formatInvoiceNumber(7) + " — Nour Salem"));
        QCOMPARE(refund->lineCount(), 2);
        // Column 2 holds the quantity sold and column 3, read after the reopening, the quantity
        // already returned.
        QCOMPARE(refund->table()->item(0, 2)->text(), QString("2"));
        // scan() answers with a message for the cashier and raises the line's stepper by one; the
        // refund total follows, 1 × 12.5.
        QCOMPARE(refund->scan("6281000000017"), QString("Green tea - 6281000000017 × 1"));
        QCOMPARE(refund->stepper(0)->value(), 1.0);
        QCOMPARE(refund->refundTotal(), 12.5);
        // Searching only hides rows. The tea line is hidden but keeps its quantity, and the save
        // below still refunds its 12.5.
        refund->searchField()->setText("cups");
        QVERIFY(refund->table()->isRowHidden(0));
        QVERIFY(!refund->table()->isRowHidden(1));
        QVERIFY(Screenshots::save(Screenshots::grab(refund), "sales-refund-dialog-en"));
        refund->saveButton()->click();
        QVERIFY(f.toasted("Success Proccess"));
        // A successful save closes the form; the return takes its sale and its customer from the
        // invoice.
        QVERIFY(!refund->isVisible());
        const SqlRows returns = QueryBuilder::table("sale_returns").get();
        QCOMPARE(returns.size(), 1);
        QCOMPARE(returns.first().toDouble("grand_total"), 12.5);
        QCOMPARE(returns.first().toInt("sale_id"), f.sale);
        QCOMPARE(returns.first().toInt("customer_id"), f.customer);
        QCOMPARE(printed, 0);

        // Opened again (the list was read again after the refund), the returned unit shows
        // and the rest is all that may go back.
        QCOMPARE(invoices->refundButtons().size(), 2);
        // The buttons are asked for again, because the list was reloaded and the earlier pointers
        // may belong to rows that are gone.
        invoices->refundButtons().at(1)->click();
        refund = SalesScreens::openDialog<RefundDialog>();
        QVERIFY(refund);
        QCOMPARE(refund->table()->item(0, 3)->text(), QString("1"));
        QCOMPARE(refund->scan("6281000000017"), QString("Green tea - 6281000000017 × 1"));
        // Two were sold and one is returned, so the first scan takes the last one and the second
        // is refused with the limit in brackets. An unknown code gets a message of its own.
        QCOMPARE(refund->scan("6281000000017"),
                 QString("Green tea - 6281000000017 — Maximum return quantity reached (1)"));
        QCOMPARE(refund->scan("nothing"), QString("No product matches \"nothing\""));
        refund->reject();
    }

    // Both return forms, opened from their pages on a laptop's screen: each product line is
    // one compact row, so that several lines are in view at once, whole, without scrolling.
    void returnFormsShowSeveralLines_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("againstSale");
        // Arabic and English, each with both forms: four rows. The names take in the locale, so a
        // failure tells which layout was too tall.
        for (const char *locale : {"ar", "en"}) {
            QTest::addRow("%s without invoice", locale) << QString(locale) << false;
            QTest::addRow("%s against a sale", locale) << QString(locale) << true;
        }
    }
    void returnFormsShowSeveralLines()
    {
        QFETCH(QString, locale);
        QFETCH(bool, againstSale);
        SalesScreens f(locale);
        // Five lines: the sale's two and three more of other products.
        QStringList codes{"6281000000017", "6281000000024"};
        for (const auto &[name, code] : {std::pair{"Olive oil 1 L", "6281000000031"}, std::pair{"Basmati rice 5 kg", "6281000000048"},
                                         std::pair{"Dish soap", "6281000000055"}}) {
            // Each product is also added to the sale, so the same five codes work in both forms.
            const qint64 product = SalesScreens::addProduct(name, 9, code);
            codes << code;
            QueryBuilder::table("sale_items").insert({{"sale_id", f.sale}, {"product_id", product}, {"quantity", 1.0}, {"unit_price", 9.0},
                                                      {"unit_cost", 4.5}, {"line_total", 9.0}});
        }
        f.show(QSize(1366, 768));
        QDialog *form = nullptr;
        QWidget *linesArea = nullptr;
        QList<QWidget *> lines;
        if (againstSale) {
            QVERIFY(f.session->router().push(QStringLiteral("sales.index")));
            auto *sales = f.page<SalesPage>();
            QVERIFY(sales);
            QTRY_COMPARE(sales->store()->data().size(), 2);
            int row = 0;
            // The row is looked up by sale id, so this test does not depend on the order of the
            // list.
            while (sales->store()->data().at(row).toInt("id") != f.sale)
                ++row;
            QMenu *menu = sales->table()->actionMenu(row);
            menu->findChild<QAction *>("refund")->trigger();
            // The menu was made for this test's use, so it is deleted here once its action has
            // been triggered.
            delete menu;
            RefundDialog *refund = nullptr;
            // The assignment sits inside the macro so that the search is repeated until the dialog
            // is visible.
            QTRY_VERIFY((refund = SalesScreens::openDialog<RefundDialog>()));
            QCOMPARE(refund->lineCount(), 5);
            // Scanning puts a quantity on each line, so the rows are measured as they look when in
            // use.
            for (const QString &code : codes)
                refund->scan(code);
            form = refund;
            linesArea = refund->table()->viewport();
            // Table rows are not widgets, so each line's stepper stands for its row when the
            // visible lines are counted.
            for (int i = 0; i < refund->lineCount(); ++i)
                lines << refund->stepper(i);
        } else {
            QVERIFY(f.session->router().push(QStringLiteral("sales-returns.index")));
            auto *returns = f.page<SalesReturnsPage>();
            QVERIFY(returns);
            returns->findChild<QPushButton *>("returnWithoutInvoice")->click();
            RefundWithoutInvoiceDialog *loose = nullptr;
            QTRY_VERIFY((loose = SalesScreens::openDialog<RefundWithoutInvoiceDialog>()));
            // In this form an empty answer from scan() means success, unlike the refund against a
            // sale, which also describes what it took.
            for (const QString &code : codes)
                QVERIFY(loose->scan(code).isEmpty());
            // Five codes give exactly five lines: the blank line the form starts with is used by
            // the first scan.
            QCOMPARE(loose->lines().size(), 5);
            form = loose;
            QTRY_COMPARE(loose->findChildren<QWidget *>("refundLine").size(), 5);
            // Line widgets that are hidden inside the form are left out, so that only lines a user
            // could see are measured.
            for (QWidget *line : loose->findChildren<QWidget *>("refundLine"))
                if (line->isVisibleTo(loose))
                    lines << line;
            QCOMPARE(lines.size(), 5);
            linesArea = lines.first()->parentWidget()->parentWidget(); // the scroll area's viewport
        }
        // Pending layout work has to run first, or the positions measured below would be out of
        // date.
        QApplication::processEvents();
        QVERIFY(Screenshots::save(Screenshots::grab(form), QStringLiteral("sales-return-lines-%1-%2").arg(againstSale ? "sale" : "loose", locale)));
        // The whole window, frame included, must fit the part of the screen left free for
        // applications.
        QVERIFY(form->screen()->availableGeometry().contains(form->frameGeometry()));
        // At least four lines whole in the lines' area, as the form first shows them.
        int whole = 0;
        for (QWidget *line : lines) {
            // Moves the line's rectangle into the coordinates of the lines' area. contains() is
            // true only when all of it lies inside, so a line cut off at the edge does not count.
            const QRect placed(line->mapTo(linesArea, QPoint()), line->size());
            if (linesArea->rect().contains(placed))
                ++whole;
        }
        QVERIFY2(whole >= 4, qPrintable(QStringLiteral("%1 of 5 lines in view, %2 px a line, %3 px for the lines")
                                            .arg(whole)
                                            .arg(lines.first()->height())
                                            .arg(linesArea->height())));
        form->close();
    }

    void refundNeedsAMethodAndALine()
    {
        SalesScreens f;
        RefundDialog dialog(*f.session, SaleRecords::findWithJoins(f.sale).first());
        // The form itself catches a missing method: the field is marked invalid and nothing is
        // saved.
        dialog.methodField()->setValue(QVariant());
        dialog.save();
        QVERIFY(dialog.methodField()->isInvalid());
        dialog.methodField()->setValue("cash");
        // The method is now valid but no quantity was chosen. This time the refusal arrives as a
        // toast, and still no return is written.
        dialog.save();
        QVERIFY(f.toasted("Rejected Proccess"));
        QCOMPARE(QueryBuilder::table("sale_returns").count(), qint64(0));
    }

    void withoutInvoice()
    {
        SalesScreens f;
        RefundWithoutInvoiceDialog dialog(*f.session);
        // The form opens with one blank line. The first scan fills it, and a second scan of the
        // same code raises its quantity instead of adding a line.
        QCOMPARE(dialog.lines().size(), 1);
        QVERIFY(dialog.scan("6281000000024").isEmpty());
        QVERIFY(dialog.scan("6281000000024").isEmpty());
        QCOMPARE(dialog.lines().size(), 1);
        QCOMPARE(dialog.lines().first().quantity, 2.0);
        QCOMPARE(dialog.scan("missing"), QString("No product matches \"missing\""));
        // 2 × 4 = 8, less 1.234 gives 6.766, which the form shows as 6.77; the saved return must
        // carry the same figure.
        dialog.setDiscount(0, 1.234);
        QCOMPARE(dialog.refundTotal(), 6.77);
        // Deferring needs a customer whose balance can take the refund, so the save stops at the
        // method field. Paying in cash works without one.
        dialog.methodField()->setValue("deferred");
        dialog.save();
        QCOMPARE(dialog.methodField()->errorMessage(), QString("Select a customer to defer the payment"));
        QCOMPARE(QueryBuilder::table("sale_returns").count(), qint64(0));
        dialog.methodField()->setValue("cash");
        dialog.save();
        const SqlRows returns = QueryBuilder::table("sale_returns").get();
        QCOMPARE(returns.size(), 1);
        QVERIFY(returns.first().isNull("sale_id"));
        QCOMPARE(returns.first().toDouble("grand_total"), 6.77);
    }

    // A return without invoice: the pack picked from the line's "Unit" list takes the pack's
    // factor and price, as the cashier sees them in the line.
    void withoutInvoiceUnitPickedFromTheList()
    {
        SalesScreens f;
        // The unit is added before the form is built, so that the scan finds a product with two
        // units: the single piece at 4 and the pack of 6 at 20.
        QueryBuilder::table("product_units").insert({{"product_id", f.cups}, {"factor", 6}, {"sale_price", 20}});
        RefundWithoutInvoiceDialog dialog(*f.session);
        dialog.show();
        QVERIFY(dialog.scan("6281000000024").isEmpty());
        QCOMPARE(dialog.lines().first().unitPrice, 4.0);
        FormSelect *unit = nullptr;
        // The unit list is recognised by its two options, the piece and the pack; no other list in
        // the form may have exactly two, or the wrong one could be picked.
        for (FormSelect *select : dialog.findChildren<FormSelect *>())
            if (select->shownOptions().size() == 2)
                unit = select;
        QVERIFY(unit);
        unit->showPopup();
        QListWidget *list = unit->popup()->list();
        QTRY_VERIFY(unit->popup()->isVisible());
        QCOMPARE(list->count(), 2);
        // The click goes to the viewport because that is the widget of an item view that receives
        // mouse events; item 1 is the pack.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        // The choice reaches the line through events, so the test waits for it. The price then
        // changes from 4 to 20, and the total is 1 × 20.
        QTRY_COMPARE(dialog.lines().first().unitIndex, 1);
        QCOMPARE(dialog.lines().first().unitPrice, 20.0);
        QCOMPARE(dialog.refundTotal(), 20.0);
    }

    // QtTest pairs these rows with pagesFromTheMenu() by name, so it does not matter that another
    // test stands between them.
    void pagesFromTheMenu_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("ar") << "ar";
        QTest::newRow("en") << "en";
    }
    // "Print Invoice" of the sales list reads the sale as its receipt: a clerk who holds the
    // list's right alone reprints it.
    void clerkReprintsFromTheSalesList()
    {
        SalesScreens f;
        // The admin has to leave first, so that the reprint runs with the clerk's single right and
        // not with the admin's.
        f.session->auth().logout();
        f.addUser("clerk", "secret1", false, f.addRole("Sales clerk", {"sales.list"}));
        f.session->auth().login("clerk", "secret1");
        QVERIFY(f.session->auth().isLoggedIn());
        SalesPage *sales = f.openSalesList();
        QVERIFY(sales);
        QTRY_COMPARE(sales->store()->data().size(), 2);
        // The spy is attached before printing, as it records only signals sent after it was made.
        QSignalSpy preview(&f.session->store<PrintDispatch>(), &PrintDispatch::dialogRequested);
        // The offscreen platform has no screen for the print dialog itself.
        QTest::ignoreMessage(QtWarningMsg, "print dialog unavailable: no screen to show it on");
        sales->printInvoice(sales->store()->data().at(1)); // newest first: invoice 7 is the second row
        QTRY_COMPARE(preview.size(), 1);
        // The first argument of the signal holds the receipt's content, so finding the product
        // name proves that the sale's lines were read for this clerk.
        QVERIFY(preview.first().first().toString().contains("Green tea"));
        QVERIFY(!f.toasted("Rejected Proccess"));
    }

    void pagesFromTheMenu()
    {
        QFETCH(QString, locale);
        SalesScreens f(locale);
        f.session->settings().set("allow_marketers", true);
        // One tea of the sale is returned through the store, so that the returns list has exactly
        // one row to show.
        SaleReturnInput input;
        input.saleId = f.sale;
        input.paymentMethod = QStringLiteral("cash");
        SaleReturnItemInput item;
        item.saleItemId = QueryBuilder::table("sale_items").where("sale_id", f.sale).get().first().value("id");
        item.quantity = 1;
        input.items = {item};
        f.session->store<SaleReturnStore>().create(input);

        SalesPage *sales = f.openSalesList();
        QVERIFY(sales);
        QTRY_COMPARE(sales->store()->data().size(), 2);
        QVERIFY(Screenshots::save(Screenshots::grab(f.view.get()), "sales-list-" + locale));
        QMenu *menu = sales->table()->actionMenu(1);
        QVERIFY(menu);
        QStringList entries;
        // Collects the entries as the user sees them: hidden ones and separators are skipped and
        // disabled ones are marked "(off)".
        for (QAction *action : menu->actions())
            if (action->isVisible() && !action->isSeparator())
                entries << action->text() + (action->isEnabled() ? "" : " (off)");
        // The wording is compared in English only; the Arabic run checks that the pages open and
        // saves their pictures.
        if (locale == "en")
            QCOMPARE(entries, (QStringList{"Show Record", "Print Invoice", "Refund", "Manage Payments", "Pay Commission (off)"}));
        QDialog *details = sales->openDetails(sales->store()->data().at(1));
        details->resize(900, 700);
        QVERIFY(Screenshots::save(Screenshots::grab(details), "sales-invoice-details-" + locale));
        details->close();

        QVERIFY(f.session->router().push(QStringLiteral("sales-returns.index")));
        QApplication::processEvents();
        auto *returns = f.page<SalesReturnsPage>();
        QVERIFY(returns);
        QTRY_COMPARE(returns->store()->data().size(), 1);
        QVERIFY(Screenshots::save(Screenshots::grab(f.view.get()), "sales-returns-list-" + locale));
        QDialog *shown = returns->openDetails(returns->store()->data().first());
        shown->resize(900, 700);
        QVERIFY(Screenshots::save(Screenshots::grab(shown), "sales-return-details-" + locale));
        shown->close();

        // Both forms live on the stack although the view is their parent. They are declared after
        // the fixture and so are destroyed before it, which takes them off the view before the
        // view is deleted.
        RefundWithoutInvoiceDialog loose(*f.session, f.view.get());
        loose.scan("6281000000017");
        loose.resize(1100, 640);
        loose.show();
        QVERIFY(Screenshots::save(Screenshots::grab(&loose), "sales-return-without-invoice-" + locale));
        RefundDialog refund(*f.session, SaleRecords::findWithJoins(f.sale).first(), f.view.get());
        refund.scan("6281000000024");
        refund.resize(960, 640);
        refund.show();
        QVERIFY(Screenshots::save(Screenshots::grab(&refund), "sales-refund-" + locale));
    }

    // A deferred return printed silently on the 80 mm design: its number and the balance
    // before it (the balance now plus what the return took off).
    void printedReturnOnTheQueue()
    {
        // A missing queue fails the test instead of skipping it, so a run without the printer
        // cannot pass unnoticed.
        if (!TestPrinter::available())
            QFAIL("the CUPS test queue is missing: run scripts/print-queue.sh");
        HostPrinting host;
        SalesScreens f;
        SettingStore &settings = f.session->settings();
        // These settings have to be in place before the print: they choose the silent mode, the
        // queue and design, and the totals that appear on the paper.
        settings.set("allow_payment_deferred", true);
        settings.set("invoice_design", "thermal_80");
        settings.set("invoice_options", QJsonObject{{"print_mode", "silent"},
                                                    {"printer_name", TestPrinter::queue()},
                                                    {"totals", QJsonObject{{"total", true}, {"previous_balance", true}}}});
        QueryBuilder::table("contacts").where("id", f.customer).update({{"balance", 60}});
        SaleReturnInput input;
        // With a customer, no sale and no payment method the return is deferred: 2.5 × 4 = 10
        // comes off the balance of 60, which leaves 50.
        input.customerId = f.customer;
        SaleReturnItemInput item;
        item.productId = f.cups;
        item.quantity = 2.5;
        item.unitPrice = 4;
        input.items = {item};
        const SqlRow created = f.session->store<SaleReturnStore>().create(input);
        QCOMPARE(created.toDouble("customer_balance"), 50.0);
        // The last job id is noted before printing, so that only jobs sent after it are collected.
        const int before = TestPrinter::lastJobId();
        SaleReturnPrint::print(*f.session, created, "Sales Return");
        const QStringList jobs = TestPrinter::jobFilesAfter(before, 1, 20000);
        QCOMPARE(jobs.size(), 1);
        const QString text = TestPrinter::text(jobs.first());
        QVERIFY2(text.contains(numbering::formatSaleReturnNumber(1)), qPrintable(text));
        QVERIFY2(text.contains("Previous Balance"), qPrintable(text));
        // The paper shows 50 + 10 = 60.00, the balance before the return, although the stored
        // balance is already 50.
        QVERIFY2(text.contains("60.00"), qPrintable(text));
        QVERIFY2(text.contains("Sales Return"), qPrintable(text));
        QVERIFY(!TestPrinter::pageSizesPt(jobs.first()).isEmpty());
    }
};

// These tests create widgets, so this main builds a full QApplication.
QTEST_MAIN(TestSalesScreens)
#include "tst_SalesScreens.moc"
