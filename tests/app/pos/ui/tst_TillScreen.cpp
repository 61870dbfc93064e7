#include "TillScreenFixture.h"
#include "../../printing/HostPrinting.h"

#include "app/operations/ShiftStore.h"
#include "app/pos/TillLayoutPrefs.h"
#include "app/pos/TillProductStore.h"
#include "app/catalog/ui/ProductFormDialog.h"
#include "app/pos/ui/CartBody.h"
#include "app/pos/ui/CartFooter.h"
#include "app/pos/ui/CartLineRow.h"
#include "app/pos/ui/CartListOverlap.h"
#include "app/pos/ui/CartResizeHandle.h"
#include "app/pos/ui/FloatingPayButton.h"
#include "app/pos/ui/ModernVariantPicker.h"
#include "app/pos/ui/ProductGrid.h"
#include "app/pos/ui/ProductTileModel.h"
#include "app/shell/Formatting.h"
#include "app/shell/LocalStorage.h"
#include "app/shell/ui/BarcodeScanButton.h"
#include "app/shell/ui/FormField.h"
#include "app/shell/ui/ScanOverlay.h"
#include "app/shell/ui/layout/DashboardLayout.h"
#include "app/shell/ui/theme/ThemeManager.h"
#include "support/Screenshots.h"
#include "support/TestPrinter.h"
#include "support/WidgetTestCase.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace {

constexpr QSize kPhone(420, 860);

// A drag of the cart list's grip by `dy` pixels, as the pointer does it.
void dragHandle(CartResizeHandle *handle, int dy)
{
    const QPoint from = handle->mapToGlobal(handle->rect().center());
    const auto send = [handle](QEvent::Type type, const QPoint &global, Qt::MouseButtons buttons) {
        QMouseEvent event(type, handle->mapFromGlobal(global), handle->mapFromGlobal(global), global, Qt::LeftButton, buttons, {});
        QApplication::sendEvent(handle, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, from + QPoint(0, dy / 2), Qt::LeftButton);
    send(QEvent::MouseMove, from + QPoint(0, dy), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, from + QPoint(0, dy), Qt::NoButton);
}

} // namespace

// The till on a real database file: a whole sale typed as a scanner types it, the grid's
// rules and the renders a cashier sees.
class TillScreenTest : public WidgetTestCase
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!TestPrinter::available())
            QFAIL("the CUPS test queue is missing: run scripts/print-queue.sh");
    }

    void wholeSaleFromScannerToReceipt()
    {
        HostPrinting host;
        TillScreenFixture f;
        SettingStore &settings = f.session->settings();
        settings.set("allow_shift", true);
        settings.set("invoice_options", QJsonObject{{"print_mode", "silent"}, {"printer_name", TestPrinter::queue()}});
        const qint64 tea = f.addProduct("Green tea", 12.5, "6281000000017", 8);
        ShiftStore &shifts = f.session->store<ShiftStore>();
        // The prompt the gate raises is answered by opening a shift with no float.
        QObject::connect(&shifts, &ShiftStore::promptVisibleChanged, &shifts, [&shifts](bool visible) {
            if (visible)
                QTimer::singleShot(0, &shifts, [&shifts] { shifts.start(0); });
        });
        TillPage *till = f.openTill();
        QVERIFY(till);
        QTRY_VERIFY(shifts.active().has_value());

        // The wedge types into whatever has the focus, all keys within a few milliseconds.
        till->searchField()->setFocus();
        QTest::keyClicks(till->searchField(), "6281000000017");
        QTest::keyClick(till->searchField(), Qt::Key_Return);
        QCOMPARE(till->till().cart().lines().size(), 1);
        QCOMPARE(till->till().cart().lines().first().productId, tea);
        QVERIFY(till->searchField()->text().isEmpty()); // the code went to the cart, not the search
        QCOMPARE(till->cartRows().size(), 1);
        QCOMPARE(till->footer()->paidField()->value(), 12.5);

        const int before = TestPrinter::lastJobId();
        QPushButton *cash = till->footer()->payButton("cash");
        QVERIFY(cash && cash->isEnabled());
        cash->click();
        QTRY_VERIFY(till->till().cart().isEmpty());
        QVERIFY(f.toasted("Success Proccess"));

        const SqlRows sales = QueryBuilder::table("sales").get();
        QCOMPARE(sales.size(), 1);
        QCOMPARE(sales.first().toDouble("grand_total"), 12.5);
        QCOMPARE(sales.first().text("payment_method"), QString("cash"));
        QCOMPARE(QueryBuilder::table("sale_items").where("sale_id", sales.first().value("id")).count(), qint64(1));
        const SqlRows out = QueryBuilder::table("stock_movements").where("type", "out").get();
        QCOMPARE(out.size(), 1);
        QCOMPARE(out.first().toDouble("quantity"), 1.0);
        const SqlRow shift = *shifts.loadActiveShift();
        QCOMPARE(shift.toDouble("total_sales"), 12.5);
        QCOMPARE(shift.toDouble("cash_sales_total"), 12.5);
        // The grid shows the stock after the sale.
        QCOMPARE(f.session->store<TillProductStore>().product(tea)->stockQuantity, 7.0);

        // The receipt is started from the event loop after checkout returned.
        QTRY_VERIFY_WITH_TIMEOUT(TestPrinter::lastJobId() > before, 20000);
        const QStringList jobs = TestPrinter::jobFilesAfter(before, 1, 20000);
        QCOMPARE(jobs.size(), 1);
        QVERIFY(TestPrinter::text(jobs.first()).contains("Green tea"));
        QTest::qWait(300);
        QCOMPARE(TestPrinter::jobFilesAfter(before, 2, 500).size(), 1); // one receipt, no more
    }

    void gridColumnsFromStoredText_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("columns");
        QTest::newRow("7 is clamped") << "7" << 4;
        QTest::newRow("text gives the default") << "abc" << 2;
        QTest::newRow("1 is raised") << "1" << 2;
        QTest::newRow("3 stays") << "3" << 3;
    }

    void gridColumnsFromStoredText()
    {
        QFETCH(QString, stored);
        QFETCH(int, columns);
        TillScreenFixture f;
        LocalStorage::shared().setItem(TillLayoutPrefs::GRID_COLS, stored);
        TillPage *till = f.openTill();
        QVERIFY(till);
        QCOMPARE(till->grid()->columns(), columns);
    }

    void gridPagesInSixtyAtATime()
    {
        TillScreenFixture f;
        QList<SqlRecord> rows;
        for (int i = 0; i < 130; ++i)
            rows.append({{"name", QString("Item %1").arg(i, 3, 10, QChar('0'))}, {"sale_price", 1}, {"allow_stock", 0}, {"is_active", 1}});
        QueryBuilder::table("products").pulckInsert(rows);
        f.addProduct("Zz other", 2, {}, -1);
        TillPage *till = f.openTill();
        QVERIFY(till);
        f.session->store<TillProductStore>().setSearch("item");
        ProductGrid *grid = till->grid();
        QCOMPARE(f.session->store<TillProductStore>().filtered().size(), 130);
        QTRY_COMPARE(grid->tiles()->rowCount(), 60);
        QScrollBar *bar = grid->verticalScrollBar();
        bar->setValue(bar->maximum());
        QTRY_COMPARE(grid->tiles()->rowCount(), 120);
        bar->setValue(bar->maximum());
        QTRY_COMPARE(grid->tiles()->rowCount(), 130);
        // A new search goes back to the first page.
        f.session->store<TillProductStore>().setSearch("item 0"); // 100 matches
        QCOMPARE(grid->tiles()->rowCount(), 60);
        QCOMPARE(grid->verticalScrollBar()->value(), 0);
    }

    void outOfStockIsHiddenButAnsweredOnScan()
    {
        TillScreenFixture f;
        f.addProduct("Sold out soap", 4, "1112223334445", 0);
        f.addProduct("Shampoo", 9, "1112223334446", 3);
        const qint64 shirt = f.addProduct("Shirt", 0, {}, -1, "SHIRT", "variation");
        f.addProduct("Shirt - Red", 30, {}, 2, "SHIRT-RED-L", "single", shirt);
        TillPage *till = f.openTill();
        QVERIFY(till);
        TillProductStore &store = f.session->store<TillProductStore>();
        QStringList names;
        for (int index : store.filtered())
            names.append(store.products().at(index).name);
        QCOMPARE(names, QStringList({"Shampoo", "Shirt"}));

        QTest::keyClicks(till->searchField(), "1112223334445");
        QTest::keyClick(till->searchField(), Qt::Key_Return);
        QVERIFY(till->till().cart().isEmpty());
        QVERIFY(f.toasted("Out of stock"));

        // A variant's SKU finds its parent's tile.
        store.setSearch("shirt-red");
        QCOMPARE(store.filtered().size(), 1);
        QCOMPARE(store.products().at(store.filtered().first()).id, shirt);
    }

    void typedPaidAmountStaysUntilTheCartEmpties()
    {
        TillScreenFixture f;
        const qint64 pen = f.addProduct("Pen", 5, "900000001", 20);
        TillPage *till = f.openTill();
        QVERIFY(till);
        TillSession &session = till->till();
        QVERIFY(session.addProduct(pen));
        QCOMPARE(session.cart().pos().paidAmount.toDouble(), 5.0);
        till->footer()->paidField()->setValue(50);
        QVERIFY(session.addProduct(pen));
        QCOMPARE(session.cart().pos().paidAmount.toDouble(), 50.0);
        session.clearCart();
        QVERIFY(session.addProduct(pen));
        QCOMPARE(session.cart().pos().paidAmount.toDouble(), 5.0);
        // Switching the discount kind sets the discount to 0.
        session.setDiscount(2);
        session.setDiscountType("percent");
        QCOMPARE(session.cart().pos().discount.toDouble(), 0.0);
    }

    void cartListOverlapBounds_data()
    {
        QTest::addColumn<int>("body");
        QTest::addColumn<int>("footer");
        QTest::addColumn<int>("wanted");
        QTest::addColumn<int>("listHeight");
        QTest::newRow("no overlap ends at the footer") << 600 << 400 << 0 << 200;
        QTest::newRow("inside the footer") << 600 << 400 << 150 << 350;
        QTest::newRow("the footer's last 24 px stay") << 600 << 400 << 9999 << 576;
        QTest::newRow("negative is none") << 600 << 400 << -30 << 200;
        QTest::newRow("a tall footer leaves the list 80 px") << 300 << 280 << 0 << 80;
        QTest::newRow("no room to drag") << 100 << 120 << 50 << 80;
    }

    void cartListOverlapBounds()
    {
        QFETCH(int, body);
        QFETCH(int, footer);
        QFETCH(int, wanted);
        QFETCH(int, listHeight);
        QCOMPARE(CartListOverlap(body, footer).listHeight(wanted), listHeight);
    }

    void cartListDragsOverTheFooter()
    {
        TillScreenFixture f;
        LocalStorage &storage = LocalStorage::shared();
        storage.setItem(TillLayoutPrefs::CART_LIST_OVERLAP, "40");
        QList<qint64> lines;
        for (int i = 0; i < 8; ++i)
            lines.append(f.addProduct(QString("Line %1").arg(i), 4 + i, {}, -1));
        TillPage *till = f.openTill();
        QVERIFY(till);
        QApplication::processEvents();
        CartBody *body = till->cartBody();
        QCOMPARE(body->mode(), CartBody::Mode::Overlay);
        QVERIFY(body->handle()->isVisible());
        const CartListOverlap bounds(body->height(), till->footer()->height());
        QVERIFY(bounds.maxOverlap() > 100); // the test's drags fit in
        QCOMPARE(body->list()->height(), bounds.base() + 40);
        QCOMPARE(till->footer()->geometry().bottom(), body->rect().bottom()); // the footer keeps its place

        dragHandle(body->handle(), 30);
        QCOMPARE(body->list()->height(), bounds.base() + 70);
        for (qint64 id : lines)
            QVERIFY(till->till().addProduct(id));
        QTRY_VERIFY(till->cartRows().last()->height() >= till->cartRows().last()->minimumSizeHint().height());
        QVERIFY(Screenshots::save(Screenshots::grab(f.view.get()), "till-cart-over-footer-en"));
        QCOMPARE(storage.getItem(TillLayoutPrefs::CART_LIST_OVERLAP), QString("70"));
        // Dragged up past the footer's top: the list ends where the footer begins.
        dragHandle(body->handle(), -500);
        QCOMPARE(body->list()->height(), bounds.base());
        dragHandle(body->handle(), 5000);
        QCOMPARE(body->list()->height(), bounds.base() + bounds.maxOverlap());
        QCOMPARE(storage.getItem(TillLayoutPrefs::CART_LIST_OVERLAP), QString::number(bounds.maxOverlap()));

        QTest::mouseDClick(body->handle(), Qt::LeftButton);
        QCOMPARE(body->list()->height(), bounds.base());
        QVERIFY(storage.getItem(TillLayoutPrefs::CART_LIST_OVERLAP).isNull());

        // Three panels give the footer a column of its own: nothing to drag over.
        storage.setItem(TillLayoutPrefs::CART_LIST_OVERLAP, "60");
        till->setLayoutMode("3");
        QApplication::processEvents();
        QVERIFY(!body->holdsFooter());
        QVERIFY(!body->handle()->isVisible());
        QVERIFY(Screenshots::save(Screenshots::grab(f.view.get()), "till-three-panels-en"));
        QCOMPARE(body->shownOverlap(), 0);
        till->setLayoutMode("2");
        QApplication::processEvents();
        QVERIFY(body->holdsFooter());
        QVERIFY(till->footer()->isVisible());
        QVERIFY(body->handle()->isVisible());
    }

    void smallScreenStacksAndFloatsPay()
    {
        TillScreenFixture f;
        LocalStorage::shared().setItem(TillLayoutPrefs::GRID_COLS_MOBILE, "5");
        QList<qint64> ids;
        for (int i = 0; i < 4; ++i)
            ids.append(f.addProduct(QString("Item %1").arg(i), 2.5 + i, QString("88800%1").arg(i), 20));
        TillPage *till = f.openTill(kPhone);
        QVERIFY(till);
        QApplication::processEvents();
        QVERIFY(till->isSmallScreen());
        QCOMPARE(till->grid()->columns(), 2); // the small screens' own preference, clamped
        QWidget *window = f.view.get();
        QVERIFY(till->grid()->mapTo(window, QPoint()).y() < till->footer()->mapTo(window, QPoint()).y());
        QVERIFY(!till->cartBody()->handle()->isVisible());
        QCOMPARE(till->footer()->payButton("cash")->text(), QString("Cash")); // no keyboard, no key names
        FloatingPayButton *pay = till->floatingPay();
        QVERIFY(pay);
        QVERIFY(!pay->isVisible()); // an empty cart has nothing to pay

        for (qint64 id : ids)
            QVERIFY(till->till().addProduct(id));
        QTRY_VERIFY(pay->isVisible());
        QVERIFY(!till->paymentInView());
        // Where the page scrolls, the cart list is as tall as its lines.
        QTRY_VERIFY(till->cartBody()->list()->height() >= till->cartBody()->list()->minimumSizeHint().height());
        QVERIFY(till->cartRows().last()->isVisible());
        QVERIFY(pay->text().contains(formatMoney(till->till().cart().totalDue())));
        QVERIFY(Screenshots::save(Screenshots::grab(window), "till-phone-floating-pay-en"));
        // Centred, with 4rem free on each side, above the bottom bar when there is one.
        QWidget *frame = pay->parentWidget();
        QCOMPARE(pay->x(), FloatingPayButton::SIDE_GAP);
        QCOMPARE(frame->width() - pay->geometry().right() - 1, FloatingPayButton::SIDE_GAP);
        const int inset = qobject_cast<DashboardLayout *>(frame)->bottomInset();
        QCOMPARE(frame->height() - pay->geometry().bottom() - 1,
                 inset > 0 ? inset + FloatingPayButton::BAR_GAP : FloatingPayButton::EDGE_GAP);

        pay->click();
        QTRY_VERIFY(till->paymentInView());
        QVERIFY(!pay->isVisible());
        QScrollBar *page = qobject_cast<DashboardLayout *>(frame)->scrollArea()->verticalScrollBar();
        page->setValue(0);
        QTRY_VERIFY(pay->isVisible());
        till->till().clearCart();
        QVERIFY(!pay->isVisible());

        // Widened, the till fits the window and the payment keys are always in it.
        QVERIFY(till->till().addProduct(ids.first()));
        page->setValue(0);
        QTRY_VERIFY(pay->isVisible());
        window->resize(1366, 768);
        QTRY_VERIFY(!till->isSmallScreen());
        QVERIFY(!pay->isVisible());
        QCOMPARE(till->grid()->columns(), 2); // the wide screens' own preference
        QCOMPARE(till->footer()->payButton("cash")->text(), QString("Cash  ·  F9"));
        QVERIFY(till->cartBody()->handle()->isVisible());
    }

    void cameraScansReachTheCart()
    {
        TillScreenFixture f;
        const qint64 milk = f.addProduct("Fresh milk", 6, "6281007", 10);
        const qint64 shirt = f.addProduct("Shirt", 0, "6281099", -1, {}, "variation");
        f.addProduct("Shirt - Red", 30, {}, 2, "SHIRT-RED", "single", shirt);
        TillPage *till = f.openTill(kPhone);
        QVERIFY(till);
        BarcodeScanButton *camera = till->cameraButton();
        QVERIFY(camera->isVisible());
        camera->open();
        QVERIFY(camera->isOpen());
        ScanSession *scanner = camera->overlay()->session();
        QVERIFY(scanner->isContinuous());

        till->searchField()->setText("milk");
        scanner->decoded("6281007", 1000);
        QCOMPARE(till->till().cart().lines().size(), 1);
        QCOMPARE(till->till().cart().lines().first().productId, milk);
        QVERIFY(scanner->results().first().ok);
        QCOMPARE(scanner->results().first().message, QString("Fresh milk"));
        QVERIFY(till->searchField()->text().isEmpty()); // a found code ends the search
        // An unknown code is answered in the scanner's list, not by a toast under it.
        scanner->decoded("0000000", 2000);
        QVERIFY(!scanner->results().first().ok);
        QCOMPARE(scanner->results().first().message, QString("No product matches \"0000000\""));
        QVERIFY(f.shown.isEmpty());
        // A variation parent closes the camera and asks for the variant.
        scanner->decoded("6281099", 3000);
        QVERIFY(!camera->isOpen());
        QVERIFY(till->findChild<ModernVariantPicker *>());
        QCOMPARE(till->till().cart().lines().size(), 1);
        // Closed, the till's toasts speak again.
        QVERIFY(!till->handleScan("0000000").ok);
        QVERIFY(f.toasted("Not Found"));

        // Wide screens have no camera trigger.
        f.view->resize(1366, 768);
        QTRY_VERIFY(!camera->isVisible());
    }

    void newProductFromTheSearch_data()
    {
        QTest::addColumn<double>("openingStock");
        QTest::addColumn<bool>("added");
        QTest::newRow("with stock it goes to the cart") << 5.0 << true;
        QTest::newRow("kept in stock with none: not at this till") << 0.0 << false;
    }

    void newProductFromTheSearch()
    {
        QFETCH(double, openingStock);
        QFETCH(bool, added);
        TillScreenFixture f;
        f.session->settings().set("allow_pos_create_product", true);
        f.addProduct("Green tea", 3, "777001", 10);
        TillPage *till = f.openTill();
        QVERIFY(till);
        QPushButton *offer = till->addProductButton();
        QVERIFY(!offer->isVisible()); // the grid is not empty
        till->searchField()->setText("  Lemon cake ");
        QVERIFY(offer->isVisible());
        QCOMPARE(offer->text(), QString("Add \"Lemon cake\" as a new product"));
        QTRY_VERIFY(offer->width() >= offer->sizeHint().width());
        if (added)
            QVERIFY(Screenshots::save(Screenshots::grab(till->grid()->parentWidget()), "till-add-new-product-en"));

        offer->click();
        auto *form = till->findChild<ProductFormDialog *>();
        QVERIFY(form);
        QVERIFY(form->isCreating());
        QCOMPARE(form->field("name")->value().toString(), QString("Lemon cake"));
        form->field("sale_price")->setValue(8.5);
        form->field("opening_stock")->setValue(openingStock);
        form->submit();
        QTRY_VERIFY(till->searchField()->text().isEmpty());
        QTRY_COMPARE(till->till().cart().lines().size(), added ? 1 : 0);
        if (added)
            QCOMPARE(till->till().cart().lines().first().productName, QString("Lemon cake"));
        QCOMPARE(f.toasted("Not Found"), !added);
        QCOMPARE(QueryBuilder::table("products").where("name", "Lemon cake").count(), qint64(1));
    }

    void newProductNeedsTheSettingAndTheRight_data()
    {
        QTest::addColumn<bool>("setting");
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<bool>("offered");
        QTest::newRow("setting off") << false << QStringList{"pos.use", "products.create"} << false;
        QTest::newRow("no right to create products") << true << QStringList{"pos.use"} << false;
        QTest::newRow("both") << true << QStringList{"pos.use", "products.create"} << true;
    }

    void newProductNeedsTheSettingAndTheRight()
    {
        QFETCH(bool, setting);
        QFETCH(QStringList, permissions);
        QFETCH(bool, offered);
        TillScreenFixture f;
        f.session->settings().set("allow_pos_create_product", setting);
        f.session->auth().logout();
        f.addUser("cashier", "secret1", false, f.addRole("Cashier", permissions));
        f.session->auth().login("cashier", "secret1");
        TillPage *till = f.openTill();
        QVERIFY(till);
        till->searchField()->setText("Lemon cake");
        QCOMPARE(till->addProductButton()->isVisible(), offered);
    }

    void renders_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QSize>("size");
        for (const QString locale : {"ar", "en"})
            for (const QString mode : {"light", "dark"})
                for (const QSize size : {QSize(1366, 768), QSize(1920, 1080), kPhone})
                    QTest::addRow("%s-%s-%dx%d", qPrintable(locale), qPrintable(mode), size.width(), size.height())
                        << locale << mode << size;
    }

    void renders()
    {
        QFETCH(QString, locale);
        QFETCH(QString, mode);
        QFETCH(QSize, size);
        TillScreenFixture f(locale, mode);
        const bool ar = locale == "ar";
        const QStringList names = ar ? QStringList{"شاي أخضر", "قهوة عربية", "ماء معدني", "عصير برتقال", "خبز أسمر", "حليب طازج",
                                                   "جبنة بيضاء", "زيت زيتون", "أرز بسمتي", "سكر ناعم", "تمر سكري", "عسل سدر"}
                                       : QStringList{"Green tea", "Arabic coffee", "Mineral water", "Orange juice", "Brown bread",
                                                     "Fresh milk", "White cheese", "Olive oil", "Basmati rice", "Fine sugar",
                                                     "Sukkari dates", "Sidr honey"};
        QList<qint64> ids;
        for (int i = 0; i < names.size(); ++i)
            ids.append(f.addProduct(names[i], 4.5 + i * 3.25, QString("62810000%1").arg(i, 5, 10, QChar('0')), i == 3 ? 2 : 40,
                                    QString("SKU-%1").arg(100 + i)));
        TillPage *till = f.openTill(size);
        QVERIFY(till);
        for (int i = 0; i < 7; ++i)
            QVERIFY(till->till().addProduct(ids[i]));
        till->till().setQuantity(0, 3);
        QApplication::processEvents();
        QWidget *window = f.view.get();
        QTest::qWait(50);
        QVERIFY(till->cartRows().first()->height() >= till->cartRows().first()->minimumSizeHint().height());
        const QImage picture = Screenshots::grab(window);
        QVERIFY(Screenshots::colourCount(picture) > 200);
        QVERIFY(Screenshots::save(picture, QString("till-%1-%2-%3x%4").arg(locale, mode).arg(size.width()).arg(size.height())));
        if (till->isSmallScreen()) {
            // Small screens: the grid over the cart, the page scrolls.
            QVERIFY(till->grid()->mapTo(window, QPoint()).y() < till->footer()->mapTo(window, QPoint()).y());
            return;
        }
        // Right to left: the grid stands on the right of the cart in Arabic.
        const int gridX = till->grid()->mapTo(window, QPoint(0, 0)).x();
        const int cartX = till->footer()->mapTo(window, QPoint(0, 0)).x();
        QCOMPARE(gridX > cartX, ar);
        // Nothing of the till runs past the window.
        QVERIFY(till->mapTo(window, QPoint(0, till->height())).y() <= window->height());
    }
};

QTEST_MAIN(TillScreenTest)
#include "tst_TillScreen.moc"
